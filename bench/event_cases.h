// The events that the benchmarks and the instruction counts measure: for each deliverable, one pin
// change in its busiest realistic setting ("L<->R w/FB", default parameters, the lists and tables of
// the sizes under study), from either side; the translation converters' table changes; and the
// baseline module's events of each value type.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memory_host.h"
#include "zol/host/library.h"

namespace zol::bench {

inline constexpr int32_t bothWithFeedback = 5;  // "L<->R w/FB"

struct EventCase {
  std::string name;     // "zol_gl2gt/list_20/left": module, setting, changed pin ("left", "right" or its name)
  std::string module;   // file name without ".sem"
  std::string setting;  // "list_20", "pairs_1000", "defaults", ...
  int32_t changedPin = 1;
  HeldValue value;  // put on the changed pin before every event
  // A value event is measured against the baseline event of its type; a parameter change that
  // rebuilds a table has no counterpart in the baseline and is shown on its own.
  bool hasBaseline = true;
  // Events per instruction count (and twice as many): fewer for the events that take milliseconds.
  int32_t countedEvents = 1000;
  // Non-empty: the module opens as restored from these pins. Otherwise it opens new, takes passing
  // mode "L<->R w/FB" and then prepare.
  std::vector<MemoryPin> restoredPins;
  std::function<void(MemoryModule&)> prepare;
};

// Every deliverable's events, grouped by module.
std::vector<EventCase> deliverableCases();

// The baseline's event for a value of the given kind ("baseline/int", "baseline/float", "baseline/text").
EventCase baselineCase(HeldValue::Kind kind);
// The baseline that an event is measured against: the one for the type of the changed pin; "-" for
// an event without one.
std::string baselineNameFor(const EventCase& eventCase);

// Every baseline case followed by every deliverable case.
std::vector<EventCase> allCases();

// The folder of the running program, where the build puts the .sem files too.
std::string programDirectory();

// Where the modules are loaded from: ZOL_MODULE_DIRECTORY if it is set (e.g. the 32-bit Windows
// modules, which then run under emulation), else programDirectory().
std::string moduleDirectory();
// Where the same modules built for 32-bit Windows are, to measure each event under emulation next to
// the one from moduleDirectory(): ZOL_EMULATED_MODULE_DIRECTORY, or empty when it is not set.
std::string emulatedModuleDirectory();

// A module loaded, opened and prepared for one case, with one event already handled so that what
// follows is the steady state.
class PreparedEvent {
public:
  explicit PreparedEvent(const EventCase& eventCase, const std::string& directory = moduleDirectory());

  // One event: the user's value lands on the changed pin and the module hears of it.
  void run() { module_->setValue(changedPin_, value_); }

  MemoryModule& module() { return *module_; }
  int32_t changedPin() const { return changedPin_; }

private:
  std::unique_ptr<MemoryModule> module_;
  int32_t changedPin_;
  HeldValue value_;
};

// The library of a module in directory, loaded on first use and kept.
const host::Library& moduleLibrary(const std::string& module, const std::string& directory = moduleDirectory());

}  // namespace zol::bench
