#include "checks.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include "audio_plug_record.h"
#include "gui_plug_record.h"
#include "heap_usage.h"
#include "host.h"
#include "identity_rules.h"
#include "library.h"
#include "module_properties.h"
#include "module_records.h"
#include "progress.h"
#include "protocol.h"
#include "runner.h"
#include "shrink.h"

namespace zol::semval {
namespace {

// ---- Shared pieces --------------------------------------------------------------------------------

struct Finding {
  std::string rule;
  std::string detail;
};
using Probe = std::function<std::optional<Finding>(const Scenario&)>;

struct ModuleUnderTest {
  std::unique_ptr<host::Library> library;
  ModuleProfile profile;
};

std::optional<ModuleUnderTest> loadModule(const std::string& path, CheckResult& result) {
  std::string error;
  ModuleUnderTest module;
  module.library = host::Library::load(path, error);
  if (!module.library) {
    result.outcome = Outcome::Failed;
    result.details = error;
    return std::nullopt;
  }
  try {
    module.profile = profileModule(*module.library);
  } catch (const std::exception& failure) {
    result.outcome = Outcome::Failed;
    result.details = failure.what();
    return std::nullopt;
  }
  return module;
}

void fail(CheckResult& result, const std::string& details) {
  if (result.outcome == Outcome::Passed) {
    result.outcome = Outcome::Failed;
    result.details = details;
  } else {
    result.notes.push_back("also: " + details);
  }
}

void note(CheckResult& result, const std::string& text) {
  if (std::find(result.notes.begin(), result.notes.end(), text) == result.notes.end()) result.notes.push_back(text);
}

std::string& runningCheck() {
  static std::string name;
  return name;
}

std::string reproduction(const Settings& settings, const std::string& check) {
  return "seed " + std::to_string(settings.seed) + " (repeat with --seed " + std::to_string(settings.seed) +
         " --strictness " + std::to_string(settings.strictness) + " --check " + check + ")";
}

bool isDataPin(int32_t pin) { return pin == 1 || pin == 2; }

std::vector<Write> valueWrites(const std::vector<Write>& writes) {
  std::vector<Write> values;
  for (const Write& write : writes) {
    if (write.kind != Write::Kind::Choices) values.push_back(write);
  }
  return values;
}

std::vector<Write> choicesWrites(const std::vector<Write>& writes) {
  std::vector<Write> choices;
  for (const Write& write : writes) {
    if (write.kind == Write::Kind::Choices) choices.push_back(write);
  }
  return choices;
}

std::optional<Finding> fromViolation(const Trace& trace) {
  if (!trace.violation) return std::nullopt;
  const Violation& violation = *trace.violation;
  const std::string when =
      violation.eventIndex < 0 ? "at the first open" : "during event " + std::to_string(violation.eventIndex + 1);
  return Finding{violation.rule, violation.rule + " " + when + ": " + violation.detail};
}

// The pins as values a person can compare: list, bool, int and float bits, and texts.
std::optional<std::string> pinDifference(const std::vector<host::SavedPin>& a, const std::vector<host::SavedPin>& b,
                                         const char* nameA, const char* nameB) {
  if (a.size() != b.size()) {
    return std::string("the host holds ") + std::to_string(a.size()) + " pins " + nameA + " but " +
           std::to_string(b.size()) + " " + nameB;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    const bool isFloat = a[i].dataType == code(PinDataType::Float);
    const auto value = [&](const host::SavedPin& pin) {
      if (pin.dataType == code(PinDataType::Text)) return "\"" + pin.text.substr(0, 60) + "\"";
      return isFloat ? describeFloatBits(pin.bits) : std::to_string(static_cast<int32_t>(pin.bits));
    };
    const bool same = a[i].dataType == code(PinDataType::Text) ? a[i].text == b[i].text : a[i].bits == b[i].bits;
    if (!same) {
      return "pin " + std::to_string(i) + " ends as " + value(a[i]) + " " + nameA + " but as " + value(b[i]) + " " +
             nameB;
    }
  }
  return std::nullopt;
}

// Shrinks a failing scenario and puts the shortest one into the result.
void reportFinding(CheckResult& result, const Probe& probe, Scenario scenario, const Finding& first,
                   const Settings& settings, const std::string& start) {
  const std::string rule = first.rule;
  const auto stillFails = [&](const std::vector<Event>& events) {
    Scenario candidate{scenario.reportMode, events};
    reportScenario(candidate);
    const auto finding = probe(candidate);
    return finding && finding->rule == rule;
  };
  scenario.events = shrinkEvents(scenario.events, stillFails);
  reportScenario(scenario);
  const auto finding = probe(scenario);
  fail(result, (finding ? finding->detail : first.detail) + "; " + reproduction(settings, runningCheck()));
  if (rule == moduleCrashRule) result.outcome = Outcome::Crashed;
  if (rule == moduleHangRule) result.outcome = Outcome::Hung;
  result.sequence = describeScenario(scenario, start);
}

// Runs scenarios until one fails; true when all passed.
bool runAll(CheckResult& result, const Probe& probe, const std::vector<Scenario>& scenarios, const Settings& settings,
            const std::string& start) {
  for (const Scenario& scenario : scenarios) {
    reportScenario(scenario);
    const auto finding = probe(scenario);
    if (finding) {
      reportFinding(result, probe, scenario, *finding, settings, start);
      return false;
    }
  }
  return true;
}

Probe conductProbe(const ScenarioRunner& runner, CheckResult* notes) {
  return [&runner, notes](const Scenario& scenario) -> std::optional<Finding> {
    const Trace trace = runner.run(scenario);
    if (notes != nullptr) {
      for (const std::string& text : trace.notes) note(*notes, text);
    }
    return fromViolation(trace);
  };
}

const char* const reportModeNames[] = {"always", "only when changed", "never"};

// A list converter rebuilds its lists at open and on wiring without the guard, so the reports of
// those writes rightly run its pin-change step: differences that start there are noted, not failed.
Probe reportModeProbe(const ScenarioRunner& runner, const ModuleProfile& profile, CheckResult* notes) {
  return [&runner, &profile, notes](const Scenario& scenario) -> std::optional<Finding> {
    std::vector<Trace> traces;
    for (const auto mode : {host::ReportMode::Always, host::ReportMode::OnChange, host::ReportMode::Never}) {
      Scenario variant = scenario;
      variant.reportMode = mode;
      traces.push_back(runner.run(variant));
      if (auto finding = fromViolation(traces.back())) return finding;
    }
    for (size_t mode = 1; mode < traces.size(); ++mode) {
      for (size_t event = 0; event < traces[0].writes.size(); ++event) {
        const auto expected = valueWrites(traces[0].writes[event]);
        const auto actual = valueWrites(traces[mode].writes[event]);
        if (expected != actual) {
          const std::string when = event == 0 ? "at open" : "after event " + std::to_string(event);
          const std::string what = "writes depend on whether the host reports them back: " + when +
                                   ", with reports always the module wrote " + describeWrites(expected) +
                                   ", with reports " + reportModeNames[mode] + " " + describeWrites(actual);
          const EventKind kind = event == 0 ? EventKind::Reopen : scenario.events[event - 1].kind;
          const bool rebuilds = kind == EventKind::Reopen || kind == EventKind::ConnectList ||
                                kind == EventKind::Disconnect || kind == EventKind::ReopenTruncated;
          if (!profile.hasListDataPin || !rebuilds) return Finding{"writes depend on reports", what};
          // From here on the runs rightly differ, so this scenario has nothing more to show.
          if (notes != nullptr) note(*notes, "a list converter rebuilding its lists: " + what);
          return std::nullopt;
        }
      }
      const std::string always = "with reports always";
      const std::string other = std::string("with reports ") + reportModeNames[mode];
      if (auto difference = pinDifference(traces[0].finalPins, traces[mode].finalPins, always.c_str(), other.c_str())) {
        return Finding{"writes depend on reports",
                       "writes depend on whether the host reports them back: " + *difference};
      }
    }
    return std::nullopt;
  };
}

// The first Reopen event, or -1.
int32_t reopenIndex(const Scenario& scenario) {
  for (size_t i = 0; i < scenario.events.size(); ++i) {
    if (scenario.events[i].kind == EventKind::Reopen) return static_cast<int32_t>(i);
  }
  return -1;
}

bool changesDataPin(const Event& event) {
  const bool value = event.kind == EventKind::SetInt || event.kind == EventKind::SetFloat ||
                     event.kind == EventKind::SetText || event.kind == EventKind::Report;
  return value && isDataPin(event.pin);
}

// A module reopened from its pins, then sent a change of pin 1 or 2 and more events, must write what
// the module that was never closed writes for the same events.
Probe restoreProbe(const ScenarioRunner& runner) {
  return [&runner](const Scenario& scenario) -> std::optional<Finding> {
    const int32_t reopen = reopenIndex(scenario);
    const auto at = static_cast<size_t>(reopen);
    // Without a data pin change right after the reopen, the never-closed module may rightly re-send
    // its last conversion when a parameter changes, and the reopened one may not.
    if (reopen < 0 || at + 1 >= scenario.events.size() || !changesDataPin(scenario.events[at + 1])) return std::nullopt;
    Scenario kept = scenario;
    kept.events.erase(kept.events.begin() + reopen);
    const Trace reopened = runner.run(scenario);
    if (auto finding = fromViolation(reopened)) return finding;
    const Trace continued = runner.run(kept);
    if (auto finding = fromViolation(continued)) return finding;
    for (size_t event = at + 1; event < scenario.events.size(); ++event) {
      const auto expected = valueWrites(continued.writes[event]);  // event `event` of scenario is event - 1 of kept
      const auto actual = valueWrites(reopened.writes[event + 1]);
      if (expected != actual) {
        return Finding{"reopened module differs", "after event " + std::to_string(event + 1) +
                                                      " the module reopened at event " + std::to_string(reopen + 1) +
                                                      " wrote " + describeWrites(actual) +
                                                      ", the one never closed wrote " + describeWrites(expected)};
      }
    }
    if (auto difference = pinDifference(reopened.finalPins, continued.finalPins, "after the reopen", "without it")) {
      return Finding{"reopened module differs", *difference};
    }
    return std::nullopt;
  };
}

// A module reopened from its pins at the last event writes no pin values, and sets the same choices
// texts that a new module sets.
Probe restoredOpenProbe(const ScenarioRunner& runner, const ModuleProfile& profile,
                        const std::vector<Write>& newChoices, CheckResult* notes) {
  return [&runner, &profile, newChoices, notes](const Scenario& scenario) -> std::optional<Finding> {
    if (scenario.events.empty() || scenario.events.back().kind != EventKind::Reopen) return std::nullopt;
    const Trace trace = runner.run(scenario);
    if (auto finding = fromViolation(trace)) return finding;
    const std::vector<Write>& writes = trace.writes.back();
    const auto values = valueWrites(writes);
    if (profile.hasListDataPin) {
      if (!values.empty() && notes != nullptr) {
        note(*notes, "a restored open writes " + describeWrites(values) + " (a list converter rebuilding its lists)");
      }
      return std::nullopt;
    }
    if (!values.empty()) {
      return Finding{"restored open writes values",
                     "the restored open writes " + describeWrites(values) + ": the host already holds every value"};
    }
    if (choicesWrites(writes) != newChoices) {
      return Finding{"choices differ between opens", "the restored open sets " + describeWrites(choicesWrites(writes)) +
                                                         ", a new open " + describeWrites(newChoices)};
    }
    return std::nullopt;
  };
}

Event passingMode(int32_t mode) { return Event{EventKind::SetInt, 0, mode, 0, {}}; }
Event report(int32_t pin) { return Event{EventKind::Report, pin, 0, 0, {}}; }

// One hostile value and the events that deliver it; heavy values (tens of kilobytes) cost enough to
// be spread over the passing modes rather than repeated in each.
struct Feed {
  std::vector<Event> steps;
  bool heavy = false;
};

// Hostile values fed to one pin: in every passing mode from both sides, or with modes and sides in
// rotation at low strictness.
std::vector<Scenario> feedScenarios(int32_t pin, const std::vector<Feed>& values, const Counts& counts) {
  std::vector<Scenario> scenarios;
  if (counts.everyModeAndSide) {
    std::vector<std::pair<int32_t, int32_t>> combinations;
    for (int32_t mode = 0; mode < 6; ++mode) {
      for (int32_t side = 1; side <= 2; ++side) {
        if (pin == 0 && mode > 0) break;              // the passing mode is what is being fed
        if (isDataPin(pin) && side != pin) continue;  // feeding the pin makes it the side
        combinations.emplace_back(mode, side);
      }
    }
    for (size_t c = 0; c < combinations.size(); ++c) {
      size_t heavyIndex = 0;  // heavy value k goes into combination k modulo their number
      Scenario scenario;
      if (pin != 0) scenario.events.push_back(passingMode(combinations[c].first));
      scenario.events.push_back(report(combinations[c].second));
      for (const Feed& value : values) {
        const bool fed = !value.heavy || counts.longByteRepeats || heavyIndex++ % combinations.size() == c;
        if (fed) scenario.events.insert(scenario.events.end(), value.steps.begin(), value.steps.end());
      }
      scenarios.push_back(std::move(scenario));
    }
    return scenarios;
  }
  Scenario scenario;
  for (size_t i = 0; i < values.size(); ++i) {
    if (pin != 0) scenario.events.push_back(passingMode(static_cast<int32_t>(i % 6)));
    scenario.events.push_back(report(isDataPin(pin) ? pin : static_cast<int32_t>(1 + (i / 6) % 2)));
    scenario.events.insert(scenario.events.end(), values[i].steps.begin(), values[i].steps.end());
  }
  scenarios.push_back(std::move(scenario));
  return scenarios;
}

bool isHeavy(const TextSpec& text) { return text.length >= 4096 && text.pattern != TextPattern::Literal; }

std::vector<TextSpec> hostileTexts(const Counts& counts) {
  std::vector<TextSpec> texts;
  const auto add = [&](TextPattern pattern, uint32_t length, uint8_t byte = 0, uint32_t seed = 7) {
    texts.push_back(TextSpec{pattern, byte, length, seed});
  };
  for (const uint32_t length :
       {0u, 1u, 2u, 16u, 255u, 256u, 998u, 999u, 1000u, 1001u, 1023u, 1024u, 1025u, 4096u, 65535u, 65536u, 100000u}) {
    add(TextPattern::Repeat, length, 'a');
  }
  for (const uint32_t length : {999u, 1000u, 1001u, 100000u}) {
    for (const uint8_t byte : {uint8_t{'9'}, uint8_t{','}, uint8_t{' '}, uint8_t{'='}, uint8_t{'-'}, uint8_t{0xFF}}) {
      add(TextPattern::Repeat, length, byte);
    }
  }
  for (const uint32_t length : {255u, 999u, 1000u, 1001u, 65536u, 100000u}) add(TextPattern::AllBytes, length);
  for (const uint32_t count : {1000u, 5000u}) add(TextPattern::Entries, count);
  for (const uint32_t length : {20u, 400u, 1000u, 100000u}) add(TextPattern::Digits, length);
  for (const uint32_t length : {1000u, 100000u}) {
    add(TextPattern::RandomWords, length);
    add(TextPattern::RandomBytes, length);
  }
  for (uint32_t i = 0; i < literalTexts().size(); ++i) add(TextPattern::Literal, 0, 0, i);
  for (uint32_t byte = 1; byte <= 255; ++byte) add(TextPattern::Repeat, 1, static_cast<uint8_t>(byte));
  if (counts.longByteRepeats) {
    for (uint32_t byte = 1; byte <= 255; ++byte) add(TextPattern::Repeat, 1000, static_cast<uint8_t>(byte));
  }
  return texts;
}

// A literal text by its content, so that the lists below say what they feed.
TextSpec literal(const std::string& text) {
  const auto& texts = literalTexts();
  const auto found = std::find(texts.begin(), texts.end(), text);
  return TextSpec{TextPattern::Literal, 0, 0, static_cast<uint32_t>(found - texts.begin())};
}

std::vector<TextSpec> hostileChoices() {
  return {TextSpec{TextPattern::ListOfLength, 0, 0, 0},
          TextSpec{TextPattern::ListOfLength, 0, 999, 0},
          TextSpec{TextPattern::ListOfLength, 0, 1000, 0},
          TextSpec{TextPattern::ListOfLength, 0, 1001, 0},
          TextSpec{TextPattern::ListOfLength, 0, 50000, 0},
          TextSpec{TextPattern::Entries, 0, 5000, 0},
          TextSpec{TextPattern::WideMixed, 0, 1000, 3},
          TextSpec{TextPattern::WideMixed, 0, 50000, 4},
          TextSpec{TextPattern::RandomWords, 0, 50000, 5},
          TextSpec{TextPattern::Repeat, ',', 1000, 0},
          TextSpec{TextPattern::Repeat, '=', 50000, 0},
          TextSpec{TextPattern::Entries, 0, 1, 0},
          literal("a=2147483647,b"),
          literal("a=-2147483648,b"),
          literal("-2147483648=2147483647")};
}

std::vector<std::string> pinLegend(const ModuleProfile& profile) {
  std::vector<std::string> legend;
  for (size_t i = 0; i < profile.pins.size(); ++i) legend.push_back(describePin(profile, static_cast<int32_t>(i)));
  return legend;
}

const std::string newStart = "a new module is opened";

using Clock = std::chrono::steady_clock;

// ---- Identity and boundary ------------------------------------------------------------------------

CheckResult checkExports(const std::string& path, const Settings&) {
  CheckResult result;
  std::string error;
  auto library = host::Library::load(path, error);
  if (!library) {
    fail(result, error);
    return result;
  }
  result.details = "getModuleProperties and makeModule are exported";
  return result;
}

CheckResult checkProperties(const std::string& path, const Settings&) {
  CheckResult result;
  std::string error;
  auto library = host::Library::load(path, error);
  if (!library) {
    fail(result, error);
    return result;
  }
  constexpr unsigned char pattern = 0xA5;
  constexpr size_t slack = 64;  // bytes after the record, to catch writes past its end
  // The record in the module's memory, with the module's address width.
  const host::PropertiesLayout layout = host::propertiesLayout(library->wordSize());
  const size_t sdkOffset = layout.sdkVersion;
  const auto fieldBytes = [&](size_t offset) { return offset >= sdkOffset && offset < sdkOffset + sizeof(int32_t); };
  for (const int32_t index : {1, 2, -1, 7, 1000, INT_MAX, INT_MIN, 0}) {
    std::vector<unsigned char> buffer(layout.size + slack, pattern);
    const host::ModuleBuffer record(*library, buffer.size());
    library->write(record.address(), buffer.data(), buffer.size());
    const int32_t answer = library->getModuleProperties(index, record.address());
    library->read(record.address(), buffer.data(), buffer.size());
    const host::PropertiesFields properties = host::readProperties(*library, record.address());
    const std::string call = "getModuleProperties(" + std::to_string(index) + ")";
    if (properties.sdkVersion != sdkVersion) {
      fail(result, call + " wrote sdkVersion " + std::to_string(properties.sdkVersion) + " instead of 2230");
    }
    for (size_t offset = 0; offset < buffer.size(); ++offset) {
      if (fieldBytes(offset)) continue;
      const bool ownField = index == 0 && offset < layout.hostOwned1;
      if (ownField) continue;
      const bool padding = offset >= sdkOffset + sizeof(int32_t) && offset < layout.size;
      if (buffer[offset] != pattern && !padding) {
        fail(result, call + " wrote byte " + std::to_string(offset) + " of the record" +
                         (offset >= layout.size ? ", past its end" : ", which is not its to write"));
        break;
      }
    }
    if (index != 0) {
      if (answer != 0) fail(result, call + " answered " + std::to_string(answer) + " instead of 0");
      continue;
    }
    if (answer != 1) fail(result, call + " answered " + std::to_string(answer) + " instead of 1");
    if (properties.name == 0 || properties.id == 0 || properties.about == 0) {
      fail(result, call + " left name, id or about without a text");
      continue;
    }
    const std::string name = library->readText(properties.name);
    const std::string id = library->readText(properties.id);
    if (name != id) fail(result, "the id \"" + id + "\" differs from the name \"" + name + "\"");
    if (!isConverterName(name))
      fail(result, "the name \"" + name + "\" is not of the form \"ZOL Gui<type>2Gui<type>\"");
    const std::string expected = expectedModuleName(path);
    if (!expected.empty() && expected != name) {
      fail(result, "the file promises the module \"" + expected + "\" but it is named \"" + name + "\"");
    } else if (expected.empty()) {
      note(result, "the file name follows no deliverable pattern, so the name was not compared with it");
    }
    const host::ModuleBuffer again(*library, layout.size);
    library->getModuleProperties(0, again.address());
    const host::PropertiesFields second = host::readProperties(*library, again.address());
    if (second.name != properties.name || second.about != properties.about) {
      fail(result, "the texts move between calls: they must be constants of the library");
    }
    if (result.outcome == Outcome::Passed) result.details = "\"" + name + "\", sdk version 2230 for every index";
  }
  return result;
}

CheckResult checkAboutText(const std::string& path, const Settings&) {
  CheckResult result;
  std::string error;
  auto library = host::Library::load(path, error);
  if (!library) {
    fail(result, error);
    return result;
  }
  const std::string about = library->aboutText();
  const auto problems = aboutTextProblems(about, library->moduleName());
  for (const std::string& problem : problems) fail(result, problem);
  if (problems.empty()) {
    const size_t firstLine = about.find('\n');
    result.details = "well formed: \"" + about.substr(0, firstLine) + "\"";
  }
  return result;
}

CheckResult checkMakeModule(const std::string& path, const Settings&) {
  CheckResult result;
  std::string error;
  auto library = host::Library::load(path, error);
  if (!library) {
    fail(result, error);
    return result;
  }
  const host::Address hostData = 0x5EED0F00u;
  // The callback only counts: the host has not been handed the record yet.
  const auto makeModule = [&](int32_t index, int32_t type) {
    return library->makeModule(index, type, library->countingCallback(), hostData);
  };
  const auto closeRecord = [&](host::Address record, host::Address dispatcher) {
    return dispatcher != 0 ? library->callDispatcher(dispatcher, record, code(GuiOpcode::Close), 0, 0, 0, 0.0f) : 0;
  };

  // Warm up whatever the library sets up once, so that the heap can be compared afterwards.
  for (const int32_t type : {1, 2}) {
    const host::Address record = makeModule(0, type);
    if (record == 0) continue;
    closeRecord(record, type == 2 ? host::readGuiRecord(*library, record).dispatcher
                                  : host::readAudioRecord(*library, record).dispatcher);
  }

  const int64_t heapBefore = heapBytesInUse(*library);
  const int64_t requestsBefore = library->countedRequests();
  const std::pair<int32_t, int32_t> refused[] = {{1, 2}, {1, 1}, {-1, 2}, {INT_MAX, 2}, {INT_MIN, 1}, {2, 0},
                                                 {0, 0}, {0, 3}, {0, -1}, {0, INT_MAX}, {0, INT_MIN}, {0, 100}};
  for (const auto& [index, type] : refused) {
    if (makeModule(index, type) != 0) {
      fail(result,
           "makeModule(" + std::to_string(index) + ", " + std::to_string(type) + ") gave an object instead of null");
    }
  }
  const int64_t heapAfter = heapBytesInUse(*library);
  const int64_t refusingRequests = library->countedRequests() - requestsBefore;
  if (refusingRequests != 0)
    fail(result, "refusing makeModule calls sent " + std::to_string(refusingRequests) + " requests");
  if (heapBefore >= 0 && heapAfter - heapBefore > heapMeasureNoise(*library)) {
    fail(result, "refusing makeModule calls left " + std::to_string(heapAfter - heapBefore) + " bytes allocated");
  }

  const int64_t objectRequestsBefore = library->countedRequests();
  const host::Address guiAddress = makeModule(0, 2);
  const host::Address otherGui = makeModule(0, 2);
  if (guiAddress == 0 || otherGui == 0) {
    fail(result, "makeModule(0, 2) gave no object");
  } else {
    for (const host::Address address : {guiAddress, otherGui}) {
      const host::GuiRecordFields record = host::readGuiRecord(*library, address);
      if (record.magic != guiRecordMagic) fail(result, "the GUI record's magic is not 0x5345504D");
      if (record.version != 1) fail(result, "the GUI record's version is " + std::to_string(record.version));
      if (record.dispatcher == 0) fail(result, "the GUI record has no dispatcher");
      if (record.hostData != hostData) fail(result, "the GUI record does not hold hostData unchanged");
      if (record.object == 0) fail(result, "the GUI record's object field is null");
      for (const int32_t word : record.reserved) {
        if (word != 0) fail(result, "a reserved word of the GUI record is not 0");
      }
    }
    if (guiAddress == otherGui ||
        host::readGuiRecord(*library, guiAddress).object == host::readGuiRecord(*library, otherGui).object)
      fail(result, "two GUI objects share one record or object");
    for (const host::Address address : {guiAddress, otherGui}) {
      const host::Address dispatcher = host::readGuiRecord(*library, address).dispatcher;
      if (dispatcher == 0) continue;
      const intptr_t closed = closeRecord(address, dispatcher);
      if (closed != 1) fail(result, "GUI opcode 1 answered " + std::to_string(closed) + " instead of 1");
    }
  }
  const host::Address audioAddress = makeModule(0, 1);
  if (audioAddress == 0) {
    fail(result, "makeModule(0, 1) gave no object");
  } else {
    const host::AudioRecordFields record = host::readAudioRecord(*library, audioAddress);
    if (record.magic != audioRecordMagic) fail(result, "the audio record's magic is not 0x5345504C");
    if (record.version != 1) fail(result, "the audio record's version is " + std::to_string(record.version));
    if (record.hostData != hostData) fail(result, "the audio record does not hold hostData unchanged");
    if (record.object == 0) fail(result, "the audio record's object field is null");
    if (record.reserved1 != 0) fail(result, "the audio record's reserved word after object is not 0");
    for (const int32_t word : record.reserved2) {
      if (word != 0) fail(result, "a reserved word at the end of the audio record is not 0");
    }
    if (record.dispatcher == 0 || record.processRoutine == 0 || record.eventRoutine == 0) {
      fail(result, "the audio record lacks its dispatcher, process routine or event routine");
    }
    if (record.dispatcher != 0) {
      const intptr_t closed = closeRecord(audioAddress, record.dispatcher);
      if (closed != 1) fail(result, "audio opcode 1 answered " + std::to_string(closed) + " instead of 1");
    }
  }
  const int64_t objectRequests = library->countedRequests() - objectRequestsBefore;
  if (objectRequests != 0) {
    fail(result, "makeModule or closing an unopened object sent " + std::to_string(objectRequests) +
                     " requests before the host had the record");
  }
  const int64_t heapEnd = heapBytesInUse(*library);
  if (heapBefore >= 0 && heapEnd - heapBefore > heapMeasureNoise(*library)) {
    fail(result, "objects made and closed again left " + std::to_string(heapEnd - heapBefore) + " bytes allocated");
  }
  if (result.outcome == Outcome::Passed) {
    result.details = "refuses 12 bad index/type pairs without allocating; both records well formed";
  }
  return result;
}

CheckResult checkAudioObject(const std::string& path, const Settings&) {
  CheckResult result;
  std::string error;
  auto library = host::Library::load(path, error);
  if (!library) {
    fail(result, error);
    return result;
  }
  const int64_t strayBefore = host::strayRequestCount();
  for (const int32_t pinCount : {0, 3, -1, 70000}) {
    host::Host host;
    host::AudioModule& audio = host.createAudio(*library);
    audio.pinCountAnswer = pinCount;
    const std::string context = pinCount == 0 ? "" : " (the host answering " + std::to_string(pinCount) + " pins)";
    const intptr_t opened = audio.dispatch(code(AudioOpcode::Open));
    if (opened != 0) fail(result, "audio opcode 0 answered " + std::to_string(opened) + context);
    const host::AudioRecordFields record = audio.recordFields();
    if (record.processRoutine == 0) {
      fail(result, "no process routine after open" + context);
    } else if (pinCount == 0) {
      const int before = audio.processNotices;
      for (int call = 0; call < 3; ++call) audio.process(0, 64);
      if (audio.processNotices - before != 3) {
        fail(result, "3 calls of the process routine sent " + std::to_string(audio.processNotices - before) +
                         " ProcessNotice requests instead of 3");
      }
    }
    if (pinCount == 0) {
      const intptr_t reply = audio.dispatch(code(AudioOpcode::Opcode13));
      if (reply == 0) {
        fail(result, "audio opcode 13 answered no address");
      } else {
        // Four pointer-sized words in the module's memory.
        const auto word = [&](host::Address address, size_t index) {
          return library->readAddress(address + index * library->wordSize());
        };
        const auto replyAddress = static_cast<host::Address>(reply);
        if (word(replyAddress, 0) != 1 || word(replyAddress, 1) != 16 || word(replyAddress, 2) == 0 ||
            word(replyAddress, 3) != 0) {
          fail(result, "the reply record of audio opcode 13 is not {1, 16, address, 0}");
        } else if (word(word(replyAddress, 2), 0) != record.processRoutine) {
          fail(result, "the process-routine reference of opcode 13 does not name the record's process routine");
        }
      }
      for (int32_t index = 0; index < 4; ++index) {
        const host::ModuleWords properties(*library, 8);
        const intptr_t answer = audio.dispatch(code(AudioOpcode::GetPinProperties), index, 0, properties.address());
        if (answer != 0)
          fail(result, "audio opcode 6 for pin " + std::to_string(index) + " answered " + std::to_string(answer));
      }
      const std::pair<int32_t, int32_t> calls[] = {{2, 0}, {3, 256}, {4, 0},  {5, 0},  {7, 0},  {8, 0},   {8, 3},
                                                   {9, 0}, {10, 0},  {11, 0}, {12, 0}, {14, 0}, {100, 0}, {-1, 0}};
      for (const auto& [opcode, index] : calls) {
        const intptr_t answer = audio.dispatch(opcode, index, 256, 0, 48000.0f);
        if (answer != 0) fail(result, "audio opcode " + std::to_string(opcode) + " answered " + std::to_string(answer));
      }
    }
    if (record.eventRoutine != 0) {
      const host::ModuleWords kindTwo(*library, {0, 2, 5, 7, 0, 0, 0, 0});
      const host::ModuleWords unknownKind(*library, {0, 99, 0, 0, 0, 0, 0, 0});
      audio.sendEvent(kindTwo.address());
      audio.sendEvent(unknownKind.address());
    }
    for (const host::TranscriptEntry& entry : host.transcript()) {
      const bool offered = entry.opcode == code(AudioRequest::ProcessNotice) ||
                           entry.opcode == code(AudioRequest::GetPinCount) ||
                           entry.opcode == code(AudioRequest::ProcessChanged);
      if (entry.kind == host::TranscriptEntry::Kind::AudioRequest && !offered) {
        fail(result,
             "the audio object sent request " + std::to_string(entry.opcode) + ", which the host does not offer");
      }
    }
    if (audio.processChanges > 1)
      fail(result, "ProcessChanged sent " + std::to_string(audio.processChanges) + " times at one open");
    audio.close();
    for (const host::TranscriptEntry& entry : host.transcript()) {
      if (entry.kind == host::TranscriptEntry::Kind::AudioDispatch && entry.opcode == code(AudioOpcode::Close) &&
          entry.result != 1) {
        fail(result, "audio opcode 1 answered " + std::to_string(entry.result) + " instead of 1");
      }
    }
  }
  if (host::strayRequestCount() != strayBefore)
    fail(result, "the audio object sent requests with a record the host never received");
  if (result.outcome == Outcome::Passed) {
    result.details =
        "opens with 0, 3, -1 and 70000 host pins; process routine, opcode 13 reply and other opcodes as owed";
  }
  return result;
}

CheckResult checkInertOpcodes(const std::string& path, const Settings& settings) {
  CheckResult result;
  auto module = loadModule(path, result);
  if (!module) return result;
  // Opcodes without a meaning for converters, and pin changes for pins that do not exist, right
  // after open (nothing has changed yet, so there is nothing to convert).
  const int32_t pins = static_cast<int32_t>(module->profile.pins.size());
  Scenario scenario;
  for (const int32_t opcode : {2, 3, 4, 5, 6, 8, 9, 10, 13, 14, 15, 64, 255, -1, INT_MAX, INT_MIN}) {
    scenario.events.push_back(Event{EventKind::RawDispatch, 0, opcode, 0, {}});
    scenario.events.push_back(Event{EventKind::RawDispatch, 1, opcode, 7, {}});
  }
  for (const int32_t pin : {-1, pins, pins + 1, 1000, INT_MAX, INT_MIN}) {
    scenario.events.push_back(Event{EventKind::RawDispatch, pin, 7, 0, {}});
  }
  ScenarioRunner runner(*module->library, module->profile);
  const Probe probe = [&](const Scenario& candidate) -> std::optional<Finding> {
    const Trace trace = runner.run(candidate);
    if (auto finding = fromViolation(trace)) return finding;
    for (size_t event = 1; event < trace.writes.size(); ++event) {
      if (!trace.writes[event].empty()) {
        return Finding{"inert opcode writes",
                       describeEvent(candidate.events[event - 1]) + " wrote " + describeWrites(trace.writes[event])};
      }
    }
    return std::nullopt;
  };
  if (runAll(result, probe, {scenario}, settings, newStart)) {
    // The answers: every one of these is 0.
    host::Host host;
    host::Module& opened = host.add(*module->library);
    for (const Event& event : scenario.events) {
      const intptr_t answer = opened.dispatch(event.number, event.pin, static_cast<int32_t>(event.bits));
      if (answer != 0) {
        fail(result, "dispatcher opcode " + std::to_string(event.number) + " answered " + std::to_string(answer) +
                         " instead of 0");
        break;
      }
    }
  }
  if (result.outcome == Outcome::Passed)
    result.details = "16 unused opcodes and 6 unknown pins: answer 0, write nothing";
  return result;
}

// ---- Lifecycle ------------------------------------------------------------------------------------

CheckResult checkLoadUnload(const std::string& path, const Settings& settings) {
  CheckResult result;
  const Counts counts = countsFor(settings.strictness);
  std::string firstName;
  for (int cycle = 0; cycle < counts.libraryLoads; ++cycle) {
    reportStep("load " + std::to_string(cycle + 1));
    std::string error;
    auto library = host::Library::load(path, error);
    if (!library) {
      fail(result, "load " + std::to_string(cycle + 1) + " failed: " + error);
      return result;
    }
    const std::string name = library->moduleName();
    if (cycle == 0) firstName = name;
    if (name != firstName) {
      fail(result,
           "load " + std::to_string(cycle + 1) + " names the module \"" + name + "\", the first \"" + firstName + "\"");
      return result;
    }
    if (cycle % 10 == 0) {
      host::Host host;
      host.add(*library).close();
      host::AudioModule& audio = host.createAudio(*library);
      audio.dispatch(code(AudioOpcode::Open));
      audio.close();
    }
  }
  result.details =
      "loaded and unloaded " + std::to_string(counts.libraryLoads) + " times, objects made every 10th time";
  return result;
}

// Makes, opens and closes `count` objects of each kind in one host.
std::optional<std::string> lifecycleRound(const ModuleUnderTest& module, int count) {
  host::Host host(host::ReportMode::Always);
  const auto& library = *module.library;
  for (int i = 0; i < count; ++i) host.add(library).close();
  for (int i = 0; i < count; ++i) host.restore(library, module.profile.defaults).close();
  for (int i = 0; i < count; ++i) {
    host::AudioModule& audio = host.createAudio(library);
    audio.dispatch(code(AudioOpcode::Open));
    audio.dispatch(code(AudioOpcode::SetSampleRate), 0, 0, 0, 48000.0f);
    audio.dispatch(code(AudioOpcode::SetBlockSize), 0, 256);
    if (audio.recordFields().processRoutine != 0) audio.process(0, 256);
    audio.close();
  }
  // Many alive at once, each with a value written, closed in the opposite order.
  std::vector<host::Module*> alive;
  for (int i = 0; i < count && i < 100; ++i) {
    host::Module& opened = host.add(library);
    if (opened.pinCount() > 1) {
      const int32_t type = opened.pin(1).dataType;
      if (type == code(PinDataType::Text)) {
        opened.setText(1, std::to_string(i));
      } else if (type == code(PinDataType::Float)) {
        opened.setFloat(1, static_cast<float>(i) + 0.5f);
      } else {
        opened.setInt(1, i);
      }
    }
    alive.push_back(&opened);
  }
  for (auto it = alive.rbegin(); it != alive.rend(); ++it) (*it)->close();
  for (const host::TranscriptEntry& entry : host.transcript()) {
    const bool close = (entry.kind == host::TranscriptEntry::Kind::Dispatch ||
                        entry.kind == host::TranscriptEntry::Kind::AudioDispatch) &&
                       entry.opcode == code(GuiOpcode::Close);
    if (close && entry.result != 1) return "opcode 1 answered " + std::to_string(entry.result) + " instead of 1";
  }
  if (!host.faults().empty()) return host.faults().front().describe();
  return std::nullopt;
}

CheckResult checkObjectLifecycle(const std::string& path, const Settings& settings) {
  CheckResult result;
  auto module = loadModule(path, result);
  if (!module) return result;
  const Counts counts = countsFor(settings.strictness);
  reportStep("warming up");
  if (auto problem = lifecycleRound(*module, 3)) {
    fail(result, *problem);
    return result;
  }
  const int64_t before = heapBytesInUse(*module->library);
  const int batch = 250;
  for (int done = 0; done < counts.objects; done += batch) {
    reportStep("objects " + std::to_string(done + 1) + " to " + std::to_string(done + batch));
    if (auto problem = lifecycleRound(*module, std::min(batch, counts.objects - done))) {
      fail(result, *problem);
      return result;
    }
  }
  const int64_t after = heapBytesInUse(*module->library);
  const std::string made = std::to_string(counts.objects) + " new, " + std::to_string(counts.objects) +
                           " restored and " + std::to_string(counts.objects) + " audio objects";
  if (before >= 0 && after - before > heapMeasureNoise(*module->library)) {
    fail(result, made + " left " + std::to_string(after - before) + " bytes allocated after closing (about " +
                     std::to_string((after - before) / (3 * counts.objects)) + " per object; measured by " +
                     heapMeasureName(*module->library) + ")");
  }
  if (leakCheckerAvailable() && leakCheckFindsLeaks()) {
    fail(result, "LeakSanitizer found memory that closed objects left behind (its report is on standard error)");
  }
  if (result.outcome == Outcome::Passed) {
    result.details = made + " opened and closed; nothing left behind";
    if (before < 0) note(result, "this build cannot measure the heap, so leaks were not looked for");
  }
  return result;
}

std::vector<Event> randomValueEvents(EventGenerator& generator, size_t length, bool connections) {
  std::vector<Event> events;
  while (events.size() < length) {
    Event event = generator.event({});
    const bool connection = event.kind == EventKind::ConnectList || event.kind == EventKind::ChangeChoices ||
                            event.kind == EventKind::Disconnect;
    if (connection && !connections) continue;
    events.push_back(event);
  }
  return events;
}

CheckResult checkOpenWrites(const std::string& path, const Settings& settings) {
  CheckResult result;
  auto module = loadModule(path, result);
  if (!module) return result;
  const ModuleProfile& profile = module->profile;
  const Counts counts = countsFor(settings.strictness);
  ScenarioRunner runner(*module->library, profile);
  result.notes = pinLegend(profile);

  // A new open: each pin gets its default once.
  const Trace fresh = runner.run(Scenario{});
  if (auto finding = fromViolation(fresh)) {
    fail(result, finding->detail);
    return result;
  }
  const std::vector<Write>& opening = fresh.writes[0];
  std::vector<int> written(profile.pins.size(), 0);
  for (const Write& write : valueWrites(opening)) {
    if (write.pin >= 0 && static_cast<size_t>(write.pin) < written.size()) ++written[static_cast<size_t>(write.pin)];
  }
  for (size_t pin = 0; pin < written.size(); ++pin) {
    if (written[pin] > 1 && !profile.hasListDataPin) {
      fail(result, "a new open writes pin " + std::to_string(pin) + " " + std::to_string(written[pin]) + " times");
    }
    if (written[pin] == 0) note(result, "a new open writes no default to pin " + std::to_string(pin));
  }
  if (profile.hasListDataPin) note(result, "a new open writes " + describeWrites(opening, 20));

  // A restored open, from defaults and from the pins that random events left.
  const std::vector<Write> newChoices = choicesWrites(opening);
  const Probe restoredOpen = restoredOpenProbe(runner, profile, newChoices, &result);
  std::vector<Scenario> scenarios = {Scenario{host::ReportMode::Always, {Event{EventKind::Reopen, 0, 0, 0, {}}}}};
  EventGenerator generator(profile, mixSeed(settings.seed, "open-writes"));
  for (int i = 0; i < counts.compareSequences; ++i) {
    Scenario scenario;
    scenario.events = randomValueEvents(generator, static_cast<size_t>(counts.compareLength), true);
    scenario.events.push_back(Event{EventKind::Reopen, 0, 0, 0, {}});
    scenarios.push_back(std::move(scenario));
  }
  if (!runAll(result, restoredOpen, scenarios, settings, newStart)) return result;

  // Right after an open nothing has changed, so parameter changes convert nothing.
  Scenario quiet;
  for (size_t pin = 0; pin < profile.pins.size(); ++pin) {
    if (!isDataPin(static_cast<int32_t>(pin))) quiet.events.push_back(report(static_cast<int32_t>(pin)));
  }
  for (int32_t mode = 0; mode < 6; ++mode) quiet.events.push_back(passingMode(mode));
  quiet.events.push_back(passingMode(0));
  const auto quietProbe = [&](bool restored) {
    return [&, restored](const Scenario& scenario) -> std::optional<Finding> {
      RunOptions options;
      if (restored) options.restoreFrom = profile.defaults;
      const Trace trace = runner.run(scenario, options);
      if (auto finding = fromViolation(trace)) return finding;
      for (size_t event = 1; event < trace.writes.size(); ++event) {
        for (const Write& write : trace.writes[event]) {
          const bool dataValue = isDataPin(write.pin) && write.kind != Write::Kind::Choices;
          const std::string what = "right after a " + std::string(restored ? "restored" : "new") + " open, " +
                                   describeEvent(scenario.events[event - 1]) + " wrote " + describeWrite(write);
          if (dataValue) return Finding{"writes right after open", what + ": nothing has changed to convert"};
          if (!profile.hasListDataPin) return Finding{"writes right after open", what};
          note(result, what + " (a list converter)");
        }
      }
      return std::nullopt;
    };
  };
  if (!runAll(result, quietProbe(false), {quiet}, settings, newStart)) return result;
  if (!runAll(result, quietProbe(true), {quiet}, settings, "a module is restored from a new module's pins"))
    return result;
  result.details = "new open writes each default once; restored opens write " +
                   std::string(profile.hasListDataPin ? "only what list rebuilding needs" : "no values") +
                   "; parameter changes right after open convert nothing";
  return result;
}

CheckResult checkRestore(const std::string& path, const Settings& settings) {
  CheckResult result;
  auto module = loadModule(path, result);
  if (!module) return result;
  const ModuleProfile& profile = module->profile;
  const Counts counts = countsFor(settings.strictness);
  ScenarioRunner runner(*module->library, profile);
  EventGenerator generator(profile, mixSeed(settings.seed, "restore"));
  // A list parameter out of its choices may make a module fall back on what it last decided, which a
  // reopened module cannot know; hostile values have checks of their own.
  generator.pickableValuesOnly();
  std::vector<Scenario> scenarios;
  for (int i = 0; i < counts.compareSequences; ++i) {
    // Wiring is left out: a value that arrives with a new wire is not reported as a change, so the
    // module that stayed open rightly keeps its old copy where the reopened one reads the new value.
    Scenario scenario;
    scenario.events = randomValueEvents(generator, static_cast<size_t>(counts.compareLength / 2), false);
    scenario.events.push_back(Event{EventKind::Reopen, 0, 0, 0, {}});
    scenario.events.push_back(generator.valueFor(static_cast<int32_t>(1 + generator.random().below(2))));
    const auto tail = randomValueEvents(generator, static_cast<size_t>(counts.compareLength / 2), false);
    scenario.events.insert(scenario.events.end(), tail.begin(), tail.end());
    scenarios.push_back(std::move(scenario));
  }
  const Probe probe = restoreProbe(runner);
  if (profile.hasListDataPin) {
    // List converters keep what their lists were built from, which a reopen reads afresh.
    for (const Scenario& scenario : scenarios) {
      reportScenario(scenario);
      if (auto finding = probe(scenario)) {
        if (finding->rule != "reopened module differs") {
          reportFinding(result, probe, scenario, *finding, settings, newStart);
          return result;
        }
        note(result, "a list converter: " + finding->detail);
        break;
      }
    }
  } else if (!runAll(result, probe, scenarios, settings, newStart)) {
    return result;
  }
  result.details = std::to_string(scenarios.size()) + " modules reopened mid-sequence " +
                   (profile.hasListDataPin ? "kept their conduct" : "wrote what the never-closed ones wrote");
  return result;
}

CheckResult checkMissingPins(const std::string& path, const Settings& settings) {
  CheckResult result;
  auto module = loadModule(path, result);
  if (!module) return result;
  const ModuleProfile& profile = module->profile;
  const Counts counts = countsFor(settings.strictness);
  ScenarioRunner runner(*module->library, profile);
  EventGenerator generator(profile, mixSeed(settings.seed, "missing-pins"));
  const size_t declared = profile.pins.size();
  // Pins 0 to 2 exist in every version of a converter; later ones may be missing from older patches.
  const size_t fewest = declared > 3 ? 3 : 1;
  std::vector<Scenario> scenarios;
  for (size_t held = declared > 0 ? declared - 1 : 0; held >= fewest && held < declared; --held) {
    for (int i = 0; i < counts.olderPatchSequences; ++i) {
      Scenario scenario;
      scenario.events = randomValueEvents(generator, 6, true);
      scenario.events.push_back(Event{EventKind::ReopenTruncated, 0, static_cast<int32_t>(held), 0, {}});
      const auto tail = generator.sequence(static_cast<size_t>(counts.compareLength), {.reportModes = true});
      scenario.events.insert(scenario.events.end(), tail.begin(), tail.end());
      scenarios.push_back(std::move(scenario));
    }
  }
  if (!runAll(result, conductProbe(runner, &result), scenarios, settings, newStart)) return result;
  result.details = scenarios.empty() ? "the module has no pins beyond 0 to 2"
                                     : "opened from pin sets " + std::to_string(fewest) + " to " +
                                           std::to_string(declared - 1) + " pins long and driven";
  return result;
}

// ---- Conduct --------------------------------------------------------------------------------------

CheckResult checkReportModes(const std::string& path, const Settings& settings) {
  CheckResult result;
  auto module = loadModule(path, result);
  if (!module) return result;
  const Counts counts = countsFor(settings.strictness);
  ScenarioRunner runner(*module->library, module->profile);
  EventGenerator generator(module->profile, mixSeed(settings.seed, "report-modes"));
  std::vector<Scenario> scenarios;
  for (int i = 0; i < counts.compareSequences; ++i) {
    scenarios.push_back(Scenario{host::ReportMode::Always,
                                 generator.sequence(static_cast<size_t>(counts.compareLength), {.reopen = true})});
  }
  if (!runAll(result, reportModeProbe(runner, module->profile, &result), scenarios, settings, newStart)) return result;
  result.details =
      std::to_string(scenarios.size()) + " sequences write the same with reports always, only on change and never";
  return result;
}

CheckResult checkRandomEvents(const std::string& path, const Settings& settings) {
  CheckResult result;
  auto module = loadModule(path, result);
  if (!module) return result;
  const Counts counts = countsFor(settings.strictness);
  ScenarioRunner runner(*module->library, module->profile);
  EventGenerator generator(module->profile, mixSeed(settings.seed, "random-events"));
  size_t events = 0;
  for (int i = 0; i < counts.randomSequences; ++i) {
    Scenario scenario{host::ReportMode::Always, generator.sequence(static_cast<size_t>(counts.randomLength),
                                                                   {.reportModes = true, .reopen = true})};
    events += scenario.events.size();
    if (!runAll(result, conductProbe(runner, &result), {scenario}, settings, newStart)) return result;
  }
  result.details = std::to_string(counts.randomSequences) + " random sequences, " + std::to_string(events) +
                   " events, conduct kept throughout";
  return result;
}

// ---- Hostile values -------------------------------------------------------------------------------

CheckResult feedHostile(const std::string& path, const Settings& settings,
                        const std::function<std::vector<Feed>(int32_t pin, const PinProfile&)>& valuesFor,
                        const std::string& what) {
  CheckResult result;
  auto module = loadModule(path, result);
  if (!module) return result;
  const Counts counts = countsFor(settings.strictness);
  ScenarioRunner runner(*module->library, module->profile);
  size_t fed = 0;
  std::vector<std::string> pins;
  for (size_t pin = 0; pin < module->profile.pins.size(); ++pin) {
    const auto index = static_cast<int32_t>(pin);
    const auto values = valuesFor(index, module->profile.pins[pin]);
    if (values.empty()) continue;
    reportStep(what + " into " + describePin(module->profile, index));
    const auto scenarios = feedScenarios(index, values, counts);
    for (const Scenario& scenario : scenarios) fed += scenario.events.size();
    if (!runAll(result, conductProbe(runner, &result), scenarios, settings, newStart)) return result;
    pins.push_back(std::to_string(pin));
  }
  result.details =
      pins.empty() ? "no pin takes " + what : std::to_string(fed) + " events of " + what + " into pins " + [&] {
        std::string list;
        for (const auto& pin : pins) list += (list.empty() ? "" : ", ") + pin;
        return list;
      }() + (counts.everyModeAndSide ? " in every passing mode" : " with modes in rotation");
  return result;
}

CheckResult checkHostileTexts(const std::string& path, const Settings& settings) {
  const auto texts = hostileTexts(countsFor(settings.strictness));
  return feedHostile(
      path, settings,
      [&](int32_t pin, const PinProfile& declared) {
        std::vector<Feed> values;
        if (declared.dataType != code(PinDataType::Text)) return values;
        for (const TextSpec& text : texts)
          values.push_back({{Event{EventKind::SetText, pin, 0, 0, text}}, isHeavy(text)});
        return values;
      },
      "hostile texts");
}

CheckResult checkHostileNumbers(const std::string& path, const Settings& settings) {
  return feedHostile(
      path, settings,
      [](int32_t pin, const PinProfile& declared) {
        std::vector<Feed> values;
        if (declared.dataType == code(PinDataType::Text)) return values;
        if (declared.dataType == code(PinDataType::Float)) {
          for (const uint32_t bits : hostileFloatBits()) {
            values.push_back({{Event{EventKind::SetFloat, pin, 0, bits, {}}}});
          }
        } else {
          for (const int32_t number : hostileIntegers()) {
            values.push_back({{Event{EventKind::SetInt, pin, number, 0, {}}}});
          }
        }
        return values;
      },
      "hostile numbers");
}

CheckResult checkHostileLists(const std::string& path, const Settings& settings) {
  const auto choices = hostileChoices();
  return feedHostile(
      path, settings,
      [&](int32_t pin, const PinProfile& declared) {
        std::vector<Feed> values;
        if (declared.dataType != code(PinDataType::List)) {
          // Every pin can be wired and unwired; list converters rebuild their lists when it happens.
          values.push_back({{Event{EventKind::ConnectList, pin, 1, 0, TextSpec{TextPattern::Entries, 0, 12, 0}},
                             Event{EventKind::Disconnect, pin, 0, 0, {}}}});
          return values;
        }
        const int32_t other = pin == 1 ? 2 : 1;
        for (size_t i = 0; i < choices.size(); ++i) {
          std::vector<Event> steps = {Event{EventKind::ConnectList, pin, 0, 0, choices[i]}};
          for (const int32_t choice : {0, 1, 4999, 5000, -1, INT_MAX, INT_MIN}) {
            steps.push_back(Event{EventKind::SetInt, pin, choice, 0, {}});
          }
          steps.push_back(report(other));
          steps.push_back(Event{EventKind::ChangeChoices, pin, 0, 0, choices[(i + 1) % choices.size()]});
          steps.push_back(Event{EventKind::SetInt, pin, 2, 0, {}});
          steps.push_back(report(other));
          steps.push_back(Event{EventKind::Disconnect, pin, 0, 0, {}});
          steps.push_back(Event{EventKind::SetInt, pin, 3, 0, {}});
          const TextSpec& next = choices[(i + 1) % choices.size()];
          values.push_back({std::move(steps), isHeavy(choices[i]) || isHeavy(next)});
        }
        return values;
      },
      "hostile list choices");
}

// ---- Replays of recorded scenarios, for crashes --------------------------------------------------

template <Probe (*makeProbe)(const ScenarioRunner&, const ModuleProfile&)>
void replayWith(const std::string& path, const Scenario& scenario, const Settings&) {
  CheckResult unused;
  auto module = loadModule(path, unused);
  if (!module) return;
  ScenarioRunner runner(*module->library, module->profile);
  makeProbe(runner, module->profile)(scenario);
}

Probe conductFor(const ScenarioRunner& runner, const ModuleProfile&) { return conductProbe(runner, nullptr); }
Probe reportModesFor(const ScenarioRunner& runner, const ModuleProfile& profile) {
  return reportModeProbe(runner, profile, nullptr);
}
Probe restoreFor(const ScenarioRunner& runner, const ModuleProfile&) { return restoreProbe(runner); }
Probe restoredOpenFor(const ScenarioRunner& runner, const ModuleProfile& profile) {
  return [&runner, &profile](const Scenario& scenario) -> std::optional<Finding> {
    return restoredOpenProbe(runner, profile, {}, nullptr)(scenario);
  };
}

}  // namespace

const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed: return "passed";
    case Outcome::Failed: return "failed";
    case Outcome::Crashed: return "crashed";
    case Outcome::Hung: return "hung";
  }
  return "?";
}

Counts countsFor(int strictness) {
  switch (strictness) {
    case 1: return {20, 100, 6, 40, 3, 30, 1, false, false};
    case 2: return {50, 300, 15, 60, 6, 40, 1, false, false};
    case 4: return {500, 2000, 120, 120, 30, 80, 4, true, true};
    case 5: return {1000, 5000, 400, 200, 100, 120, 8, true, true};
    default: return {200, 1000, 40, 80, 12, 60, 2, true, false};
  }
}

const std::vector<CheckDefinition>& checkCatalogue() {
  static const std::vector<CheckDefinition> catalogue = {
      {"exports", "the library loads and exports getModuleProperties and makeModule", &checkExports, nullptr},
      {"properties", "sdk version 2230 for every index, nothing else written for other indices, name equals id",
       &checkProperties, nullptr},
      {"about-text", "the about text's lines: title, credit, website, e-mail, paragraphs, the fixed last paragraph",
       &checkAboutText, nullptr},
      {"make-module", "bad index and type refused without allocating; records' magic, version, fields, reserved words",
       &checkMakeModule, nullptr},
      {"audio-object", "the audio object's open, process routine, opcode 13 reply and other opcodes", &checkAudioObject,
       nullptr},
      {"inert-opcodes", "unused opcodes and unknown pins answer 0 and write nothing", &checkInertOpcodes,
       &replayWith<conductFor>},
      {"load-unload", "the library loads and unloads again and again", &checkLoadUnload, nullptr},
      {"object-lifecycle", "objects of both types made, opened and closed leave nothing behind", &checkObjectLifecycle,
       nullptr},
      {"open-writes", "a new open writes defaults once, a restored open no values, nothing converts before a change",
       &checkOpenWrites, &replayWith<restoredOpenFor>},
      {"restore", "a module reopened from its pins writes what one never closed writes", &checkRestore,
       &replayWith<restoreFor>},
      {"missing-pins", "a module opened from an older patch's shorter pin set keeps its conduct", &checkMissingPins,
       &replayWith<conductFor>},
      {"report-modes", "what a module writes does not depend on the host reporting its own writes back",
       &checkReportModes, &replayWith<reportModesFor>},
      {"hostile-texts", "texts of 0 to 100,000 bytes, every byte value, buffer-size lengths, into every text pin",
       &checkHostileTexts, &replayWith<conductFor>},
      {"hostile-numbers", "integers at both limits, NaN, infinities, denormals, -0.0 into every other pin",
       &checkHostileNumbers, &replayWith<conductFor>},
      {"hostile-lists", "list choices texts of 0 to 50,000 characters and 5,000 entries; wiring on every pin",
       &checkHostileLists, &replayWith<conductFor>},
      {"random-events", "random pin changes, wiring, report modes and reopens from the seed", &checkRandomEvents,
       &replayWith<conductFor>},
  };
  return catalogue;
}

void setRunningCheck(const std::string& name) { runningCheck() = name; }

const CheckDefinition* findCheck(const std::string& name) {
  for (const CheckDefinition& check : checkCatalogue()) {
    if (name == check.name) return &check;
  }
  return nullptr;
}

std::vector<std::string> describeScenario(const Scenario& scenario, const std::string& start) {
  std::vector<std::string> lines;
  std::string first = start;
  if (scenario.reportMode != host::ReportMode::Always) {
    first += std::string(", the host reporting the module's own writes ") +
             reportModeNames[static_cast<int>(scenario.reportMode)];
  }
  lines.push_back("0. " + first);
  for (size_t i = 0; i < scenario.events.size(); ++i) {
    lines.push_back(std::to_string(i + 1) + ". " + describeEvent(scenario.events[i]));
  }
  return lines;
}

// ---- Results as text ------------------------------------------------------------------------------

namespace {

std::string escapeField(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescapeField(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  return out;
}

}  // namespace

std::string serializeResult(const CheckResult& result) {
  std::string out = "check\t" + escapeField(result.check) + "\n";
  out += "outcome\t" + std::string(outcomeName(result.outcome)) + "\n";
  out += "details\t" + escapeField(result.details) + "\n";
  for (const auto& line : result.sequence) out += "sequence\t" + escapeField(line) + "\n";
  for (const auto& line : result.notes) out += "note\t" + escapeField(line) + "\n";
  out += "seconds\t" + std::to_string(result.seconds) + "\n";
  out += "end\n";
  return out;
}

std::optional<CheckResult> deserializeResult(const std::string& text) {
  CheckResult result;
  bool ended = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t tab = line.find('\t');
    const std::string key = line.substr(0, tab);
    const std::string value = tab == std::string::npos ? std::string() : unescapeField(line.substr(tab + 1));
    if (key == "check") {
      result.check = value;
    } else if (key == "outcome") {
      for (const Outcome outcome : {Outcome::Passed, Outcome::Failed, Outcome::Crashed, Outcome::Hung}) {
        if (value == outcomeName(outcome)) result.outcome = outcome;
      }
    } else if (key == "details") {
      result.details = value;
    } else if (key == "sequence") {
      result.sequence.push_back(value);
    } else if (key == "note") {
      result.notes.push_back(value);
    } else if (key == "seconds") {
      result.seconds = std::strtod(value.c_str(), nullptr);
    } else if (key == "end") {
      ended = true;
    }
  }
  if (!ended) return std::nullopt;
  return result;
}

}  // namespace zol::semval
