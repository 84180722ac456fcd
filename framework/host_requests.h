// Request codes a module sends through the HostCallback, and the pin codes they carry.
#pragma once

#include <cstdint>

namespace zol {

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
  ProcessNotice = 10,
  GetPinCount = 14,
  ProcessChanged = 22,
};

enum class PinDataType : int32_t { List = 0, Text = 1, Bool = 4, Float = 6, Int = 8 };

enum class PinDirection : int32_t { Input = 0, Output = 1, Parameter = 3 };

}  // namespace zol
