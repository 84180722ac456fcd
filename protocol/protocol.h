/* The words both sides of the plug-in boundary use: the opcodes of the two record dispatchers, the
   requests a module sends through the HostCallback, and the pin codes those requests carry. C sees
   each word as a constant with the prefix ZOL_; C++ sees the same numbers as scoped enumerations in
   the namespace zol, each with the name that tools print. */
#pragma once

#include "boundary.h"

/* The objects makeModule makes, by its type argument. */
enum ZolObjectKind { ZOL_OBJECT_AUDIO = 1, ZOL_OBJECT_GUI = 2 };

/* What the host asks of a GUI-side object through its record's dispatcher. Opcodes without a
   meaning of their own keep their number as their name, like the operations they reach. */
enum ZolGuiOpcode {
  ZOL_GUI_OPEN = 0, /* index 1: restored from a patch */
  ZOL_GUI_CLOSE = 1,
  ZOL_GUI_OPCODE_2 = 2,
  ZOL_GUI_OPCODE_3 = 3,
  ZOL_GUI_OPCODE_4 = 4,
  ZOL_GUI_OPCODE_5 = 5,
  ZOL_GUI_OPCODE_6 = 6,
  ZOL_GUI_PIN_CHANGED = 7, /* index pin */
  ZOL_GUI_OPCODE_8 = 8,
  ZOL_GUI_OPCODE_9 = 9,
  ZOL_GUI_OPCODE_10 = 10,
  ZOL_GUI_PIN_CONNECTED = 11,   /* index pin */
  ZOL_GUI_PIN_DISCONNECTED = 12 /* index pin */
};

/* What the host asks of an audio-side object through its record's dispatcher. */
enum ZolAudioOpcode {
  ZOL_AUDIO_OPEN = 0,
  ZOL_AUDIO_CLOSE = 1,
  ZOL_AUDIO_SET_SAMPLE_RATE = 2,    /* floatValue the rate */
  ZOL_AUDIO_SET_BLOCK_SIZE = 3,     /* value the size */
  ZOL_AUDIO_GET_PIN_PROPERTIES = 6, /* index pin, pointer the properties words */
  ZOL_AUDIO_OPCODE_8 = 8,
  ZOL_AUDIO_OPCODE_12 = 12,
  ZOL_AUDIO_OPCODE_13 = 13 /* returns the address of a lasting reply record */
};

/* What a GUI-side object asks of the host through the HostCallback. */
enum ZolGuiRequest {
  ZOL_REQUEST_SET_TEXT = 6,     /* index pin, pointer narrow text ("" for empty) */
  ZOL_REQUEST_GET_TEXT = 7,     /* index pin; returns the address of the pin's narrow text */
  ZOL_REQUEST_REGISTER_PIN = 8, /* index data type, value direction, pointer name */
  ZOL_REQUEST_GET_VALUE = 14,   /* index pin, pointer 32-bit slot */
  ZOL_REQUEST_SET_VALUE = 15,   /* index pin, value for list/bool/int pins, floatValue for float pins */
  ZOL_REQUEST_SET_CHOICES = 16, /* index pin, value 1000, pointer narrow choices text */
  ZOL_REQUEST_GET_CHOICES = 17  /* index pin, value capacity in wide characters, pointer wide buffer */
};

/* What an audio-side object asks of the host. */
enum ZolAudioRequest {
  ZOL_AUDIO_REQUEST_7 = 7, /* index pin; sent for pin records of data type 5, its meaning is the host's */
  ZOL_AUDIO_REQUEST_PROCESS_NOTICE = 10,
  ZOL_AUDIO_REQUEST_GET_PIN_COUNT = 14,
  ZOL_AUDIO_REQUEST_PROCESS_CHANGED = 22
};

enum ZolPinDataType { ZOL_PIN_LIST = 0, ZOL_PIN_TEXT = 1, ZOL_PIN_BOOL = 4, ZOL_PIN_FLOAT = 6, ZOL_PIN_INT = 8 };

enum ZolPinDirection { ZOL_PIN_INPUT = 0, ZOL_PIN_OUTPUT = 1, ZOL_PIN_PARAMETER = 3 };

#if defined(__cplusplus)
namespace zol {

enum class ObjectKind : int32_t { Audio = ZOL_OBJECT_AUDIO, Gui = ZOL_OBJECT_GUI };

enum class GuiOpcode : int32_t {
  Open = ZOL_GUI_OPEN,
  Close = ZOL_GUI_CLOSE,
  Opcode2 = ZOL_GUI_OPCODE_2,
  Opcode3 = ZOL_GUI_OPCODE_3,
  Opcode4 = ZOL_GUI_OPCODE_4,
  Opcode5 = ZOL_GUI_OPCODE_5,
  Opcode6 = ZOL_GUI_OPCODE_6,
  PinChanged = ZOL_GUI_PIN_CHANGED,
  Opcode8 = ZOL_GUI_OPCODE_8,
  Opcode9 = ZOL_GUI_OPCODE_9,
  Opcode10 = ZOL_GUI_OPCODE_10,
  PinConnected = ZOL_GUI_PIN_CONNECTED,
  PinDisconnected = ZOL_GUI_PIN_DISCONNECTED,
};

enum class AudioOpcode : int32_t {
  Open = ZOL_AUDIO_OPEN,
  Close = ZOL_AUDIO_CLOSE,
  SetSampleRate = ZOL_AUDIO_SET_SAMPLE_RATE,
  SetBlockSize = ZOL_AUDIO_SET_BLOCK_SIZE,
  GetPinProperties = ZOL_AUDIO_GET_PIN_PROPERTIES,
  Opcode8 = ZOL_AUDIO_OPCODE_8,
  Opcode12 = ZOL_AUDIO_OPCODE_12,
  Opcode13 = ZOL_AUDIO_OPCODE_13,
};

enum class GuiRequest : int32_t {
  SetText = ZOL_REQUEST_SET_TEXT,
  GetText = ZOL_REQUEST_GET_TEXT,
  RegisterPin = ZOL_REQUEST_REGISTER_PIN,
  GetValue = ZOL_REQUEST_GET_VALUE,
  SetValue = ZOL_REQUEST_SET_VALUE,
  SetChoices = ZOL_REQUEST_SET_CHOICES,
  GetChoices = ZOL_REQUEST_GET_CHOICES,
};

enum class AudioRequest : int32_t {
  Opcode7 = ZOL_AUDIO_REQUEST_7,
  ProcessNotice = ZOL_AUDIO_REQUEST_PROCESS_NOTICE,
  GetPinCount = ZOL_AUDIO_REQUEST_GET_PIN_COUNT,
  ProcessChanged = ZOL_AUDIO_REQUEST_PROCESS_CHANGED,
};

enum class PinDataType : int32_t {
  List = ZOL_PIN_LIST,
  Text = ZOL_PIN_TEXT,
  Bool = ZOL_PIN_BOOL,
  Float = ZOL_PIN_FLOAT,
  Int = ZOL_PIN_INT,
};

enum class PinDirection : int32_t {
  Input = ZOL_PIN_INPUT,
  Output = ZOL_PIN_OUTPUT,
  Parameter = ZOL_PIN_PARAMETER,
};

// The codes as they travel: a request's index or value, a transcript's opcode.
constexpr int32_t code(ObjectKind kind) { return static_cast<int32_t>(kind); }
constexpr int32_t code(GuiOpcode opcode) { return static_cast<int32_t>(opcode); }
constexpr int32_t code(AudioOpcode opcode) { return static_cast<int32_t>(opcode); }
constexpr int32_t code(GuiRequest request) { return static_cast<int32_t>(request); }
constexpr int32_t code(AudioRequest request) { return static_cast<int32_t>(request); }
constexpr int32_t code(PinDataType dataType) { return static_cast<int32_t>(dataType); }
constexpr int32_t code(PinDirection direction) { return static_cast<int32_t>(direction); }

// Whether a code names one of the host's GUI requests; what a module sends is not trusted to.
constexpr bool isGuiRequest(int32_t opcode) {
  switch (static_cast<GuiRequest>(opcode)) {
    case GuiRequest::SetText:
    case GuiRequest::GetText:
    case GuiRequest::RegisterPin:
    case GuiRequest::GetValue:
    case GuiRequest::SetValue:
    case GuiRequest::SetChoices:
    case GuiRequest::GetChoices: return true;
  }
  return false;
}

// The GUI requests that name a pin that the module declared before.
constexpr bool isPinRequest(int32_t opcode) { return isGuiRequest(opcode) && opcode != code(GuiRequest::RegisterPin); }

// The GUI requests that change what the host holds for a pin.
constexpr bool isWriteRequest(int32_t opcode) {
  return opcode == code(GuiRequest::SetText) || opcode == code(GuiRequest::SetValue) ||
         opcode == code(GuiRequest::SetChoices);
}

constexpr bool isAudioRequest(int32_t opcode) {
  switch (static_cast<AudioRequest>(opcode)) {
    case AudioRequest::Opcode7:
    case AudioRequest::ProcessNotice:
    case AudioRequest::GetPinCount:
    case AudioRequest::ProcessChanged: return true;
  }
  return false;
}

// ---- Names ----------------------------------------------------------------------------------------

constexpr const char* requestName(int32_t opcode) {
  switch (static_cast<GuiRequest>(opcode)) {
    case GuiRequest::SetText: return "SetText";
    case GuiRequest::GetText: return "GetText";
    case GuiRequest::RegisterPin: return "RegisterPin";
    case GuiRequest::GetValue: return "GetValue";
    case GuiRequest::SetValue: return "SetValue";
    case GuiRequest::SetChoices: return "SetChoices";
    case GuiRequest::GetChoices: return "GetChoices";
  }
  return "request";
}

// "list", "text", "bool", "float", "int"; "?" for a code that is none of them.
constexpr const char* dataTypeName(int32_t dataType) {
  switch (static_cast<PinDataType>(dataType)) {
    case PinDataType::List: return "list";
    case PinDataType::Text: return "text";
    case PinDataType::Bool: return "bool";
    case PinDataType::Float: return "float";
    case PinDataType::Int: return "int";
  }
  return "?";
}

// "input", "output", "parameter"; "?" for a code that is none of them.
constexpr const char* directionName(int32_t direction) {
  switch (static_cast<PinDirection>(direction)) {
    case PinDirection::Input: return "input";
    case PinDirection::Output: return "output";
    case PinDirection::Parameter: return "parameter";
  }
  return "?";
}

}  // namespace zol
#endif
