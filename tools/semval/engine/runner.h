// Runs a scenario on a fresh stand-in host and watches the module's conduct on every request:
// only pins it declared, the right request for each pin's type, the value in the right argument, no
// null texts, no records the host never gave out, no pins declared outside a new open, no report
// loops. Records what the module wrote after each event, for checks that compare runs. Makes the
// scenario's fault happen (one allocation of the modules, or one answer of the host) and records
// where it struck, what the modules allocated and kept, and what the module wrote when, the fault
// gone, the author touched every control again and the events came again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "allocation_watch.h"
#include "scenario.h"
#include "zol/host/host.h"

namespace zol::semval {

struct Violation {
  // The event during which the fault showed; -1 for the first open.
  int32_t eventIndex = -1;
  std::string rule;
  std::string detail;
  bool duringRepeat = false;  // in the repeat of the events without faults
};

// One request that changed what the host holds.
struct Write {
  using Kind = host::PinWrite::Kind;
  Kind kind = Kind::Value;
  int32_t pin = 0;
  std::string value;  // the integer or float as text, the text, the choices text
  bool operator==(const Write&) const = default;
};

std::string describeWrite(const Write& write);
std::string describeWrites(const std::vector<Write>& writes, size_t limit = 6);

// A request that a failing host could have answered, as the module made it.
struct FailableRequest {
  int32_t opcode = 0;
  int32_t pin = 0;
  bool asksLength = false;  // GetChoices without a buffer
};

struct Trace {
  std::optional<Violation> violation;
  std::vector<std::vector<Write>> writes;  // [0] the first open, [i + 1] event i
  std::vector<std::string> notes;          // what is allowed but worth knowing, each once
  std::vector<host::SavedPin> finalPins;   // the host's pins after the last event
  int32_t deepestDispatch = 0;

  // What the scenario's fault did and what the run cost the modules.
  bool objectRefused = false;             // makeModule gave no object, which ended the run
  std::optional<int32_t> faultEvent;      // the event during which the fault struck, -1 the first open
  std::vector<FailableRequest> requests;  // in order, before the repeat
  bool allocationsWatched = false;        // this program sees the modules' allocations
  AllocationTally allocations;            // everything the modules allocated; what is left after closing
  // The repeat without faults: [0] every control touched again (what the module wrote then came from
  // what it kept before, so it is not compared), [i + 1] event i.
  std::vector<std::vector<Write>> repeatWrites;
};

class ScenarioRunner {
public:
  ScenarioRunner(const host::Library& library, const ModuleProfile& profile) : library_(library), profile_(profile) {}

  // Runs the scenario as it says: its start, report mode and fault, and the repeat of its events.
  // Records it as the scenario running, so that a crash repeats by running it again.
  Trace run(const Scenario& scenario) const;

private:
  void runOnce(const Scenario& scenario, Trace& trace, const std::vector<host::SavedPin>* faultFreePins) const;

  const host::Library& library_;
  const ModuleProfile& profile_;
};

// The rules of violations that are the module crashing or hanging under emulation
// (host::ModuleFault): the check counts as crashed or hung, as when a native module takes its
// process down or never returns.
inline constexpr const char* moduleCrashRule = "module crashed";
inline constexpr const char* moduleHangRule = "module hung";

// Nesting depth at which the stand-in host stops delivering reports: a module that keeps writing
// while its own reports arrive is in a loop long before this.
inline constexpr int reportNestingLimit = 4;

}  // namespace zol::semval
