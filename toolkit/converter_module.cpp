#include "converter_module.h"

namespace zol {

void ConverterModule::onOpen(bool restored) {
  GuiModuleBase::onOpen(restored);
  opening();
  if (!restored) {
    declarePins();
    guard_ = true;
    writeDefaults();
  }
  setParameterChoices();
  choicesSet();
  guard_ = false;
  guardCleared();
  lastSide = Side::None;
  passingMode = getInt(passingModePin);
  readParameters();
  opened();
}

void ConverterModule::onPinChanged(GuiPin pin) {
  if (guard_) return;
  GuardScope scope(guard_);
  const int32_t index = pin.index();
  if (index == passingModePin) {
    passingMode = getInt(passingModePin);
  } else if (index == leftPin) {
    lastSide = Side::Left;
  } else if (index == rightPin) {
    lastSide = Side::Right;
  } else if (index > rightPin && static_cast<size_t>(index) < pins_.size()) {
    readParameter(index);
  }
  beforeConversion(index);
  if (lastSide == Side::None) return;
  writeConversion(lastSide, convert(lastSide));
}

void ConverterModule::readParameters() {
  for (size_t index = 3; index < pins_.size(); ++index) readParameter(static_cast<int32_t>(index));
}

// With passingModeBeforeOtherPins, pin 0's default goes out between its declaration and the others'.
void ConverterModule::declarePins() {
  for (size_t index = 0; index < pins_.size(); ++index) {
    const PinDeclaration& declaration = pins_[index];
    registerPin(declaration.dataType, declaration.direction, declaration.name);
    if (index == 0 && options_.passingModeBeforeOtherPins) setInt(passingModePin, declaration.defaultInt);
  }
}

std::string ConverterModule::defaultText(int32_t pin) { return pins_[static_cast<size_t>(pin)].defaultText; }

void ConverterModule::writeDefaults() {
  const size_t first = options_.passingModeBeforeOtherPins ? 1 : 0;
  for (size_t index = first; index < pins_.size(); ++index) {
    const PinDeclaration& declaration = pins_[index];
    const auto pinIndex = static_cast<int32_t>(index);
    switch (declaration.dataType) {
      case PinDataType::Text: setText(pinIndex, defaultText(pinIndex)); break;
      case PinDataType::Float: setFloat(pinIndex, declaration.defaultFloat); break;
      default: setInt(pinIndex, declaration.defaultInt); break;
    }
  }
}

void ConverterModule::setParameterChoices() {
  for (size_t index = 0; index < pins_.size(); ++index) {
    const PinDeclaration& declaration = pins_[index];
    if (declaration.choices != nullptr) setListChoices(static_cast<int32_t>(index), declaration.choices);
  }
}

void ConverterModule::writeValue(int32_t pin, const PinValue& value) {
  switch (value.kind()) {
    case PinValue::Kind::Integer: setInt(pin, value.integerValue()); break;
    case PinValue::Kind::Float: setFloat(pin, value.floatValue()); break;
    case PinValue::Kind::Text: setText(pin, value.textValue()); break;
  }
}

void ConverterModule::writeConversion(Side changed, const Conversion& conversion) {
  const PlannedWrites writes = plannedWrites(static_cast<PassingMode>(passingMode), changed);
  const int32_t changedPin = pinOf(changed);
  const int32_t otherPin = pinOf(otherSide(changed));
  const bool feedback = writes.feedback && changedPin != options_.pinWithoutFeedback;
  if (options_.pinOneFirst && changed == Side::Right) {
    if (writes.pass) writeValue(otherPin, conversion.pass);
    if (feedback) writeValue(changedPin, conversion.feedback);
    return;
  }
  if (feedback) writeValue(changedPin, conversion.feedback);
  if (writes.pass) writeValue(otherPin, conversion.pass);
}

void ConverterModule::setListChoices(int32_t pin, const std::string& text) {
  callHost(GuiRequest::SetChoices, pin, 1000, const_cast<char*>(text.c_str()), 0.0f);
}

}  // namespace zol
