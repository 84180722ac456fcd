// Runs a scenario on a fresh stand-in host and watches the module's conduct on every request:
// only pins it declared, the right request for each pin's type, the value in the right argument, no
// null texts, no records the host never gave out, no pins declared outside a new open, no report
// loops. Records what the module wrote after each event, for checks that compare runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host.h"
#include "scenario.h"

namespace zol::semval {

struct Violation {
  // The event during which the fault showed; -1 for the first open.
  int32_t eventIndex = -1;
  std::string rule;
  std::string detail;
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

struct RunOptions {
  // Open the first module restored from these pins instead of new.
  std::optional<std::vector<host::SavedPin>> restoreFrom;
  // Keep running after a violation (the first one is kept).
  bool continueAfterViolation = false;
};

struct Trace {
  std::optional<Violation> violation;
  std::vector<std::vector<Write>> writes;  // [0] the first open, [i + 1] event i
  std::vector<std::string> notes;          // what is allowed but worth knowing, each once
  std::vector<host::SavedPin> finalPins;   // the host's pins after the last event
  int32_t deepestDispatch = 0;
};

class ScenarioRunner {
public:
  ScenarioRunner(const host::Library& library, const ModuleProfile& profile) : library_(library), profile_(profile) {}

  Trace run(const Scenario& scenario, const RunOptions& options = {}) const;

private:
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
