#include "list_to_list_converter.h"

#include <array>

namespace zol {
namespace {

constexpr std::array<PinDeclaration, 6> pinTable = {
    passingModePinDeclaration(),
    listPin(PinDirection::Input, "List"),
    listPin(PinDirection::Output, "List"),
    boolPin(PinDirection::Parameter, "Check For Valid Choice", true),
    textPin(PinDirection::Input, "List Choices"),
    boolPin(PinDirection::Input, "Update"),
};

constexpr int32_t checkValidPin = pinIndex(pinTable, "Check For Valid Choice");
constexpr int32_t listChoicesPin = pinIndex(pinTable, "List Choices");
constexpr int32_t updatePin = pinIndex(pinTable, "Update");

}  // namespace

ChoiceList readChoices(std::string_view text) {
  ChoiceList choices = parseNumberedChoices(text, {});
  if (choices.empty()) return ChoiceList::placeholder(mixedCaseNoListName, ValueWidth::Bits32);
  return choices;
}

int32_t snapToChoice(const ChoiceList& choices, int32_t value) {
  const int32_t nearest = choices.nearestChoiceValue(value);
  return nearest < 0 ? value : choices[nearest].valueNumber;
}

ListToListConverter::ListToListConverter() : ConverterModule(pinTable, {.pinOneFirst = true}) {}

// Both lists are made whole before either replaces the one it was: a reading that stops half way
// (memory ran out, the host gave no text) keeps both as they were.
void ListToListConverter::readBothLists() {
  ChoiceList source = readChoices(sourceText());
  ChoiceList edited = readChoices(getText(listChoicesPin));
  sourceChoices = std::move(source);
  editedChoices = std::move(edited);
}

// A new module's "List Choices" starts as whatever pin 2 offers then.
std::string ListToListConverter::defaultText(int32_t pin) {
  return pin == listChoicesPin ? sourceText() : ConverterModule::defaultText(pin);
}

// Unless run late, these writes may come back as pin changes, which show the new "List Choices" on the
// left list at once; the left list is shown here all the same, for a host that reports nothing and for
// a late run, whose reports the guard drops.
void ListToListConverter::guardCleared(OpenRun) {
  followSource = false;
  if (getText(listChoicesPin).empty()) {
    const std::string source = sourceText();
    if (!source.empty()) {
      setText(listChoicesPin, source);
      followSource = true;
    }
  }
  setListChoices(leftPin, getText(listChoicesPin));
  readBothLists();
}

void ListToListConverter::readParameters(OpenRun) {
  checkValid = getBool(checkValidPin);
  // A patch from before the Update pin existed: the host does not hold it.
  int32_t update = 0;
  updateList = pin(updatePin).tryGetInt(update) && update != 0;
}

void ListToListConverter::readParameter(int32_t pin) {
  switch (pin) {
    case checkValidPin: checkValid = getBool(checkValidPin); break;
    case listChoicesPin: {
      const std::string edited = getText(listChoicesPin);
      setListChoices(leftPin, edited);
      editedChoices = readChoices(edited);
      checkValid = getBool(checkValidPin);
      break;
    }
    case updatePin: updateList = getBool(updatePin); break;
    default: break;
  }
}

void ListToListConverter::beforeConversion(int32_t) {
  if (!updateList) return;
  const std::string source = sourceText();
  sourceChoices = readChoices(source);
  if (followSource) {
    setText(listChoicesPin, source);
    const std::string edited = getText(listChoicesPin);
    setListChoices(leftPin, edited);
    editedChoices = readChoices(edited);
  }
}

Conversion ListToListConverter::convert(Side changed) {
  // A choice is checked against the list opposite to the side that changed.
  passValue = getInt(pinOf(changed));
  if (checkValid) passValue = snapToChoice(changed == Side::Left ? sourceChoices : editedChoices, passValue);
  return {PinValue::integer(passValue), PinValue::integer(passValue)};
}

// Only the source list's own wire rewrites the lists. Wiring a button to Update or a text to "List
// Choices" must not throw away the user's edited list or move both choices to the first entry.
void ListToListConverter::pinConnected(int32_t pin, WiringRun) {
  if (pin != rightPin) return;
  const GuardScope scope = guardScope();
  setText(listChoicesPin, sourceText());
  setListChoices(leftPin, getText(listChoicesPin));
  readBothLists();
  const int32_t first = sourceChoices[0].valueNumber;
  setInt(rightPin, first);
  setInt(leftPin, first);
}

void ListToListConverter::pinDisconnected(int32_t pin, WiringRun) {
  if (pin != rightPin) return;
  const GuardScope scope = guardScope();
  setListChoices(leftPin, mixedCaseNoListName);
  setText(listChoicesPin, mixedCaseNoListName);
  readBothLists();
  setInt(rightPin, 0);
  setInt(leftPin, 0);
}

}  // namespace zol
