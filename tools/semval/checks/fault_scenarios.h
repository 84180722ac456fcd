// What the two fault families share: the scenarios along which each fault is put (opens new and
// restored, each side in every passing mode, every parameter, long lists and tables, wiring, a
// reopen), the points spread evenly where a scenario has many, and the verdicts after a faulted run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check_support.h"

namespace zol::semval {

// A scenario of the fault checks, with the words that name it in reports.
struct FaultScenario {
  std::string name;
  Scenario scenario;
};

std::vector<FaultScenario> faultScenarios(const ModuleProfile& profile, uint64_t seed);

// Up to `wanted` of the numbers 0 to count - 1, spread evenly, the first and the last among them;
// all of them when wanted is 0 or not less than count.
std::vector<size_t> spreadEvenly(size_t count, size_t wanted);

// A place to put a fault: the fault, and its name in a report and in --point ("17", "GetText#3=null").
struct FaultPoint {
  Fault fault;
  std::string name;
  std::string description;  // "allocation 17 of 240", "GetText #3 (pin 4) answered null"
};

struct FaultFamily {
  const char* what;  // "allocation failure": the words of the progress steps and the details
  // Every point of a scenario, from its run without faults.
  std::function<std::vector<FaultPoint>(const Trace& faultFree)> pointsOf;
  // A point by its name, as --point gives it.
  std::function<std::optional<FaultPoint>(const std::string& name)> pointNamed;
  // A fault must leave the module as if the event it struck had happened whole or not at all: the
  // events after it write what they write in the runs with and without that event.
  bool keepsNoHalfBuiltState;
  // Why a module whose scenarios give no point tested nothing: "the module made no allocation ...".
  std::string nothingToFail;
};

// Runs the family along every scenario: each chosen point in turn, with the verdicts: the module
// survives, every call returns, its conduct holds, it overwrites no setting, it keeps nothing after
// closing, it is usable again when the author touches every control and the events come again
// without faults, and (where the family says so) it never goes on with a half-built state. The first
// failure of each scenario is reported; the first of all with its scenario.
CheckResult runFaultFamily(CheckRun& run, const FaultFamily& family);

}  // namespace zol::semval
