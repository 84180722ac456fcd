#include "progress.h"

#include <cstring>

#include "scenario_serialization.h"

namespace zol::semval {
namespace {

ProgressRecord*& currentRecord() {
  static ProgressRecord own;
  static ProgressRecord* record = &own;
  return record;
}

}  // namespace

ProgressRecord& progressRecord() { return *currentRecord(); }

void useProgressRecord(ProgressRecord* record) { currentRecord() = record; }

void reportStep(const std::string& step) {
  ProgressRecord& record = progressRecord();
  const size_t length = step.size() < sizeof(record.step) - 1 ? step.size() : sizeof(record.step) - 1;
  std::memcpy(record.step, step.data(), length);
  record.step[length] = '\0';
}

void reportPoint(const std::string& point) {
  ProgressRecord& record = progressRecord();
  const size_t length = point.size() < sizeof(record.point) - 1 ? point.size() : sizeof(record.point) - 1;
  std::memcpy(record.point, point.data(), length);
  record.point[length] = '\0';
}

void reportScenario(const Scenario& scenario) {
  ProgressRecord& record = progressRecord();
  // A scenario too long for the record keeps as many events as fit; a crash past them is reported
  // without its sequence.
  size_t events = scenario.events.size();
  std::string bytes = serializeScenario(scenario, events);
  while (bytes.size() > sizeof(record.scenario) && events > 0) {
    events = events * 3 / 4;
    bytes = serializeScenario(scenario, events);
  }
  std::memcpy(record.scenario, bytes.data(), bytes.size());
  record.scenarioSize = static_cast<uint32_t>(bytes.size());
  record.eventIndex = -1;
}

void reportEvent(int32_t index) { progressRecord().eventIndex = index; }

void clearProgress() {
  ProgressRecord& record = progressRecord();
  record.eventIndex = -1;
  record.scenarioSize = 0;
  record.step[0] = '\0';
  record.point[0] = '\0';
}

std::optional<Scenario> recordedScenario(const ProgressRecord& record, bool throughRunningEvent) {
  if (record.scenarioSize == 0 || record.scenarioSize > sizeof(record.scenario)) return std::nullopt;
  auto scenario = deserializeScenario(std::string(record.scenario, record.scenarioSize));
  if (!scenario) return std::nullopt;
  if (throughRunningEvent) {
    size_t keep = record.eventIndex < 0 ? 0 : static_cast<size_t>(record.eventIndex) + 1;
    // Past the events, a scenario with a repeat was running them again: all of them are needed.
    if (keep > scenario->events.size() && scenario->fault.repeat) keep = scenario->events.size();
    if (keep > scenario->events.size()) return std::nullopt;  // the running event was not recorded
    scenario->events.resize(keep);
  }
  return scenario;
}

std::string whereInScenario(const ProgressRecord& record) {
  if (record.scenarioSize == 0) return std::string();
  if (record.eventIndex < 0) return "; at the module's open";
  const auto scenario = recordedScenario(record, false);
  const auto index = static_cast<size_t>(record.eventIndex);
  if (scenario && scenario->fault.repeat && index == scenario->events.size()) {
    return "; while every control was touched again after the faulted run";
  }
  if (scenario && scenario->fault.repeat && index > scenario->events.size()) {
    return "; at event " + std::to_string(index - scenario->events.size()) + " of the repeat without faults";
  }
  return "; at event " + std::to_string(index + 1);
}

}  // namespace zol::semval
