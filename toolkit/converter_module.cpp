#include "converter_module.h"

#include <array>

#include "ansi_text.h"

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

std::string ConverterModule::getListChoices(int32_t pin) { return readListChoices(pin, nullptr); }

std::string ConverterModule::getListChoices(int32_t pin, bool& cut) { return readListChoices(pin, &cut); }

std::string ConverterModule::readListChoices(int32_t pin, bool* cut) {
  constexpr int32_t capacity = 1000;
  std::array<WideChar, capacity> wide{};
  callHost(GuiRequest::GetChoices, pin, capacity, wide.data(), 0.0f);
  wide.back() = u'\0';  // whatever the host wrote, the text ends inside the buffer
  const std::u16string_view text(wide.data());
  std::array<char, capacity> narrow{};
  const size_t length = wideToAnsi(text, narrow.data(), narrow.size());
  if (cut != nullptr) {
    // Either the code page needed more than the narrow buffer, or the wide buffer was full and the
    // host holds more than it could take.
    *cut = length < wideToAnsi(text).size();
    if (!*cut && text.size() == static_cast<size_t>(capacity) - 1) {
      *cut = callHost(GuiRequest::GetChoices, pin, 0, nullptr, 0.0f) > capacity;
    }
  }
  return std::string(narrow.data(), length);
}

std::string ConverterModule::getListChoicesUnlimited(int32_t pin) {
  return wideToAnsi(this->pin(pin).getListChoicesWide());
}

void ConverterModule::setListChoices(int32_t pin, const std::string& text) {
  callHost(GuiRequest::SetChoices, pin, 1000, const_cast<char*>(text.c_str()), 0.0f);
}

}  // namespace zol
