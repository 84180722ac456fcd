// What every check shares: the module loaded with its profile, a verdict built from failures and
// notes, and one way to run scenarios against a rule: the first scenario that breaks the rule is
// shortened to the events that still break it, shown, and given the command that repeats it. A check
// then reads as its rule and its scenarios.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "checks.h"
#include "event_generator.h"
#include "hostile_values.h"
#include "module_profile.h"
#include "runner.h"
#include "scenario.h"
#include "scenario_description.h"
#include "zol/host/library.h"

namespace zol::semval {

// A broken rule: its name (the same for every scenario that breaks it the same way) and what happened.
struct Finding {
  std::string rule;
  std::string detail;
};

// What a scenario must show: nothing when it does, the finding when it does not.
using Rule = std::function<std::optional<Finding>(const Scenario&)>;

struct ModuleUnderTest {
  std::unique_ptr<host::Library> library;
  ModuleProfile profile;
};

void fail(CheckResult& result, const std::string& details);
// Keeps a note once.
void note(CheckResult& result, const std::string& text);

// One check on one module.
class CheckRun {
public:
  // What the check needs loaded: the library alone (the checks of its exports and records), or the
  // library with the profile of one new object, on which scenarios run.
  enum class Loading { LibraryOnly, WithProfile };

  CheckRun(const std::string& path, const Settings& settings, Loading loading = Loading::WithProfile);
  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;

  // False when the module could not be loaded; the result says why.
  bool loaded() const { return module_.has_value(); }
  const host::Library& library() const { return *module_->library; }
  // WithProfile only.
  const ModuleProfile& profile() const { return module_->profile; }
  const ModuleUnderTest& module() const { return *module_; }
  const ScenarioRunner& runner() const { return *runner_; }

  void fail(const std::string& details) { semval::fail(result, details); }
  void note(const std::string& text) { semval::note(result, text); }
  bool passed() const { return result.outcome == Outcome::Passed; }

  // The check tested nothing on this module (it says why): it ends skipped, never passed.
  CheckResult skip(const std::string& reason);
  // For a check that holds only for the ZOL converters: true for a converter; for any other module
  // false, with the result skipped and the reason given.
  bool onlyForConverters();
  // For a check that drives the module's pins: true when it declares any; else false, the result skipped.
  bool hasPins();

  // Runs each scenario against the rule until one breaks it, which is then reported. True when every
  // scenario kept the rule.
  bool keeps(const Rule& rule, const std::vector<Scenario>& scenarios);
  // Reports a scenario that broke the rule: shortened to the fewest events that still break it the
  // same way, unless the finding belongs to exactly this scenario (a fault at a counted point).
  void report(const Rule& rule, Scenario scenario, const Finding& finding, bool shorten = true,
              const std::string& point = std::string());

  // The result, with these details when every scenario passed.
  CheckResult finish(const std::string& passedDetails);

  const std::string path;
  const Settings settings;
  const Counts counts;
  CheckResult result;

private:
  std::optional<ModuleUnderTest> module_;
  std::unique_ptr<ScenarioRunner> runner_;
};

// ---- Comparing outcomes ---------------------------------------------------------------------------

// A broken rule of conduct in a run, as a finding.
std::optional<Finding> conductOf(const Trace& trace);
// Every scenario keeps the rules of conduct; notes what is allowed but worth knowing.
Rule conductRule(CheckRun& run);

std::vector<Write> valueWrites(const std::vector<Write>& writes);
std::vector<Write> choicesWrites(const std::vector<Write>& writes);
// Whether two pins hold the same: the text of text pins, the value of every other pin.
bool sameValue(const host::SavedPin& a, const host::SavedPin& b);
// "\"a text\"", "2.5", "7"
std::string savedValueText(const host::SavedPin& pin);
// How two sets of pins differ, in words; nothing when they hold the same values and texts.
std::optional<std::string> pinDifference(const std::vector<host::SavedPin>& a, const std::vector<host::SavedPin>& b,
                                         const char* nameA, const char* nameB);

// ---- Making scenarios -----------------------------------------------------------------------------

// A converter's passing mode.
Event passingMode(int32_t mode);
Event report(int32_t pin);
// Random value events, with or without wiring, without report modes or reopens.
std::vector<Event> randomValueEvents(EventGenerator& generator, size_t length, bool connections);
// One line for each pin: "pin 2 \"Int\" (Int output)".
std::vector<std::string> pinLegend(const ModuleProfile& profile);

}  // namespace zol::semval
