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

}  // namespace

float textToFloat(std::string_view text) {
  const double value = readReal(text);  // never NaN; +-infinity beyond the double range
  // Values between the largest float and half a unit above it round to the largest float anyway;
  // only those beyond would become infinite.
  if (value > static_cast<double>(largestFloat)) return largestFloat;
  if (value < -static_cast<double>(largestFloat)) return -largestFloat;
  return static_cast<float>(value);
}

float floatRoundTrip(float f) {
  if (std::isnan(f)) return 0.0f;
  if (std::isinf(f)) return f < 0.0f ? -largestFloat : largestFloat;
  return textToFloat(floatToText(f));
}

TextFloatConverter::TextFloatConverter(Side textSide)
    : ConverterModule(textSide == Side::Left ? std::span<const PinDeclaration>(textLeftPins)
                                             : std::span<const PinDeclaration>(floatLeftPins)),
      textSide_(textSide) {}

Conversion TextFloatConverter::convert(Side changed) {
  const int32_t pin = pinOf(changed);
  if (changed == textSide_) {
    // The text pin gets the normalised form of the typed number back: '2.50' becomes '2.5'.
    const float value = textToFloat(getText(pin));
    return {PinValue::real(value), PinValue::text(floatToText(value))};
  }
  const float value = getFloat(pin);
  return {PinValue::text(floatToText(value)), PinValue::real(floatRoundTrip(value))};
}

}  // namespace zol
