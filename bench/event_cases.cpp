#include "event_cases.h"

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

#include "protocol.h"

#if defined(__linux__)
#include <unistd.h>

#include <climits>
#endif

namespace zol::bench {
namespace {

// The longest list text that the list converters' 1000-character buffers hold whole, terminator
// included: the "1,000-character list" of the measurements.
constexpr size_t longListCharacters = 999;
constexpr int32_t shortListEntries = 20;
constexpr int32_t smallTablePairs = 10;
constexpr int32_t largeTablePairs = 1000;
constexpr int32_t hugeTablePairs = 10000;

// A comma list made of entry(1), entry(2), ... with either a given number of entries or as many as
// fit in a number of characters.
struct GeneratedList {
  std::string text;
  int32_t entries = 0;
};

template <class Entry>
GeneratedList listOfEntries(int32_t entries, Entry entry) {
  GeneratedList list;
  for (int32_t number = 1; number <= entries; ++number) {
    if (number > 1) list.text += ',';
    list.text += entry(number);
  }
  list.entries = entries;
  return list;
}

template <class Entry>
GeneratedList listOfLength(size_t characters, Entry entry) {
  GeneratedList list;
  for (int32_t number = 1;; ++number) {
    // Appended rather than a literal put before a temporary, which GCC 12 at -O3 falsely warns about
    // (-Wrestrict).
    std::string next = number > 1 ? "," : "";
    next += entry(number);
    if (list.text.size() + next.size() > characters) break;
    list.text += next;
    list.entries = number;
  }
  return list;
}

// Numbered entries: "Item 1=1,Item 2,Item 3,...", entry n has the value n.
std::string numberedEntry(int32_t number) { return "Item " + std::to_string(number) + (number == 1 ? "=1" : ""); }
// Entries with text values: "Item 1=Value 1,Item 2=Value 2,...".
std::string textValuedEntry(int32_t number) {
  return "Item " + std::to_string(number) + "=Value " + std::to_string(number);
}
// Entries marked TRUE and FALSE in turn.
std::string truthEntry(int32_t number) {
  return "Item " + std::to_string(number) + (number % 2 == 1 ? "=TRUE" : "=FALSE");
}

constexpr int32_t conversions1Pin = 4;  // of the translation converters

std::string pinName(int32_t pin) {
  switch (pin) {
    case 1: return "left";
    case 2: return "right";
    case conversions1Pin: return "conversions_1";
    default: return "pin_" + std::to_string(pin);
  }
}

EventCase makeCase(std::string module, std::string setting, int32_t changedPin, HeldValue value,
                   std::function<void(MemoryModule&)> prepare = {}) {
  EventCase eventCase;
  eventCase.name = module + "/" + setting + "/" + pinName(changedPin);
  eventCase.module = std::move(module);
  eventCase.setting = std::move(setting);
  eventCase.changedPin = changedPin;
  eventCase.value = std::move(value);
  eventCase.prepare = std::move(prepare);
  return eventCase;
}

HeldValue integer(int32_t value) { return HeldValue::ofInteger(value); }
HeldValue real(float value) { return HeldValue::ofFloat(value); }
HeldValue text(std::string value) { return HeldValue::ofText(std::move(value)); }

// A module whose events need nothing but its defaults: one case from each side.
void addPair(std::vector<EventCase>& cases, const std::string& module, HeldValue left, HeldValue right) {
  cases.push_back(makeCase(module, "defaults", 1, std::move(left)));
  cases.push_back(makeCase(module, "defaults", 2, std::move(right)));
}

// Types in the "List Choices" parameter and lets the module hear of it.
std::function<void(MemoryModule&)> typedList(std::string listText) {
  return [listText](MemoryModule& module) {
    module.setValue(module.pinNamed("List Choices"), HeldValue::ofText(listText));
  };
}

// Wires the List pin (pin 2) to a list control that another module defines.
std::function<void(MemoryModule&)> connectedList(std::string listText) {
  return [listText](MemoryModule& module) { module.connectList(2, listText); };
}

std::function<void(MemoryModule&)> typedTable(std::string pairs) {
  return [pairs](MemoryModule& module) { module.setValue(module.pinNamed("Conversions 1"), HeldValue::ofText(pairs)); };
}

// The two list sizes under study, for a list made of the given entries.
template <class Entry>
std::vector<std::pair<std::string, GeneratedList>> listSizes(Entry entry) {
  return {{"list_20", listOfEntries(shortListEntries, entry)},
          {"list_1000chars", listOfLength(longListCharacters, entry)}};
}

void addListCases(std::vector<EventCase>& cases) {
  // zol_gl2gt: the user picks the last word, or types the last word's value text.
  for (auto& [setting, list] : listSizes(textValuedEntry)) {
    const int32_t last = list.entries;
    cases.push_back(makeCase("zol_gl2gt", setting, 1, integer(last - 1), typedList(list.text)));
    cases.push_back(makeCase("zol_gl2gt", setting, 2, text("Value " + std::to_string(last)), typedList(list.text)));
  }
  // zol_gt2gl: a typed number that is the last entry's value, or the last entry picked on the list.
  for (auto& [setting, list] : listSizes(numberedEntry)) {
    const int32_t last = list.entries;
    cases.push_back(makeCase("zol_gt2gl", setting, 1, text(std::to_string(last)), connectedList(list.text)));
    cases.push_back(makeCase("zol_gt2gl", setting, 2, integer(last), connectedList(list.text)));
  }
  // zol_gl2gl: the last choice on either list, checked against the other list.
  for (auto& [setting, list] : listSizes(numberedEntry)) {
    const int32_t last = list.entries;
    cases.push_back(makeCase("zol_gl2gl", setting, 1, integer(last), connectedList(list.text)));
    cases.push_back(makeCase("zol_gl2gl", setting, 2, integer(last), connectedList(list.text)));
  }
  // zol_gl2gi: the last word picked, or the last word's value arriving as an integer.
  for (auto& [setting, list] : listSizes(numberedEntry)) {
    const int32_t last = list.entries;
    cases.push_back(makeCase("zol_gl2gi", setting, 1, integer(last - 1), typedList(list.text)));
    cases.push_back(makeCase("zol_gl2gi", setting, 2, integer(last), typedList(list.text)));
  }
  // zol_gf2gl: a float that rounds to the last value, or the last entry picked.
  for (auto& [setting, list] : listSizes(numberedEntry)) {
    const int32_t last = list.entries;
    cases.push_back(
        makeCase("zol_gf2gl", setting, 1, real(static_cast<float>(last) + 0.25f), connectedList(list.text)));
    cases.push_back(makeCase("zol_gf2gl", setting, 2, integer(last), connectedList(list.text)));
  }
  // zol_gl2gb: the last word picked, or TRUE arriving.
  for (auto& [setting, list] : listSizes(truthEntry)) {
    const int32_t last = list.entries;
    cases.push_back(makeCase("zol_gl2gb", setting, 1, integer(last - 1), typedList(list.text)));
    cases.push_back(makeCase("zol_gl2gb", setting, 2, integer(1), typedList(list.text)));
  }
  // zol_gb2gl: TRUE arriving, or the last entry picked.
  for (auto& [setting, list] : listSizes(numberedEntry)) {
    const int32_t last = list.entries;
    cases.push_back(makeCase("zol_gb2gl", setting, 1, integer(1), connectedList(list.text)));
    cases.push_back(makeCase("zol_gb2gl", setting, 2, integer(last), connectedList(list.text)));
  }
}

// Pair tables in which only the last pair matches the value the events carry, so that a look-up in
// table order would go through the whole table. And the change of "Conversions 1" that builds such a
// table again, with the left value then translated by the new table, as every table change does.
void addTranslationCases(std::vector<EventCase>& cases) {
  for (const int32_t pairs : {smallTablePairs, largeTablePairs, hugeTablePairs}) {
    const std::string setting = "pairs_" + std::to_string(pairs);
    const GeneratedList words = listOfEntries(
        pairs, [](int32_t number) { return "Word " + std::to_string(number) + "=Other " + std::to_string(number); });
    const GeneratedList integers = listOfEntries(
        pairs, [](int32_t number) { return std::to_string(number) + "=" + std::to_string(1000 + number); });
    const GeneratedList reals = listOfEntries(
        pairs, [](int32_t number) { return std::to_string(number) + ".5=" + std::to_string(1000 + number) + ".5"; });
    const GeneratedList truths =
        listOfEntries(pairs, [pairs](int32_t number) { return std::string(number == pairs ? "1=0" : "0=0"); });
    const std::string lastWord = "Word " + std::to_string(pairs);
    const float lastReal = static_cast<float>(pairs) + 0.5f;
    for (const int32_t pin : {1, 2}) {
      cases.push_back(makeCase("zol_gt2gt", setting, pin, text(lastWord), typedTable(words.text)));
      cases.push_back(makeCase("zol_gi2gi", setting, pin, integer(pairs), typedTable(integers.text)));
      cases.push_back(makeCase("zol_gf2gf", setting, pin, real(lastReal), typedTable(reals.text)));
      cases.push_back(makeCase("zol_gb2gb", setting, pin, integer(1), typedTable(truths.text)));
    }
    if (pairs == smallTablePairs) continue;
    const std::string rebuild = "rebuild_" + std::to_string(pairs);
    // Each table change takes milliseconds at 10,000 pairs: fewer of them make an exact count too.
    const int32_t countedEvents = 100'000 / pairs;
    const auto tableChange = [&cases, &rebuild, countedEvents](const char* module, const std::string& table,
                                                               HeldValue left) {
      EventCase eventCase = makeCase(module, rebuild, conversions1Pin, text(table),
                                     [left](MemoryModule& prepared) { prepared.setValue(1, left); });
      eventCase.hasBaseline = false;
      eventCase.countedEvents = countedEvents;
      cases.push_back(std::move(eventCase));
    };
    tableChange("zol_gt2gt", words.text, text(lastWord));
    tableChange("zol_gi2gi", integers.text, integer(pairs));
    tableChange("zol_gf2gf", reals.text, real(lastReal));
    tableChange("zol_gb2gb", truths.text, integer(1));
  }
}

void addTextCases(std::vector<EventCase>& cases) {
  addPair(cases, "zol_gt2gi", text("12345"), integer(12345));
  addPair(cases, "zol_gi2gt", integer(12345), text("12345"));
  addPair(cases, "zol_gb2gt", integer(1), text("True"));
  addPair(cases, "zol_gt2gb", text("True"), integer(1));
  addPair(cases, "zol_gt2gf", text("3.14159"), real(3.14159f));
  addPair(cases, "zol_gf2gt", real(3.14159f), text("3.14159"));
}

void addScalarCases(std::vector<EventCase>& cases) {
  addPair(cases, "zol_gi2gf", integer(7), real(2.6f));
  addPair(cases, "zol_gf2gi", real(2.6f), integer(7));
  addPair(cases, "zol_gb2gi", integer(1), integer(5));
  addPair(cases, "zol_gi2gb", integer(5), integer(1));
  addPair(cases, "zol_gf2gb", real(5.5f), integer(1));
  addPair(cases, "zol_gb2gf", integer(1), real(5.5f));
}

const char* kindName(HeldValue::Kind kind) {
  switch (kind) {
    case HeldValue::Kind::Float: return "float";
    case HeldValue::Kind::Text: return "text";
    default: return "int";
  }
}

}  // namespace

std::vector<EventCase> deliverableCases() {
  std::vector<EventCase> cases;
  addListCases(cases);
  addTranslationCases(cases);
  addTextCases(cases);
  addScalarCases(cases);
  return cases;
}

EventCase baselineCase(HeldValue::Kind kind) {
  // The baseline's value type: 0 Int, 1 Float, 2 Text, as its pin 3 reads it.
  int32_t valueType = 0;
  PinDataType dataType = PinDataType::Int;
  HeldValue value = HeldValue::ofInteger(12345);
  if (kind == HeldValue::Kind::Float) {
    valueType = 1;
    dataType = PinDataType::Float;
    value = HeldValue::ofFloat(3.14159f);
  } else if (kind == HeldValue::Kind::Text) {
    valueType = 2;
    dataType = PinDataType::Text;
    value = HeldValue::ofText("Value 10");
  }
  EventCase eventCase = makeCase("zol_baseline", std::string(kindName(kind)), 1, std::move(value));
  eventCase.name = std::string("baseline/") + kindName(kind);
  const auto pinOf = [](PinDataType type, PinDirection direction, const char* name, uint32_t bits) {
    MemoryPin pin;
    pin.dataType = static_cast<int32_t>(type);
    pin.direction = static_cast<int32_t>(direction);
    pin.name = name;
    pin.bits = bits;
    return pin;
  };
  eventCase.restoredPins = {
      pinOf(PinDataType::List, PinDirection::Parameter, "Passing Mode", bothWithFeedback),
      pinOf(dataType, PinDirection::Input, "Left", 0),
      pinOf(dataType, PinDirection::Output, "Right", 0),
      pinOf(PinDataType::List, PinDirection::Parameter, "Value Type", static_cast<uint32_t>(valueType)),
  };
  return eventCase;
}

std::string baselineNameFor(const EventCase& eventCase) {
  if (!eventCase.hasBaseline) return "-";
  return std::string("baseline/") + kindName(eventCase.value.kind);
}

std::vector<EventCase> allCases() {
  std::vector<EventCase> cases = {baselineCase(HeldValue::Kind::Integer), baselineCase(HeldValue::Kind::Float),
                                  baselineCase(HeldValue::Kind::Text)};
  for (EventCase& eventCase : deliverableCases()) cases.push_back(std::move(eventCase));
  return cases;
}

std::string programDirectory() {
#if defined(__linux__)
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length > 0) {
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos) return program.substr(0, slash + 1);
  }
#endif
  return "./";
}

std::string moduleDirectory() {
  const char* directory = std::getenv("ZOL_MODULE_DIRECTORY");
  if (directory == nullptr || *directory == '\0') return programDirectory();
  const std::string folder = directory;
  return folder.back() == '/' ? folder : folder + "/";
}

std::string emulatedModuleDirectory() {
  const char* directory = std::getenv("ZOL_EMULATED_MODULE_DIRECTORY");
  if (directory == nullptr || *directory == '\0') return {};
  const std::string folder = directory;
  return folder.back() == '/' ? folder : folder + "/";
}

const host::Library& moduleLibrary(const std::string& module, const std::string& directory) {
  static std::map<std::string, std::unique_ptr<host::Library>> loaded;
  const std::string path = directory + module + ".sem";
  auto& library = loaded[path];
  if (library == nullptr) {
    std::string error;
    library = host::Library::load(path, error);
    if (library == nullptr) throw std::runtime_error(error);
  }
  return *library;
}

PreparedEvent::PreparedEvent(const EventCase& eventCase, const std::string& directory)
    : module_(std::make_unique<MemoryModule>(moduleLibrary(eventCase.module, directory))),
      changedPin_(eventCase.changedPin),
      value_(eventCase.value) {
  if (!eventCase.restoredPins.empty()) {
    module_->restorePins(eventCase.restoredPins);
    module_->open(true);
  } else {
    module_->open(false);
    module_->setValue(0, HeldValue::ofInteger(bothWithFeedback));
  }
  if (eventCase.prepare) eventCase.prepare(*module_);
  run();
}

}  // namespace zol::bench
