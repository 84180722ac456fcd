// What a check is to the engine that runs it: a named function of the module's path and the run's
// settings that gives a result, the text form in which a result crosses from a child process to its
// parent, and the name of the check running, for the instructions that repeat a failure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

struct CheckDefinition {
  const char* name;
  const char* summary;
  CheckResult (*run)(const std::string& modulePath, const Settings& settings);
  // The check runs its scenarios through the ScenarioRunner, so that a crash repeats by running the
  // recorded scenario again, and can be shown with fewer events.
  bool runsScenarios;
  // The check holds only for the ZOL converters and is skipped on any other module.
  bool convertersOnly = false;
};

// Names the check about to run, for the instructions to repeat a failure.
void setRunningCheck(const std::string& name);
const std::string& runningCheck();

// "semval PATH --seed 7 --strictness 3 --check NAME [--point POINT]": the one command that repeats a
// check's run. A path is input from outside: every word that the shell could read otherwise (spaces,
// quotes, $, ;, a leading ~...) is quoted, for a POSIX shell (on Windows, for its command line), so
// that the command pasted into a terminal runs semval on that very file and does nothing else.
std::string repeatCommand(const std::string& modulePath, const Settings& settings, const std::string& check,
                          const std::string& point = std::string());

// A word as the shell must be given it to pass it unchanged.
std::string shellWord(const std::string& word);

// "seed 7 (repeat with: semval PATH --seed 7 --strictness 3 --check NAME [--point POINT])"
std::string repeatInstructions(const std::string& modulePath, const Settings& settings, const std::string& check,
                               const std::string& point = std::string());

}  // namespace zol::semval
