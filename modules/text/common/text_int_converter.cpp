#include "text_int_converter.h"

#include <array>

#include "numbers.h"
#include "text.h"
#include "words.h"

namespace zol {
namespace {

constexpr std::array<PinDeclaration, 5> textLeftPins = {
    passingModePinDeclaration(),
    textPin(PinDirection::Input, "Text", "0"),
    intPin(PinDirection::Output, "Int"),
    boolPin(PinDirection::Parameter, "Interpret Text"),
    textPin(PinDirection::Parameter, "Other Conversions"),
};

constexpr int32_t interpretTextPin = pinIndex(textLeftPins, "Interpret Text");
constexpr int32_t otherConversionsPin = pinIndex(textLeftPins, "Other Conversions");

constexpr auto integerLeftPins = mirroredPins(textLeftPins);

}  // namespace

ChoiceList parseOtherConversions(std::string_view text) {
  return parseNumberedChoices(text, {.cleanWhole = true, .lowerWhole = true, .cleanNames = true});
}

int32_t readTextAsInteger(std::string_view text, bool interpret, const ChoiceList& otherConversions) {
  const int32_t number = readInteger(text);
  if (!interpret) return number;
  if (const auto word = numberWordValue(matchKey(text))) return *word;
  const int32_t position = otherConversions.findKey(text);
  if (position >= 0) return otherConversions[position].valueNumber;
  return number;
}

TextIntConverter::TextIntConverter(Side textSide)
    : ConverterModule(textSide == Side::Left ? std::span<const PinDeclaration>(textLeftPins)
                                             : std::span<const PinDeclaration>(integerLeftPins)),
      textSide_(textSide) {}

void TextIntConverter::readParameter(int32_t pin) {
  if (pin == interpretTextPin) {
    interpretText_ = getInt(interpretTextPin) != 0;
  } else if (pin == otherConversionsPin) {
    otherConversions_ = parseOtherConversions(getText(otherConversionsPin));
  }
}

Conversion TextIntConverter::convert(Side changed) {
  const int32_t pin = pinOf(changed);
  if (changed == textSide_) {
    // The text pin gets its canonical decimal form back: with "Interpret Text" on, 'Seven' becomes '7'.
    const int32_t value = readTextAsInteger(getText(pin), interpretText_, otherConversions_);
    return {PinValue::integer(value), PinValue::text(integerToText(value))};
  }
  const int32_t value = getInt(pin);
  return {PinValue::text(integerToText(value)), PinValue::integer(value)};
}

}  // namespace zol
