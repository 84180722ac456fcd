#include "list_to_bool_converter.h"

#include <array>

#include "list_mechanics.h"
#include "text.h"
#include "words.h"

namespace zol {
namespace {

constexpr std::array<PinDeclaration, 7> pinTable = {
    passingModePinDeclaration(),
    listPin(PinDirection::Input, "List"),
    boolPin(PinDirection::Output, "Bool"),
    listPin(PinDirection::Parameter, "Value if FALSE"),
    listPin(PinDirection::Parameter, "Value if TRUE"),
    listPin(PinDirection::Parameter, "Other choices are ", 0, "FALSE,TRUE"),
    textPin(PinDirection::Parameter, "List Choices", defaultTruthChoices),
};

constexpr int32_t valueIfFalsePin = pinIndex(pinTable, "Value if FALSE");
constexpr int32_t valueIfTruePin = pinIndex(pinTable, "Value if TRUE");
constexpr int32_t otherChoicesPin = pinIndex(pinTable, "Other choices are ");
constexpr int32_t listChoicesPin = pinIndex(pinTable, "List Choices");

}  // namespace

ChoiceList readTruthChoices(std::string_view text, bool otherTrue) {
  ChoiceList choices(ValueWidth::Bits32);
  for (const std::string_view piece : splitChoices(text)) {
    const EntryParts parts = splitEntry(piece);
    ChoiceEntry entry;
    entry.name = std::string(parts.name);
    entry.key = lowerText(entry.name);
    const bool truth = parts.hasValue ? textToBool(parts.value) : otherTrue;
    entry.valueNumber = truth ? 1 : 0;
    choices.append(std::move(entry));
  }
  if (choices.empty()) return numberedPlaceholderList(ValueWidth::Bits32);
  return choices;
}

ListToBoolConverter::ListToBoolConverter() : ConverterModule(pinTable, {.passingModeBeforeOtherPins = true}) {}

// The parameters and the list are read before the guard clears: in a new module's open, and late, the
// rebuild's writes are not reported back. In a restored open the guard is not held, and a reporting
// host runs the pin-change step for the refill of an empty "List Choices" and the rebuild's writes
// before the passing mode is read: that step rebuilds the same list and converts nothing, since no
// side has changed since the open.
void ListToBoolConverter::choicesSet(OpenRun) {
  if (getText(listChoicesPin).empty()) setText(listChoicesPin, defaultTruthChoices);
  otherTrue = getInt(otherChoicesPin) == 1;
  rebuildList();
}

// Read already, by choicesSet.
void ListToBoolConverter::readParameters(OpenRun) {}

void ListToBoolConverter::rebuildList() {
  // The list makes a round trip through the host, which shows the text as its list control does.
  setListChoices(leftPin, getText(listChoicesPin));
  bool cut = false;
  const std::string shownText = getListChoices(leftPin, cut);
  choices = readTruthChoices(wholeEntries(shownText, cut), otherTrue);
  setListChoices(leftPin, choices.joinNames());
  const std::string shown = getListChoices(leftPin);
  setListChoices(valueIfFalsePin, shown);
  setListChoices(valueIfTruePin, shown);
  // Every rebuild chooses anew, whatever the user chose there before.
  setInt(valueIfFalsePin, 0);
  setInt(valueIfTruePin, choices.count() - 1);
  bool falseWritten = false;
  bool trueWritten = false;
  for (int32_t position = 0; position < choices.count(); ++position) {
    const bool truth = choices[position].valueNumber != 0;
    if (truth && !trueWritten) {
      setInt(valueIfTruePin, position);
      trueWritten = true;
    } else if (!truth && !falseWritten) {
      setInt(valueIfFalsePin, position);
      falseWritten = true;
    }
  }
}

void ListToBoolConverter::readParameter(int32_t pin) {
  switch (pin) {
    case otherChoicesPin:
      otherTrue = getInt(otherChoicesPin) == 1;
      rebuildList();
      break;
    case listChoicesPin:
      if (getText(listChoicesPin).empty()) setText(listChoicesPin, defaultTruthChoices);
      rebuildList();
      break;
    default: break;  // a changed "Value if" choice only re-sends the last conversion
  }
}

Conversion ListToBoolConverter::convert(Side changed) {
  bool truth = false;
  if (changed == Side::Left) {
    truth = choices[choices.clampPosition(getInt(leftPin))].valueNumber != 0;
  } else {
    truth = getBool(rightPin);
  }
  // The word that stands for the truth value; with feedback it replaces the chosen word.
  const int32_t position = getInt(truth ? valueIfTruePin : valueIfFalsePin);
  const PinValue word = PinValue::integer(position);
  const PinValue boolean = PinValue::boolean(truth);
  if (changed == Side::Left) return {boolean, word};
  return {word, boolean};
}

void ListToBoolConverter::showNoList(int32_t pin) {
  setListChoices(pin, noListName);
  setInt(pin, 0);
}

// Neither takes the guard: the host's reports of these writes run the pin-change step, except when run
// late, under the guard of the pin change that runs them.
void ListToBoolConverter::pinConnected(int32_t pin, WiringRun) {
  if (pin != leftPin) rebuildList();
}

void ListToBoolConverter::pinDisconnected(int32_t pin, WiringRun) {
  if (pin == leftPin) return;
  showNoList(valueIfFalsePin);
  showNoList(valueIfTruePin);
}

}  // namespace zol
