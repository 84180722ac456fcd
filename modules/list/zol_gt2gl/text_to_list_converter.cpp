#include "text_to_list_converter.h"

#include <array>

#include "numbers.h"
#include "text.h"
#include "words.h"

namespace zol {
namespace {

constexpr int32_t textPinIndex = leftPin;

constexpr std::array<PinDeclaration, 9> textToListPins = {
    passingModePinDeclaration(),
    textPin(PinDirection::Input, "Text", "0"),
    listPin(PinDirection::Output, "List"),
    chooseByPinDeclaration(),
    boolPin(PinDirection::Parameter, "Interpret Text"),
    textPin(PinDirection::Parameter, "Other Conversions"),
    checkForValidChoicePinDeclaration(),
    retrieveListTextPinDeclaration(),
    updatePinDeclaration(),
};

constexpr int32_t chooseByPin = pinIndex(textToListPins, "Choose by ");
constexpr int32_t interpretTextPin = pinIndex(textToListPins, "Interpret Text");
constexpr int32_t otherConversionsPin = pinIndex(textToListPins, "Other Conversions");
constexpr int32_t checkValidPin = pinIndex(textToListPins, "Check For Valid Choice");
constexpr int32_t retrieveListTextPin = pinIndex(textToListPins, "Retrieve List Text");
constexpr int32_t updatePin = pinIndex(textToListPins, "Update");

}  // namespace

ChoiceList readTextToListConversions(std::string_view text) {
  return parseNumberedChoices(text, {.lowerWhole = true, .cleanNames = true});
}

InterpretedNumber interpretNumber(int32_t number, std::string_view text, const ChoiceList& choices,
                                  const ChoiceList& otherConversions) {
  const std::string key = matchKey(text);
  // The user's own words come first, even before the names of the list.
  const int32_t conversion = otherConversions.findMatchKey(key);
  if (conversion != -1) return {otherConversions[conversion].valueNumber, false};
  const int32_t named = choices.findKey(key);
  if (named != -1) return {named, true};
  if (const auto value = numberWordValue(key)) return {*value, false};
  if (const auto rank = ordinalRank(key)) {
    // An ordinal gives an entry's value, not a position.
    const int32_t position = *rank - 1 < choices.count() ? *rank - 1 : choices.count() - 1;
    return {choices[position].valueNumber, false};
  }
  return {number, false};
}

int32_t readTextValue(std::string_view text, const ChoiceList& choices, const TextToListSettings& settings) {
  InterpretedNumber read{readInteger(text), false};
  if (settings.interpretText) read = interpretNumber(read.number, text, choices, settings.otherConversions);
  if (settings.chooseBy == chooseByIndex) return choices[choices.clampPosition(read.number)].valueNumber;
  if (settings.chooseBy != chooseByValue) return 0;
  if (read.nameMatched) return choices[choices.clampPosition(read.number)].valueNumber;
  if (settings.checkValid) return choices[choices.nearestChoiceValue(read.number)].valueNumber;
  return read.number;  // passed on whether or not an entry has it
}

std::string listNumberToText(int32_t number, const ChoiceList& choices, const TextToListSettings& settings,
                             const std::string& previous) {
  std::string text = previous;
  const int32_t position = choices.findNumber(number);
  if (settings.chooseBy == chooseByValue) {
    text = integerToText(number);
  } else if (settings.chooseBy == chooseByIndex) {
    text = integerToText(position);  // '-1' when no entry has the number
  }
  // A number that no entry has shows the first name.
  if (settings.retrieveListText) text = choices[choices.clampPosition(position)].name;
  return text;
}

TextToListConverter::TextToListConverter()
    : ReadingListConverter(textToListPins, {.updatePin = updatePin, .cleanNames = true, .listTakesFeedback = false}) {}

// "Retrieve List Text" and "Update" came with a later version: a patch saved before has neither pin,
// and the host answers -1 for them. "Retrieve List Text" is then added with its default; the base
// reads a missing Update pin as FALSE. A pin set shorter still (no "Check For Valid Choice") is from no
// version that had the pins before it: a pin added there would land in the place of another, so
// "Retrieve List Text" is then only read as FALSE.
void TextToListConverter::readParameters(OpenRun) {
  for (int32_t pin = chooseByPin; pin < retrieveListTextPin; ++pin) readParameter(pin);
  int32_t retrieve = 0;
  if (!pin(retrieveListTextPin).tryGetInt(retrieve)) {
    int32_t checkValid = 0;
    if (pin(checkValidPin).tryGetInt(checkValid)) {
      registerPin(PinDataType::Bool, PinDirection::Parameter, "Retrieve List Text");
      setInt(retrieveListTextPin, 0);
      retrieve = getInt(retrieveListTextPin);
    } else {
      retrieve = 0;
    }
  }
  settings_.retrieveListText = retrieve != 0;
}

void TextToListConverter::readParameter(int32_t pin) {
  switch (pin) {
    case chooseByPin: settings_.chooseBy = asSixteenBits(getInt(chooseByPin)); break;
    case interpretTextPin: settings_.interpretText = getBool(interpretTextPin); break;
    case otherConversionsPin:
      settings_.otherConversions = readTextToListConversions(getText(otherConversionsPin));
      break;
    case checkValidPin: settings_.checkValid = getBool(checkValidPin); break;
    case retrieveListTextPin: settings_.retrieveListText = getBool(retrieveListTextPin); break;
    default: break;
  }
}

Conversion TextToListConverter::convert(Side changed) {
  if (changed == Side::Right) {
    const int32_t number = getInt(listPinIndex);
    outputText_ = listNumberToText(number, choices, settings_, outputText_);
    // The List pin never takes feedback; the value here is never written.
    return {PinValue::text(outputText_), PinValue::integer(number)};
  }
  const int32_t number = readTextValue(getText(textPinIndex), choices, settings_);
  outputText_ = listNumberToText(number, choices, settings_, outputText_);
  return {PinValue::integer(number), PinValue::text(outputText_)};
}

}  // namespace zol
