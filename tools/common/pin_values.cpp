#include "pin_values.h"

#include <charconv>

#include "choice_list.h"

namespace zol::host {
namespace {

bool isType(const GuiModule& module, int32_t pin, PinDataType type) { return module.pin(pin).dataType == code(type); }

// The choices that a list pin offers, numbered as the host numbers them.
ChoiceList offeredChoices(const GuiModule& module, int32_t pin) {
  return parseNumberedChoices(module.choices(pin), {.cleanNames = true});
}

template <class Number>
bool readWhole(const std::string& text, Number& value) {
  const auto* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, value);
  return !text.empty() && parsed.ec == std::errc() && parsed.ptr == end;
}

}  // namespace

std::string formatFloat(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string writtenValueText(const PinWrite& write) {
  switch (write.kind) {
    case PinWrite::Kind::Value: return write.isFloat() ? formatFloat(write.real) : std::to_string(write.integer);
    case PinWrite::Kind::Text:
    case PinWrite::Kind::Choices: return quoted(write.text);
  }
  return std::string();
}

std::string describeWrite(int32_t pin, PinWrite::Kind kind, const std::string& shownValue) {
  return std::to_string(pin) + (kind == PinWrite::Kind::Choices ? ":choices=" : "=") + shownValue;
}

std::string describeWrite(const PinWrite& write) {
  return describeWrite(write.pin, write.kind, writtenValueText(write)) + (write.pinHeld ? "" : " (no such pin)");
}

std::vector<std::string> describeWrites(const std::vector<PinWrite>& writes) {
  std::vector<std::string> described;
  described.reserve(writes.size());
  for (const PinWrite& write : writes) described.push_back(describeWrite(write));
  return described;
}

std::vector<std::string> takeWriteTexts(GuiModule& module) { return describeWrites(module.takeWrites()); }

std::vector<std::string> takeWriteTexts(Host& host) {
  std::vector<std::string> described;
  for (const PinWrite& write : host.takeWrites()) {
    described.push_back(std::to_string(write.module) + ": " + describeWrite(write));
  }
  return described;
}

std::optional<std::string> listChoiceName(const GuiModule& module, int32_t pin, int32_t number) {
  const ChoiceList offered = offeredChoices(module, pin);
  const int32_t position = offered.findNumber(number);
  if (position < 0) return std::nullopt;
  return offered[position].name;
}

std::string listValueText(const GuiModule& module, int32_t pin, int32_t number) {
  const auto name = listChoiceName(module, pin, number);
  return std::to_string(number) + (name ? " (" + *name + ")" : std::string());
}

std::string pinValueText(const GuiModule& module, int32_t pin) {
  switch (static_cast<PinDataType>(module.pin(pin).dataType)) {
    case PinDataType::Text: return quoted(module.text(pin));
    case PinDataType::Float: return formatFloat(module.floatValue(pin));
    case PinDataType::Bool: return module.boolValue(pin) ? "true" : "false";
    case PinDataType::List: return listValueText(module, pin, module.intValue(pin));
    case PinDataType::Int: break;
  }
  return std::to_string(module.intValue(pin));
}

std::string readableWriteValue(const GuiModule& module, const PinWrite& write) {
  if (write.kind != PinWrite::Kind::Value || !module.holdsPin(write.pin)) return writtenValueText(write);
  if (isType(module, write.pin, PinDataType::Bool)) return write.integer != 0 ? "true" : "false";
  if (isType(module, write.pin, PinDataType::List)) return listValueText(module, write.pin, write.integer);
  return writtenValueText(write);
}

std::optional<UserValue> readPinValue(const GuiModule& module, int32_t pin, const std::string& text) {
  UserValue value;
  switch (static_cast<PinDataType>(module.pin(pin).dataType)) {
    case PinDataType::Text: value.text = text; return value;
    case PinDataType::Float:
      if (!readWhole(text, value.real)) return std::nullopt;
      return value;
    case PinDataType::Bool:
      if (text == "true" || text == "1" || text == "TRUE") {
        value.number = 1;
      } else if (text != "false" && text != "0" && text != "FALSE") {
        return std::nullopt;
      }
      return value;
    case PinDataType::List: {
      const ChoiceList offered = offeredChoices(module, pin);
      const int32_t position = offered.findKey(text);
      if (position >= 0) {
        value.number = offered[position].valueNumber;
      } else if (!readWhole(text, value.number)) {
        return std::nullopt;
      }
      return value;
    }
    case PinDataType::Int: break;
  }
  if (!readWhole(text, value.number)) return std::nullopt;
  return value;
}

bool readWholeNumber(const std::string& text, int32_t& value) { return readWhole(text, value); }

std::string acceptedValuesHint(const GuiModule& module, int32_t pin) {
  if (isType(module, pin, PinDataType::Bool)) return "; use true or false";
  if (isType(module, pin, PinDataType::List)) return "; the choices are: " + module.choices(pin);
  return std::string();
}

void givePinValue(GuiModule& module, int32_t pin, const UserValue& value) {
  switch (static_cast<PinDataType>(module.pin(pin).dataType)) {
    case PinDataType::Text: module.setText(pin, value.text); return;
    case PinDataType::Float: module.setFloat(pin, value.real); return;
    case PinDataType::List:
    case PinDataType::Bool:
    case PinDataType::Int: break;
  }
  module.setInt(pin, value.number);
}

}  // namespace zol::host
