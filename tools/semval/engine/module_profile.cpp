#include "module_profile.h"

#include <cstdlib>

#include "ansi_text.h"
#include "protocol.h"

namespace zol::semval {

std::vector<int32_t> choiceNumbers(const std::string& choices) {
  std::vector<int32_t> numbers;
  if (choices.empty()) return numbers;
  int64_t next = 0;
  size_t start = 0;
  while (start <= choices.size()) {
    size_t end = choices.find(',', start);
    if (end == std::string::npos) end = choices.size();
    const std::string entry = choices.substr(start, end - start);
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) {
      char* parsedEnd = nullptr;
      const std::string written = entry.substr(equals + 1);
      const long long value = std::strtoll(written.c_str(), &parsedEnd, 10);
      if (!written.empty() && parsedEnd != nullptr && *parsedEnd == '\0') next = value;
    }
    numbers.push_back(static_cast<int32_t>(next));
    ++next;
    start = end + 1;
  }
  return numbers;
}

ModuleProfile profileModule(const host::Library& library) {
  ModuleProfile profile;
  host::Host host(host::ReportMode::Never);
  host::GuiModule& module = host.add(library);
  for (int32_t i = 0; i < module.pinCount(); ++i) {
    const host::Pin& pin = module.pin(i);
    profile.pins.push_back({pin.dataType, pin.direction, pin.name});
    if (pin.dataType == code(PinDataType::List) && pin.direction != static_cast<int32_t>(PinDirection::Parameter)) {
      profile.hasListDataPin = true;
    }
  }
  profile.defaults = module.savePins();
  for (const host::SavedPin& pin : profile.defaults) {
    const bool list = pin.dataType == code(PinDataType::List);
    profile.choiceValues.push_back(list ? choiceNumbers(wideToAnsi(pin.choices)) : std::vector<int32_t>());
  }
  return profile;
}

std::string describePin(const ModuleProfile& profile, int32_t pin) {
  static const char* const directions[] = {"input", "output", "?", "parameter"};
  std::string text = "pin " + std::to_string(pin);
  if (pin < 0 || static_cast<size_t>(pin) >= profile.pins.size()) return text;
  const PinProfile& declared = profile.pins[static_cast<size_t>(pin)];
  static const char* const types[] = {"List", "Text", "?", "?", "Bool", "?", "Float", "?", "Int"};
  const char* type = declared.dataType >= 0 && declared.dataType <= 8 ? types[declared.dataType] : "?";
  const char* direction = declared.direction >= 0 && declared.direction <= 3 ? directions[declared.direction] : "?";
  return text + " \"" + declared.name + "\" (" + type + " " + direction + ")";
}

}  // namespace zol::semval
