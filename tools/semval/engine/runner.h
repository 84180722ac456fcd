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
#include "module_profile.h"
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

// One request that changed what the host holds, as the host records it; semval only judges it.
using Write = host::PinWrite;

// Whether two writes put the same on the same pin, whichever host and module made them: a float
// by its bits, so that a NaN is the same as itself.
bool sameWrite(const Write& a, const Write& b);
bool sameWrites(const std::vector<Write>& a, const std::vector<Write>& b);
bool sameWrites(const std::vector<std::vector<Write>>& a, const std::vector<std::vector<Write>>& b);
// A write as semval's reports show it, in the host's shape with floats by their bits where those tell
// more and long texts cut short: "2=7", "1=NaN (bits 0x7fc00000)", "1:choices=\"a,b\"".
std::string summarizeWrite(const Write& write);
std::string summarizeWrites(const std::vector<Write>& writes, size_t limit = 6);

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

// Runs a recorded scenario as the checks run theirs, in a new stand-in host, on the module at
// modulePath loaded and profiled anew; nothing when it cannot be loaded.
void replayScenario(const std::string& modulePath, const Scenario& scenario);

// The rules of violations that are the module crashing or hanging under emulation
// (host::ModuleFault): the check counts as crashed or hung, as when a native module takes its
// process down or never returns.
inline constexpr const char* moduleCrashRule = "module crashed";
inline constexpr const char* moduleHangRule = "module hung";

// Nesting depth at which the stand-in host stops delivering reports: a module that keeps writing
// while its own reports arrive is in a loop long before this.
inline constexpr int reportNestingLimit = 4;

}  // namespace zol::semval
