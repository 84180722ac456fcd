// Where a check stands, kept so that whoever outlives a crash can say what the module was doing: on
// Linux the record lives in memory shared with the parent process, on Windows the crash handler of
// the child sends it to the parent.
#pragma once

#include <cstdint>
#include <string>

#include "scenario.h"

namespace zol::semval {

struct ProgressRecord {
  int32_t eventIndex = -1;  // the event running, -1 before the first (the open)
  uint32_t scenarioSize = 0;
  char step[512] = {};
  char point[64] = {};  // the fault checks' injection point running ("3:17"), for --point
  char scenario[1 << 17] = {};
};

// The record of this process; by default a private one.
ProgressRecord& progressRecord();
// Makes the record live elsewhere (memory the parent can read). Call before any check runs.
void useProgressRecord(ProgressRecord* record);

void reportStep(const std::string& step);
void reportPoint(const std::string& point);
void reportScenario(const Scenario& scenario);
void reportEvent(int32_t index);
void clearProgress();

// The scenario recorded, cut after the running event, or nothing when none was recorded.
std::optional<Scenario> recordedScenario(const ProgressRecord& record, bool throughRunningEvent);
// "; at the module's open", "; at event 3", "; at event 2 of the repeat without faults"; empty when no
// scenario was recorded.
std::string whereInScenario(const ProgressRecord& record);

}  // namespace zol::semval
