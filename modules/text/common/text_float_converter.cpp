#include "text_float_converter.h"

#include <array>
#include <cmath>
#include <limits>

#include "numbers.h"

namespace zol {
namespace {

constexpr float largestFloat = std::numeric_limits<float>::max();

// "0." is the text floatToText gives for 0.0.
constexpr std::array<PinDeclaration, 3> textLeftPins = {
    passingModePinDeclaration(),
    textPin(PinDirection::Input, "Text", "0."),
    floatPin(PinDirection::Output, "Float"),
};

constexpr auto floatLeftPins = mirroredPins(textLeftPins);

// A decimal reading on the float pin. Values between the largest float and half a unit above it
// round to the largest float anyway; only those beyond would become infinite.
float toFloatPin(double value) {
  if (value > static_cast<double>(largestFloat)) return largestFloat;
  if (value < -static_cast<double>(largestFloat)) return -largestFloat;
  return static_cast<float>(value);
}

// What the texts "inf", "-inf" and "nan" give back to the float pin.
float nonFiniteReadBack(float f) {
  if (std::isnan(f)) return 0.0f;
  return f < 0.0f ? -largestFloat : largestFloat;
}

// What the text of a finite float's digits reads back as: readReal of it, on the float pin.
float digitsReadBack(const FloatDigits& digits) { return toFloatPin(floatDigitsValue(digits)); }

}  // namespace

float textToFloat(std::string_view text) {
  return toFloatPin(readReal(text));  // never NaN; +-infinity beyond the double range
}

float floatRoundTrip(float f) { return std::isfinite(f) ? digitsReadBack(floatDigits(f)) : nonFiniteReadBack(f); }

TextFloatConverter::TextFloatConverter(Side textSide)
    : ConverterModule(textSide == Side::Left ? std::span<const PinDeclaration>(textLeftPins)
                                             : std::span<const PinDeclaration>(floatLeftPins)),
      textSide_(textSide) {}

Conversion TextFloatConverter::convert(Side changed) {
  const int32_t pin = pinOf(changed);
  if (changed == textSide_) {
    // The text pin gets the normalised form of the typed number back: '2.50' becomes '2.5'.
    const float value = textToFloat(getText(pin));
    text_ = floatToText(value);
    return {PinValue::real(value), PinValue::text(text_)};
  }
  // The text is worked out once, and the feedback is what that text reads back as.
  const float value = getFloat(pin);
  if (!std::isfinite(value)) {
    text_ = floatToText(value);
    return {PinValue::text(text_), PinValue::real(nonFiniteReadBack(value))};
  }
  const FloatDigits digits = floatDigits(value);
  text_ = floatDigitsToText(digits);
  return {PinValue::text(text_), PinValue::real(digitsReadBack(digits))};
}

}  // namespace zol
