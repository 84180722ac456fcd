// zol_gf2gl: a float on the left drives a list on the right that another module defines, by value
// or by position; a list choice comes back as its value or its position. List values are 16-bit.
#pragma once

#include <cstdint>

#include "choice_list.h"
#include "reading_list_converter.h"
#include "rounding.h"

namespace zol {

// The converter's copies of its parameters.
struct FloatToListSettings {
  int32_t chooseBy = chooseByValue;  // Index selects by position; any other value by value
  bool checkValid = true;
  double roundingOffset = zol::roundingOffset(0);
};

// A float turned into a list number, and the float the Float pin gets back.
struct FloatChoice {
  int32_t listValue;
  float feedback;
};
FloatChoice floatToListValue(float value, const ChoiceList& choices, const FloatToListSettings& settings);

// A list number turned into the float for the Float pin: the number itself by value, its position
// by index (-1 when no entry has it).
float listValueToFloat(int32_t listValue, const ChoiceList& choices, int32_t chooseBy);

class FloatToListConverter final : public ReadingListConverter {
public:
  FloatToListConverter();

private:
  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;

  FloatToListSettings settings_;
};

}  // namespace zol
