#include "converter_module.h"

namespace zol {

void ConverterModule::onOpen(bool restored) {
  GuiModuleBase::onOpen(restored);
  if (!restored) {
    declarePins();
    guard = true;
    writeDefaults();
  }
  setParameterChoices();
  guard = false;
  lastSide = Side::None;
  passingMode = getInt(passingModePin);
  readParameters();
}

void ConverterModule::onPinChanged(GuiPin pin) {
  if (guard) return;
  GuardScope scope(guard);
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
  beforeConversion();
  if (lastSide == Side::None) return;
  writeConversion(lastSide, convert(lastSide));
}

void ConverterModule::readParameters() {
  for (size_t index = 3; index < pins_.size(); ++index) readParameter(static_cast<int32_t>(index));
}

void ConverterModule::declarePins() {
  for (const PinDeclaration& declaration : pins_) {
    registerPin(declaration.dataType, declaration.direction, declaration.name);
  }
}

void ConverterModule::writeDefaults() {
  for (size_t index = 0; index < pins_.size(); ++index) {
    const PinDeclaration& declaration = pins_[index];
    const auto pinIndex = static_cast<int32_t>(index);
    switch (declaration.dataType) {
      case PinDataType::Text: setText(pinIndex, declaration.defaultText); break;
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
  const PlannedWrites writes = plannedWrites(passingMode, changed);
  const int32_t changedPin = pinOf(changed);
  const int32_t otherPin = pinOf(otherSide(changed));
  const bool feedback = writes.feedback && changedPin != pinWithoutFeedback;
  if (pinOneFirst && changed == Side::Right) {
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
