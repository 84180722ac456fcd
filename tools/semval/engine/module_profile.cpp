#include "module_profile.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "ansi_text.h"
#include "protocol.h"
#include "zol/host/library_probes.h"

namespace zol::semval {
namespace {

constexpr std::array<std::pair<const char*, PinDataType>, 5> typeWords = {{{"List", PinDataType::List},
                                                                           {"Text", PinDataType::Text},
                                                                           {"Bool", PinDataType::Bool},
                                                                           {"Int", PinDataType::Int},
                                                                           {"Float", PinDataType::Float}}};

const char* const passingModes[] = {"L->R", "L<-R", "L<->R", "L->R w/FB", "L<-R w/FB", "L<->R w/FB"};

int32_t typeOfWord(const std::string& word) {
  for (const auto& [name, type] : typeWords) {
    if (word == name) return code(type);
  }
  return -1;
}

std::vector<std::string> entriesOf(const std::string& choices) {
  std::vector<std::string> entries(1);
  for (const char c : choices) {
    if (c == ',') {
      entries.emplace_back();
    } else {
      entries.back() += c;
    }
  }
  return entries;
}

bool isPassingModeChoices(const std::string& choices) {
  const std::vector<std::string> entries = entriesOf(choices);
  return std::equal(entries.begin(), entries.end(), std::begin(passingModes), std::end(passingModes));
}

// "pin 1 \"Text\" (text input)"
std::string pinWords(const std::vector<PinProfile>& pins, size_t pin) {
  const PinProfile& declared = pins[pin];
  return "pin " + std::to_string(pin) + " \"" + declared.name + "\" (" + dataTypeName(declared.dataType) + " " +
         directionName(declared.direction) + ")";
}

}  // namespace

const char* const converterRule =
    "a module is taken for a ZOL converter when its name reads \"ZOL Gui<left>2Gui<right>\" (types List, Text, "
    "Bool, Int, Float), pin 0 is the list parameter \"Passing Mode\" with the six passing modes, pin 1 an input "
    "of the left type and pin 2 an output of the right type";

bool converterTypes(const std::string& name, std::string& left, std::string& right) {
  const std::string prefix = "ZOL Gui";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t two = name.find("2Gui", prefix.size());
  if (two == std::string::npos) return false;
  left = name.substr(prefix.size(), two - prefix.size());
  right = name.substr(two + 4);
  return typeOfWord(left) >= 0 && typeOfWord(right) >= 0;
}

ConverterVerdict judgeConverter(const std::string& name, const std::vector<PinProfile>& pins,
                                const std::string& pinZeroChoices) {
  const auto notOne = [](const std::string& why) { return ConverterVerdict{false, "not a ZOL converter: " + why}; };
  std::string left;
  std::string right;
  if (!converterTypes(name, left, right)) {
    return notOne("its name \"" + name + "\" does not read \"ZOL Gui<left>2Gui<right>\"");
  }
  if (pins.size() < 3) return notOne("it declares " + std::to_string(pins.size()) + " pins, fewer than 3");
  const PinProfile& mode = pins[0];
  if (mode.dataType != code(PinDataType::List) || mode.direction != code(PinDirection::Parameter) ||
      mode.name != "Passing Mode") {
    return notOne(pinWords(pins, 0) + " is not the list parameter \"Passing Mode\"");
  }
  if (!isPassingModeChoices(pinZeroChoices)) {
    return notOne("pin 0 offers \"" + pinZeroChoices + "\", not the six passing modes");
  }
  if (pins[1].dataType != typeOfWord(left) || pins[1].direction != code(PinDirection::Input)) {
    return notOne(pinWords(pins, 1) + " is not the " + left + " input that the name promises");
  }
  if (pins[2].dataType != typeOfWord(right) || pins[2].direction != code(PinDirection::Output)) {
    return notOne(pinWords(pins, 2) + " is not the " + right + " output that the name promises");
  }
  return {true, "a ZOL converter from " + left + " to " + right};
}

bool ModuleProfile::drives(int32_t pin) const {
  return std::find(drivenPins.begin(), drivenPins.end(), pin) != drivenPins.end();
}

bool ModuleProfile::isSetting(int32_t pin) const {
  return std::find(settingPins.begin(), settingPins.end(), pin) != settingPins.end();
}

std::vector<int32_t> ModuleProfile::touchOrder() const {
  std::vector<int32_t> order;
  const auto count = static_cast<int32_t>(pins.size());
  if (converter()) {
    order.push_back(0);
    for (int32_t pin = 3; pin < count; ++pin) order.push_back(pin);
    order.push_back(1);
    order.push_back(2);
    return order;
  }
  for (const int32_t direction : {code(PinDirection::Parameter), code(PinDirection::Input)}) {
    for (int32_t pin = 0; pin < count; ++pin) {
      if (pins[static_cast<size_t>(pin)].direction == direction) order.push_back(pin);
    }
  }
  for (int32_t pin = 0; pin < count; ++pin) {
    if (std::find(order.begin(), order.end(), pin) == order.end()) order.push_back(pin);
  }
  return order;
}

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

void completeProfile(ModuleProfile& profile, const std::string& pinZeroChoices) {
  profile.kind = judgeConverter(profile.name, profile.pins, pinZeroChoices);
  profile.hasListDataPin = false;
  profile.drivenPins.clear();
  profile.settingPins.clear();
  const auto count = static_cast<int32_t>(profile.pins.size());
  for (int32_t pin = 0; pin < count; ++pin) {
    const PinProfile& declared = profile.pins[static_cast<size_t>(pin)];
    if (declared.dataType == code(PinDataType::List) && declared.direction != code(PinDirection::Parameter)) {
      profile.hasListDataPin = true;
    }
    if (profile.converter()) {
      if (pin == 1 || pin == 2) profile.drivenPins.push_back(pin);
      if (pin > 2 && declared.direction != code(PinDirection::Output)) profile.settingPins.push_back(pin);
    } else {
      if (declared.direction == code(PinDirection::Input)) profile.drivenPins.push_back(pin);
      if (declared.direction == code(PinDirection::Parameter)) profile.settingPins.push_back(pin);
    }
  }
  if (!profile.converter() && profile.drivenPins.empty()) profile.drivenPins = profile.settingPins;
}

std::unique_ptr<host::Library> loadForChecks(const std::string& path, std::string& error) {
  auto library = host::Library::load(path, error);
  if (library) host::probesOf(*library).expireLentTexts();
  return library;
}

ModuleProfile profileModule(const host::Library& library) {
  ModuleProfile profile;
  profile.name = library.moduleName();
  host::Host host(host::ReportMode::Never);
  host::GuiModule& module = host.add(library);
  for (int32_t i = 0; i < module.pinCount(); ++i) {
    const host::Pin& pin = module.pin(i);
    profile.pins.push_back({pin.dataType, pin.direction, pin.name});
  }
  profile.defaults = module.savePins();
  for (const host::SavedPin& pin : profile.defaults) {
    const bool list = pin.dataType == code(PinDataType::List);
    profile.choiceValues.push_back(list ? choiceNumbers(wideToAnsi(pin.choices)) : std::vector<int32_t>());
  }
  completeProfile(profile, profile.defaults.empty() ? std::string() : wideToAnsi(profile.defaults[0].choices));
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
