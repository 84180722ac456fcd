#include "check_support.h"

#include <algorithm>

#include "progress.h"
#include "protocol.h"
#include "shrink.h"

namespace zol::semval {
namespace {

// Loads the module and opens one new object of it to learn its pins; on failure says why in result.
std::optional<ModuleUnderTest> loadModule(const std::string& path, CheckResult& result) {
  std::string error;
  ModuleUnderTest module;
  module.library = loadForChecks(path, error);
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

}  // namespace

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

CheckRun::CheckRun(const std::string& modulePath, const Settings& runSettings, Loading loading)
    : path(modulePath), settings(runSettings), counts(countsFor(runSettings.strictness)) {
  if (loading == Loading::LibraryOnly) {
    std::string error;
    if (auto library = loadForChecks(path, error)) {
      module_ = ModuleUnderTest{std::move(library), {}};
    } else {
      fail(error);
    }
    return;
  }
  module_ = loadModule(path, result);
  if (module_) runner_ = std::make_unique<ScenarioRunner>(*module_->library, module_->profile);
}

bool CheckRun::keeps(const Rule& rule, const std::vector<Scenario>& scenarios) {
  for (const Scenario& scenario : scenarios) {
    if (const auto finding = rule(scenario)) {
      report(rule, scenario, *finding);
      return false;
    }
  }
  return true;
}

void CheckRun::report(const Rule& rule, Scenario scenario, const Finding& first, bool shorten,
                      const std::string& point) {
  Finding finding = first;
  if (shorten) {
    const auto stillFails = [&](const std::vector<Event>& events) {
      const auto found = rule(withEvents(scenario, events));
      return found && found->rule == first.rule;
    };
    scenario.events = shrinkEvents(scenario.events, stillFails);
    if (const auto again = rule(scenario)) finding = *again;
  }
  // The first failure is shown with its scenario; later ones, where a check goes on, as notes.
  const bool firstFailure = passed();
  fail(finding.detail + "; " + repeatInstructions(path, settings, runningCheck(), point));
  // An emulated module that faults or loops is as crashed or hung as a native one that takes its
  // process down.
  if (firstFailure && finding.rule == moduleCrashRule) result.outcome = Outcome::Crashed;
  if (firstFailure && finding.rule == moduleHangRule) result.outcome = Outcome::Hung;
  if (firstFailure) result.sequence = describeScenario(scenario);
}

CheckResult CheckRun::skip(const std::string& reason) {
  result.outcome = Outcome::Skipped;
  result.details = reason;
  return result;
}

bool CheckRun::onlyForConverters() {
  if (profile().converter()) return true;
  skip("a rule of the ZOL converters only, and this is " + profile().kind.reason);
  return false;
}

bool CheckRun::hasPins() {
  if (!profile().pins.empty()) return true;
  skip("the module declares no pins to drive");
  return false;
}

CheckResult CheckRun::finish(const std::string& passedDetails) {
  if (passed()) result.details = passedDetails;
  return result;
}

// ---- Comparing outcomes ---------------------------------------------------------------------------

std::optional<Finding> conductOf(const Trace& trace) {
  if (!trace.violation) return std::nullopt;
  const Violation& violation = *trace.violation;
  std::string when =
      violation.eventIndex < 0 ? "at the first open" : "during event " + std::to_string(violation.eventIndex + 1);
  if (violation.duringRepeat) {
    when = violation.eventIndex < 0 ? "while every control was touched again after the fault"
                                    : when + " of the repeat without faults";
  }
  return Finding{violation.rule, violation.rule + " " + when + ": " + violation.detail};
}

Rule conductRule(CheckRun& run) {
  return [&run](const Scenario& scenario) -> std::optional<Finding> {
    const Trace trace = run.runner().run(scenario);
    for (const std::string& text : trace.notes) run.note(text);
    return conductOf(trace);
  };
}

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

std::optional<std::string> pinDifference(const std::vector<host::SavedPin>& a, const std::vector<host::SavedPin>& b,
                                         const char* nameA, const char* nameB) {
  if (a.size() != b.size()) {
    return std::string("the host holds ") + std::to_string(a.size()) + " pins " + nameA + " but " +
           std::to_string(b.size()) + " " + nameB;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (!sameValue(a[i], b[i])) {
      return "pin " + std::to_string(i) + " ends as " + savedValueText(a[i]) + " " + nameA + " but as " +
             savedValueText(b[i]) + " " + nameB;
    }
  }
  return std::nullopt;
}

bool sameValue(const host::SavedPin& a, const host::SavedPin& b) {
  return a.dataType == code(PinDataType::Text) ? a.text == b.text : a.bits == b.bits;
}

std::string savedValueText(const host::SavedPin& pin) {
  // Built by appending: GCC 12 at -O3 falsely warns (-Wrestrict) about a literal put before a
  // temporary string.
  if (pin.dataType == code(PinDataType::Text)) return std::string("\"").append(pin.text, 0, 60).append("\"");
  if (pin.dataType == code(PinDataType::Float)) return describeFloatBits(pin.bits);
  return std::to_string(static_cast<int32_t>(pin.bits));
}

// ---- Making scenarios -----------------------------------------------------------------------------

Event passingMode(int32_t mode) { return Event{EventKind::SetInt, 0, mode, 0, {}}; }

Event report(int32_t pin) { return Event{EventKind::Report, pin, 0, 0, {}}; }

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

std::vector<std::string> pinLegend(const ModuleProfile& profile) {
  std::vector<std::string> legend;
  for (size_t i = 0; i < profile.pins.size(); ++i) legend.push_back(describePin(profile, static_cast<int32_t>(i)));
  return legend;
}

}  // namespace zol::semval
