// The checks semval runs on a module, each a function of the module's path and the run's settings,
// so that it can run in a child process that a crash may take down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"

namespace zol::semval {

// Skipped: the check cannot run on this build (it says why); it does not fail the module.
enum class Outcome { Passed, Failed, Crashed, Hung, Skipped };
const char* outcomeName(Outcome outcome);

struct CheckResult {
  std::string check;
  Outcome outcome = Outcome::Passed;
  std::string details;
  // The shortest event sequence found that shows the failure, one described event a line.
  std::vector<std::string> sequence;
  // Allowed but worth knowing.
  std::vector<std::string> notes;
  double seconds = 0.0;
};

// A line-based text form, for results that cross from a child process to its parent.
std::string serializeResult(const CheckResult& result);
std::optional<CheckResult> deserializeResult(const std::string& text);

struct Settings {
  uint64_t seed = 1;
  int strictness = 3;  // 1 to 5: how many objects, sequences and values
  // The fault checks: only this scenario and injection point ("3:17", "2:GetText#4=null"), to repeat
  // one failure. Empty: every one.
  std::string point;
};

// How many of everything each strictness runs.
struct Counts {
  int libraryLoads;
  int objects;  // of each type
  int randomSequences;
  int randomLength;
  int compareSequences;  // report modes, restores
  int compareLength;
  int olderPatchSequences;  // per shortened pin set
  bool everyModeAndSide;    // hostile values in every passing mode from both sides, not in rotation
  bool longByteRepeats;     // every byte value also as a 1000-byte text
  int faultPoints;          // injection points per scenario of the fault checks, spread evenly; 0: every one
};
Counts countsFor(int strictness);

struct CheckDefinition {
  const char* name;
  const char* summary;
  CheckResult (*run)(const std::string& modulePath, const Settings& settings);
  // The check runs its scenarios through the ScenarioRunner, so that a crash repeats by running the
  // recorded scenario again, and can be shown with fewer events.
  bool runsScenarios;
};

const std::vector<CheckDefinition>& checkCatalogue();
const CheckDefinition* findCheck(const std::string& name);
// Names the check about to run, for the instructions to repeat a failure.
void setRunningCheck(const std::string& name);
const std::string& runningCheck();

// "seed 7 (repeat with: semval PATH --seed 7 --strictness 3 --check NAME [--point POINT])"
std::string repeatInstructions(const std::string& modulePath, const Settings& settings, const std::string& check,
                               const std::string& point = std::string());

// Runs a recorded scenario as the checks run theirs, in a new stand-in host.
void replayScenario(const std::string& modulePath, const Scenario& scenario);

}  // namespace zol::semval
