#include "int_float_converter.h"

#include <array>

namespace zol {
namespace {

constexpr std::array<PinDeclaration, 4> integerLeftPins = {
    passingModePinDeclaration(),
    intPin(PinDirection::Input, "Int"),
    floatPin(PinDirection::Output, "Float"),
    listPin(PinDirection::Parameter, "Rounding Mode", 0, roundingModeChoices),
};

constexpr int32_t roundingModePin = pinIndex(integerLeftPins, "Rounding Mode");

constexpr auto floatLeftPins = mirroredPins(integerLeftPins);

}  // namespace

RoundedFloat roundFloat(float value, double offset) {
  const int32_t integer = roundToInteger(value, offset);
  return {integer, static_cast<float>(integer)};
}

IntFloatConverter::IntFloatConverter(Side integerSide)
    : ConverterModule(integerSide == Side::Left ? std::span<const PinDeclaration>(integerLeftPins)
                                                : std::span<const PinDeclaration>(floatLeftPins)),
      integerSide_(integerSide) {}

void IntFloatConverter::readParameter(int32_t pin) {
  if (pin == roundingModePin) roundingOffset_ = roundingOffset(getInt(roundingModePin));
}

Conversion IntFloatConverter::convert(Side changed) {
  if (changed == integerSide_) {
    const int32_t integer = getInt(pinOf(changed));
    return {PinValue::real(static_cast<float>(integer)), PinValue::integer(integer)};
  }
  const RoundedFloat rounded = roundFloat(getFloat(pinOf(changed)), roundingOffset_);
  return {PinValue::integer(rounded.integer), PinValue::real(rounded.feedback)};
}

}  // namespace zol
