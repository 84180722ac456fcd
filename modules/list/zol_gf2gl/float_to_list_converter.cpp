#include "float_to_list_converter.h"

#include <array>

namespace zol {
namespace {

constexpr int32_t floatPinIndex = leftPin;

constexpr std::array<PinDeclaration, 7> floatToListPins = {
    passingModePinDeclaration(),
    floatPin(PinDirection::Input, "Float"),
    listPin(PinDirection::Output, "List"),
    chooseByPinDeclaration(),
    checkForValidChoicePinDeclaration(),
    listPin(PinDirection::Parameter, "Rounding Mode", 0, roundingModeChoices),
    updatePinDeclaration(),
};

constexpr int32_t chooseByPin = pinIndex(floatToListPins, "Choose by ");
constexpr int32_t checkValidPin = pinIndex(floatToListPins, "Check For Valid Choice");
constexpr int32_t roundingModePin = pinIndex(floatToListPins, "Rounding Mode");
constexpr int32_t updatePin = pinIndex(floatToListPins, "Update");

}  // namespace

FloatChoice floatToListValue(float value, const ChoiceList& choices, const FloatToListSettings& settings) {
  const int32_t rounded = roundToInteger(value, settings.roundingOffset);
  const bool byIndex = settings.chooseBy == chooseByIndex;
  int32_t listValue = byIndex ? choices[choices.clampPosition(rounded)].valueNumber : rounded;
  if (settings.checkValid) listValue = choices[choices.nearestChoiceValue(listValue)].valueNumber;
  return {listValue, listValueToFloat(listValue, choices, settings.chooseBy)};
}

float listValueToFloat(int32_t listValue, const ChoiceList& choices, int32_t chooseBy) {
  if (chooseBy == chooseByIndex) return static_cast<float>(choices.findNumber(listValue));
  return static_cast<float>(listValue);
}

FloatToListConverter::FloatToListConverter()
    : ReadingListConverter(floatToListPins, {.updatePin = updatePin, .cleanNames = false, .listTakesFeedback = false}) {
}

void FloatToListConverter::readParameter(int32_t pin) {
  switch (pin) {
    case chooseByPin: settings_.chooseBy = asSixteenBits(getInt(chooseByPin)); break;
    case checkValidPin: settings_.checkValid = getBool(checkValidPin); break;
    case roundingModePin:
      settings_.roundingOffset = roundingOffset(getInt(roundingModePin));
      updateList = readUpdatePin();
      break;
    default: break;
  }
}

Conversion FloatToListConverter::convert(Side changed) {
  if (changed == Side::Right) {
    const float result = listValueToFloat(getInt(listPinIndex), choices, settings_.chooseBy);
    return {PinValue::real(result), PinValue::integer(0)};  // the List pin never takes feedback
  }
  const FloatChoice choice = floatToListValue(getFloat(floatPinIndex), choices, settings_);
  return {PinValue::integer(choice.listValue), PinValue::real(choice.feedback)};
}

}  // namespace zol
