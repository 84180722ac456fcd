// The words both sides of the plug-in boundary use: the opcodes of the two record dispatchers, the
// requests a module sends through the HostCallback, and the pin codes those requests carry, each
// with the name that tools print.
#pragma once

#include <cstdint>

namespace zol {

// The objects makeModule makes, by its type argument.
enum class ObjectKind : int32_t { Audio = 1, Gui = 2 };

// What the host asks of a GUI-side object through its record's dispatcher. Opcodes without a
// meaning of their own keep their number as their name, like the operations they reach.
enum class GuiOpcode : int32_t {
  Open = 0,  // index 1: restored from a patch
  Close = 1,
  Opcode2 = 2,
  Opcode3 = 3,
  Opcode4 = 4,
  Opcode5 = 5,
  Opcode6 = 6,
  PinChanged = 7,  // index pin
  Opcode8 = 8,
  Opcode9 = 9,
  Opcode10 = 10,
  PinConnected = 11,     // index pin
  PinDisconnected = 12,  // index pin
};

// What the host asks of an audio-side object through its record's dispatcher.
enum class AudioOpcode : int32_t {
  Open = 0,
  Close = 1,
  SetSampleRate = 2,     // floatValue the rate
  SetBlockSize = 3,      // value the size
  GetPinProperties = 6,  // index pin, pointer the properties words
  Opcode8 = 8,
  Opcode12 = 12,
  Opcode13 = 13,  // returns the address of a lasting reply record
};

enum class GuiRequest : int32_t {
  SetText = 6,      // index pin, pointer narrow text ("" for empty)
  GetText = 7,      // index pin; returns the address of the pin's narrow text
  RegisterPin = 8,  // index data type, value direction, pointer name
  GetValue = 14,    // index pin, pointer 32-bit slot
  SetValue = 15,    // index pin, value for list/bool/int pins, floatValue for float pins
  SetChoices = 16,  // index pin, value 1000, pointer narrow choices text
  GetChoices = 17,  // index pin, value capacity in wide characters, pointer wide buffer
};

enum class AudioRequest : int32_t {
  Opcode7 = 7,  // index pin; sent for pin records of data type 5, its meaning is the host's
  ProcessNotice = 10,
  GetPinCount = 14,
  ProcessChanged = 22,
};

enum class PinDataType : int32_t { List = 0, Text = 1, Bool = 4, Float = 6, Int = 8 };

enum class PinDirection : int32_t { Input = 0, Output = 1, Parameter = 3 };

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
