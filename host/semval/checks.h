// The checks semval runs on a module, each a function of the module's path and the run's settings,
// so that it can run in a child process that a crash may take down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"

namespace zol::semval {

enum class Outcome { Passed, Failed, Crashed, Hung };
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
};
Counts countsFor(int strictness);

struct CheckDefinition {
  const char* name;
  const char* summary;
  CheckResult (*run)(const std::string& modulePath, const Settings& settings);
  // Runs a recorded scenario the way the check runs its scenarios, so that a crash can be repeated
  // with fewer events. Null for checks without scenarios.
  void (*replay)(const std::string& modulePath, const Scenario& scenario, const Settings& settings);
};

const std::vector<CheckDefinition>& checkCatalogue();
const CheckDefinition* findCheck(const std::string& name);
// Names the check about to run, for the instructions to repeat a failure.
void setRunningCheck(const std::string& name);

// Describes a scenario as the numbered lines of a report.
std::vector<std::string> describeScenario(const Scenario& scenario, const std::string& start);

}  // namespace zol::semval
