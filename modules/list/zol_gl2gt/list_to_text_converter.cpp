#include "list_to_text_converter.h"

#include <array>

#include "numbers.h"
#include "text.h"
#include "words.h"

namespace zol {
namespace {

constexpr int32_t listPinIndex = leftPin;
constexpr int32_t textPinIndex = rightPin;

constexpr std::array<PinDeclaration, 8> listToTextPins = {
    passingModePinDeclaration(),
    listPin(PinDirection::Input, "List"),
    textPin(PinDirection::Output, "Text", "0"),
    chooseByPinDeclaration(),
    boolPin(PinDirection::Parameter, "Interpret Text"),
    textPin(PinDirection::Parameter, "Other Conversions"),
    retrieveListTextPinDeclaration(),
    textPin(PinDirection::Parameter, "List Choices", defaultListToTextChoices),
};

constexpr int32_t chooseByPin = pinIndex(listToTextPins, "Choose by ");
constexpr int32_t interpretTextPin = pinIndex(listToTextPins, "Interpret Text");
constexpr int32_t otherConversionsPin = pinIndex(listToTextPins, "Other Conversions");
constexpr int32_t retrieveListTextPin = pinIndex(listToTextPins, "Retrieve List Text");
constexpr int32_t listChoicesPin = pinIndex(listToTextPins, "List Choices");

// With "Interpret Text" on, a word of "Other Conversions" stands for its value, taken as typed (lower
// case, blanks kept).
std::string replacedByOtherConversion(std::string key, const ListToTextRules& rules) {
  if (!rules.interpretText || rules.otherConversions.empty()) return key;
  const int32_t found = rules.otherConversions.findMatchKey(key);
  return found == -1 ? key : rules.otherConversions[found].valueText;
}

// Names first, then value texts; -1 when neither matches. The key is made once for both: a
// replacement from "Other Conversions" may still carry blanks.
int32_t findNameOrValue(std::string_view key, const ListToTextRules& rules) {
  const std::string matched = matchKey(key);
  const int32_t byName = rules.choices.findMatchKey(matched);
  if (byName != -1) return byName;
  return rules.choices.findValueMatchKey(matched);
}

}  // namespace

ChoiceList readListToTextChoices(std::string_view text) {
  ChoiceList choices = parseTextChoices(text, {.cleanValues = true});
  return choices.empty() ? textPlaceholderList() : choices;
}

ChoiceList readListToTextConversions(std::string_view text) { return parseTextChoices(text, {.lowerWhole = true}); }

int32_t textToIndexPosition(std::string_view text, const ListToTextRules& rules) {
  const std::string key = replacedByOtherConversion(matchKey(text), rules);
  const int32_t number = readInteger(key);
  if (!rules.interpretText) return number;
  const int32_t found = findNameOrValue(key, rules);
  if (found != -1) return found;
  // Number words and ordinals compare the key exactly as the replacement left it.
  if (const auto value = numberWordValue(key)) return *value;  // a position: 'one' selects the second entry
  if (const auto rank = ordinalRank(key)) return *rank - 1;
  return number;
}

int32_t textToValuePosition(std::string_view text, const ListToTextRules& rules) {
  const std::string key = replacedByOtherConversion(matchKey(text), rules);
  const int32_t found = findNameOrValue(key, rules);
  if (found != -1) return found;
  if (const auto rank = ordinalRank(key)) return *rank - 1;  // not bounded: 'tenth' is 9 on any list
  return 0;                                                  // an unknown text selects the first choice
}

std::string positionToText(int32_t position, const ListToTextRules& rules, const std::string& previous) {
  std::string text = previous;
  if (rules.chooseBy == chooseByValue) {
    text = rules.choices[rules.choices.clampPosition(position)].valueText;
  } else if (rules.chooseBy == chooseByIndex) {
    text = integerToText(position);
  }
  if (rules.retrieveListText) text = rules.choices[rules.choices.clampPosition(position)].name;
  return text;
}

int32_t textToPosition(std::string_view text, const ListToTextRules& rules) {
  if (rules.chooseBy == chooseByIndex) {
    const int32_t position = textToIndexPosition(text, rules);
    if (position < 0) return 0;
    return position >= rules.choices.count() ? rules.choices.count() - 1 : position;
  }
  if (rules.chooseBy == chooseByValue) return textToValuePosition(text, rules);
  return 0;
}

ListToTextConverter::ListToTextConverter() : ConverterModule(listToTextPins, {.pinWithoutFeedback = listPinIndex}) {}

void ListToTextConverter::opened(OpenRun) {
  // Unless run late, under the guard, the host may report this write back, which rebuilds the list; the
  // rebuild below does it in any case.
  if (getText(listChoicesPin).empty()) setText(listChoicesPin, defaultListToTextChoices);
  setListChoices(listPinIndex, getText(listChoicesPin));
  rebuildList();
}

// "List Choices" is read after the other parameters, by opened.
void ListToTextConverter::readParameters(OpenRun) {
  for (int32_t pin = chooseByPin; pin < listChoicesPin; ++pin) readParameter(pin);
}

void ListToTextConverter::readParameter(int32_t pin) {
  switch (pin) {
    case chooseByPin: rules_.chooseBy = asSixteenBits(getInt(chooseByPin)); break;
    case interpretTextPin: rules_.interpretText = getBool(interpretTextPin); break;
    case otherConversionsPin: rules_.otherConversions = readListToTextConversions(getText(otherConversionsPin)); break;
    case retrieveListTextPin: rules_.retrieveListText = getBool(retrieveListTextPin); break;
    case listChoicesPin:
      if (getText(listChoicesPin).empty()) setText(listChoicesPin, defaultListToTextChoices);
      rebuildList();
      break;
    default: break;
  }
}

void ListToTextConverter::rebuildList() {
  rules_.choices = readListToTextChoices(getText(listChoicesPin));
  setListChoices(listPinIndex, rules_.choices.joinNames());
}

Conversion ListToTextConverter::convert(Side changed) {
  if (changed == Side::Left) {
    const int32_t position = getInt(listPinIndex);
    outputText_ = positionToText(position, rules_, outputText_);
    // The List pin never takes feedback; the value here is never written.
    return {PinValue::text(outputText_), PinValue::integer(position)};
  }
  const int32_t position = textToPosition(getText(textPinIndex), rules_);
  outputText_ = positionToText(position, rules_, outputText_);
  return {PinValue::integer(position), PinValue::text(outputText_)};
}

// Another module may have taken the place of the one on the Text pin: show the list again.
void ListToTextConverter::pinConnected(int32_t pin, WiringRun) {
  if (pin != listPinIndex) rebuildList();
}

// The list comes from the module's own "List Choices", which no disconnection changes, so it is kept.
void ListToTextConverter::pinDisconnected(int32_t, WiringRun) {}

}  // namespace zol
