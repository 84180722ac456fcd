#include "list_to_int_converter.h"

#include <array>

namespace zol {
namespace {

constexpr int32_t listPinIndex = leftPin;
constexpr int32_t intPinIndex = rightPin;

constexpr std::array<PinDeclaration, 6> listToIntPins = {
    passingModePinDeclaration(),         listPin(PinDirection::Input, "List"),
    intPin(PinDirection::Output, "Int"), chooseByPinDeclaration(),
    checkForValidChoicePinDeclaration(), textPin(PinDirection::Parameter, "List Choices", defaultListToIntChoices),
};

constexpr int32_t chooseByPin = pinIndex(listToIntPins, "Choose by ");
constexpr int32_t checkValidPin = pinIndex(listToIntPins, "Check For Valid Choice");
constexpr int32_t listChoicesPin = pinIndex(listToIntPins, "List Choices");

}  // namespace

ChoiceList readListToIntChoices(std::string_view text) {
  ChoiceList choices = parseNumberedChoices(text, {});
  return choices.empty() ? numberedPlaceholderList(ValueWidth::Bits32) : choices;
}

int32_t listPositionToInt(int32_t position, const ChoiceList& choices, const ListToIntSettings& settings) {
  if (settings.chooseBy == chooseByIndex) return position;  // as it came, not bounded
  return choices[choices.clampPosition(position)].valueNumber;
}

ListSelection intToListSelection(int32_t value, const ChoiceList& choices, const ListToIntSettings& settings) {
  if (settings.chooseBy == chooseByIndex) {
    // Bounded at the full 32 bits: 65536 is beyond the list, not position 0.
    const int32_t position = value < 0 ? 0 : (value >= choices.count() ? choices.count() - 1 : value);
    return {position, position};
  }
  if (settings.checkValid) {
    const int32_t nearest = choices.nearestChoiceValue(value);
    return {nearest, choices[nearest].valueNumber};
  }
  const int32_t found = choices.findNumber(value);
  if (found != -1) return {found, value};
  // No entry has the number: it goes to the List pin as a position, the Int pin gets the first value.
  return {value, choices[0].valueNumber};
}

ListToIntConverter::ListToIntConverter() : ConverterModule(listToIntPins, {.pinWithoutFeedback = listPinIndex}) {}

void ListToIntConverter::readParameter(int32_t pin) {
  switch (pin) {
    case chooseByPin: settings_.chooseBy = getInt(chooseByPin); break;
    case checkValidPin: settings_.checkValid = getBool(checkValidPin); break;
    case listChoicesPin: rebuildList(); break;
    default: break;
  }
}

// The list is read back from the List pin, as the host holds it, before the names replace it there.
void ListToIntConverter::rebuildList() {
  if (getText(listChoicesPin).empty()) setText(listChoicesPin, defaultListToIntChoices);
  setListChoices(listPinIndex, getText(listChoicesPin));
  bool cut = false;
  const std::string held = getListChoices(listPinIndex, cut);
  choices_ = readListToIntChoices(wholeEntries(held, cut));
  setListChoices(listPinIndex, choices_.joinNames());
}

Conversion ListToIntConverter::convert(Side changed) {
  if (changed == Side::Left) {
    const int32_t position = getInt(listPinIndex);
    // The List pin never takes feedback; the value here is never written.
    return {PinValue::integer(listPositionToInt(position, choices_, settings_)), PinValue::integer(position)};
  }
  const ListSelection selection = intToListSelection(getInt(intPinIndex), choices_, settings_);
  return {PinValue::integer(selection.listIndex), PinValue::integer(selection.intValue)};
}

}  // namespace zol
