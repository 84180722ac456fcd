#include "text_bool_converter.h"

#include <algorithm>
#include <array>

#include "numbers.h"
#include "text.h"
#include "words.h"

namespace zol {
namespace {

constexpr std::array<PinDeclaration, 7> boolLeftPins = {
    passingModePinDeclaration(),
    boolPin(PinDirection::Input, "Bool"),
    textPin(PinDirection::Output, "Text", "False"),
    textPin(PinDirection::Parameter, "Value if FALSE", "False"),
    textPin(PinDirection::Parameter, "Value if TRUE", "True"),
    boolPin(PinDirection::Parameter, "Interpret Text"),
    textPin(PinDirection::Parameter, "Other TRUE Words"),
};

constexpr int32_t valueIfFalsePin = pinIndex(boolLeftPins, "Value if FALSE");
constexpr int32_t valueIfTruePin = pinIndex(boolLeftPins, "Value if TRUE");
constexpr int32_t interpretTextPin = pinIndex(boolLeftPins, "Interpret Text");
constexpr int32_t otherTrueWordsPin = pinIndex(boolLeftPins, "Other TRUE Words");

constexpr auto textLeftPins = mirroredPins(boolLeftPins);

}  // namespace

std::vector<std::string> parseOtherTrueWords(std::string_view text) {
  const std::string prepared = matchKey(text);
  std::vector<std::string> words;
  for (const std::string_view piece : splitChoices(prepared)) words.push_back(cleanText(piece));
  return words;
}

bool readTextAsTruth(std::string_view text, bool interpret, const std::vector<std::string>& otherTrueWords) {
  const bool fallback = readReal(text) != 0.0;
  if (!interpret) return fallback;
  const std::string key = matchKey(text);
  const bool listed = std::find(otherTrueWords.begin(), otherTrueWords.end(), key) != otherTrueWords.end();
  return isTruthWord(text, listed || fallback);
}

TextBoolConverter::TextBoolConverter(Side textSide)
    : ConverterModule(textSide == Side::Left ? std::span<const PinDeclaration>(textLeftPins)
                                             : std::span<const PinDeclaration>(boolLeftPins)),
      textSide_(textSide) {}

void TextBoolConverter::readParameter(int32_t pin) {
  switch (pin) {
    case valueIfFalsePin: falseText_ = getText(valueIfFalsePin); break;
    case valueIfTruePin: trueText_ = getText(valueIfTruePin); break;
    case interpretTextPin: interpretText_ = getInt(interpretTextPin) != 0; break;
    case otherTrueWordsPin: otherTrueWords_ = parseOtherTrueWords(getText(otherTrueWordsPin)); break;
    default: break;
  }
}

Conversion TextBoolConverter::convert(Side changed) {
  const int32_t pin = pinOf(changed);
  if (changed == textSide_) {
    // The text pin gets the true or the false text back in place of what was typed.
    const bool result = readTextAsTruth(getText(pin), interpretText_, otherTrueWords_);
    return {PinValue::boolean(result), PinValue::text(textOf(result))};
  }
  const bool result = getBool(pin);
  return {PinValue::text(textOf(result)), PinValue::boolean(result)};
}

}  // namespace zol
