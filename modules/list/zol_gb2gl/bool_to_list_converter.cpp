#include "bool_to_list_converter.h"

#include <algorithm>
#include <array>
#include <string>

namespace zol {
namespace {

constexpr int32_t boolPinIndex = leftPin;

constexpr std::array<PinDeclaration, 7> boolToListPins = {
    passingModePinDeclaration(),
    boolPin(PinDirection::Input, "Bool"),
    listPin(PinDirection::Output, "List"),
    listPin(PinDirection::Parameter, "Value if FALSE"),
    listPin(PinDirection::Parameter, "Value if TRUE"),
    listPin(PinDirection::Parameter, "Other choices are ", 0, "FALSE,TRUE"),
    updatePinDeclaration(),
};

constexpr int32_t valueIfFalsePin = pinIndex(boolToListPins, "Value if FALSE");
constexpr int32_t valueIfTruePin = pinIndex(boolToListPins, "Value if TRUE");
constexpr int32_t otherChoicesPin = pinIndex(boolToListPins, "Other choices are ");
constexpr int32_t updatePin = pinIndex(boolToListPins, "Update");

}  // namespace

bool listValueToBool(int32_t listValue, const BoolChoices& boolChoices) {
  bool truth = boolChoices.otherTrue;
  if (listValue == boolChoices.valueIfTrue) truth = true;
  if (listValue == boolChoices.valueIfFalse) truth = false;
  return truth;
}

int32_t boolToListValue(bool truth, const BoolChoices& boolChoices) {
  return truth ? boolChoices.valueIfTrue : boolChoices.valueIfFalse;
}

int32_t trueChoicePosition(const ChoiceList& choices) { return std::min(choices.count() - 1, 1024); }

BoolToListConverter::BoolToListConverter()
    : ReadingListConverter(boolToListPins, {.updatePin = updatePin,
                                            .cleanNames = false,
                                            .listTakesFeedback = true,
                                            .passingModeBeforeOtherPins = true}) {}

void BoolToListConverter::choicesSet(OpenRun) { boolChoices_.otherTrue = getInt(otherChoicesPin) == 1; }

// "Other choices are " is read before the guard clears, by choicesSet. The list is read after these,
// outside the guard unless run late: the host's reports of its writes run the pin-change step.
void BoolToListConverter::readParameters(OpenRun) { readChosenValues(); }

void BoolToListConverter::readChosenValues() {
  boolChoices_.valueIfFalse = asSixteenBits(getInt(valueIfFalsePin));
  boolChoices_.valueIfTrue = asSixteenBits(getInt(valueIfTruePin));
}

void BoolToListConverter::showNoList(int32_t pin) {
  setListChoices(pin, noListName);
  setInt(pin, 0);
}

// Every reading of the list chooses the first and the last choice anew, whatever the user chose.
void BoolToListConverter::listRebuilt() {
  if (noList) {
    showNoList(valueIfFalsePin);
    showNoList(valueIfTruePin);
  } else {
    bool cut = false;
    const std::string text = getListChoices(listPinIndex, cut);
    const std::string shown(wholeEntries(text, cut));
    setListChoices(valueIfFalsePin, shown);
    setInt(valueIfFalsePin, choices[0].valueNumber);
    setListChoices(valueIfTruePin, shown);
    setInt(valueIfTruePin, choices[trueChoicePosition(choices)].valueNumber);
  }
  readChosenValues();
}

// The list itself stays until the next rebuild; only the two choices show that it is gone.
void BoolToListConverter::dropList() {
  showNoList(valueIfFalsePin);
  showNoList(valueIfTruePin);
  readChosenValues();
}

void BoolToListConverter::readParameter(int32_t pin) {
  switch (pin) {
    case valueIfFalsePin: boolChoices_.valueIfFalse = asSixteenBits(getInt(valueIfFalsePin)); break;
    case valueIfTruePin: boolChoices_.valueIfTrue = asSixteenBits(getInt(valueIfTruePin)); break;
    case otherChoicesPin:
      boolChoices_.otherTrue = getInt(otherChoicesPin) == 1;
      rebuildList();
      break;
    default: break;
  }
}

Conversion BoolToListConverter::convert(Side changed) {
  if (changed == Side::Left) {
    const bool truth = getBool(boolPinIndex);
    return {PinValue::integer(boolToListValue(truth, boolChoices_)), PinValue::boolean(truth)};
  }
  // With feedback a choice other than the two chosen ones is replaced by the one for its truth value.
  const bool truth = listValueToBool(getInt(listPinIndex), boolChoices_);
  return {PinValue::boolean(truth), PinValue::integer(boolToListValue(truth, boolChoices_))};
}

}  // namespace zol
