// Conduct towards the host: opcodes without a meaning for modules, writes that do not depend on
// how the host reports them back, and long random event sequences under the rules of conduct.
#include <climits>

#include "check_families.h"
#include "check_support.h"
#include "protocol.h"
#include "zol/host/host.h"

namespace zol::semval {
namespace {

const char* const reportModeNames[] = {"always", "only when changed", "never"};

// Opcodes without a meaning and pins that do not exist write nothing.
Rule inertRule(const ScenarioRunner& runner) {
  return [&runner](const Scenario& scenario) -> std::optional<Finding> {
    const Trace trace = runner.run(scenario);
    if (auto finding = conductOf(trace)) return finding;
    for (size_t event = 1; event < trace.writes.size(); ++event) {
      if (!trace.writes[event].empty()) {
        return Finding{"inert opcode writes",
                       describeEvent(scenario.events[event - 1]) + " wrote " + summarizeWrites(trace.writes[event])};
      }
    }
    return std::nullopt;
  };
}

// The same events write the same whether the host reports a module's own writes always, only on
// change or never. A list converter rebuilds its lists at open and on wiring without the guard, so
// the reports of those writes rightly run its pin-change step: differences that start there are
// noted, not failed.
Rule reportModeRule(CheckRun& run) {
  return [&run](const Scenario& scenario) -> std::optional<Finding> {
    std::vector<Trace> traces;
    for (const auto mode : {host::ReportMode::Always, host::ReportMode::OnChange, host::ReportMode::Never}) {
      Scenario variant = scenario;
      variant.reportMode = mode;
      traces.push_back(run.runner().run(variant));
      if (auto finding = conductOf(traces.back())) return finding;
    }
    for (size_t mode = 1; mode < traces.size(); ++mode) {
      for (size_t event = 0; event < traces[0].writes.size(); ++event) {
        const auto expected = valueWrites(traces[0].writes[event]);
        const auto actual = valueWrites(traces[mode].writes[event]);
        if (sameWrites(expected, actual)) continue;
        const std::string when = event == 0 ? "at open" : "after event " + std::to_string(event);
        const std::string what = "writes depend on whether the host reports them back: " + when +
                                 ", with reports always the module wrote " + summarizeWrites(expected) +
                                 ", with reports " + reportModeNames[mode] + " " + summarizeWrites(actual);
        const EventKind kind = event == 0 ? EventKind::Reopen : scenario.events[event - 1].kind;
        const bool rebuilds = kind == EventKind::Reopen || kind == EventKind::ConnectList ||
                              kind == EventKind::Disconnect || kind == EventKind::ReopenTruncated;
        if (!run.profile().hasListDataPin || !rebuilds) return Finding{"writes depend on reports", what};
        // From here on the runs rightly differ, so this scenario has nothing more to show.
        run.note("a list converter rebuilding its lists: " + what);
        return std::nullopt;
      }
      const std::string always = "with reports always";
      const std::string other = std::string("with reports ") + reportModeNames[mode];
      if (auto difference = pinDifference(traces[0].finalPins, traces[mode].finalPins, always.c_str(), other.c_str())) {
        return Finding{"writes depend on reports",
                       "writes depend on whether the host reports them back: " + *difference};
      }
    }
    return std::nullopt;
  };
}

}  // namespace

CheckResult checkInertOpcodes(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded()) return run.result;
  // Opcodes without a meaning for modules, and pin changes for pins that do not exist, right
  // after open (nothing has changed yet, so there is nothing to convert).
  const auto pins = static_cast<int32_t>(run.profile().pins.size());
  Scenario scenario;
  for (const int32_t opcode : {2, 3, 4, 5, 6, 8, 9, 10, 13, 14, 15, 64, 255, -1, INT_MAX, INT_MIN}) {
    scenario.events.push_back(Event{EventKind::RawDispatch, 0, opcode, 0, {}});
    scenario.events.push_back(Event{EventKind::RawDispatch, 1, opcode, 7, {}});
  }
  for (const int32_t pin : {-1, pins, pins + 1, 1000, INT_MAX, INT_MIN}) {
    scenario.events.push_back(Event{EventKind::RawDispatch, pin, 7, 0, {}});
  }
  if (run.keeps(inertRule(run.runner()), {scenario})) {
    // The answers: every one of these is 0.
    host::Host host;
    host::GuiModule& opened = host.add(run.library());
    for (const Event& event : scenario.events) {
      const intptr_t answer = opened.dispatch(event.number, event.pin, static_cast<int32_t>(event.bits));
      if (answer != 0) {
        run.fail("dispatcher opcode " + std::to_string(event.number) + " answered " + std::to_string(answer) +
                 " instead of 0");
        break;
      }
    }
  }
  return run.finish("16 unused opcodes and 6 unknown pins: answer 0, write nothing");
}

CheckResult checkReportModes(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded() || !run.hasPins()) return run.result;
  EventGenerator generator(run.profile(), mixSeed(settings.seed, "report-modes"));
  std::vector<Scenario> scenarios;
  for (int i = 0; i < run.counts.compareSequences; ++i) {
    scenarios.push_back(
        withEvents({}, generator.sequence(static_cast<size_t>(run.counts.compareLength), {.reopen = true})));
  }
  if (!run.keeps(reportModeRule(run), scenarios)) return run.result;
  return run.finish(std::to_string(scenarios.size()) +
                    " sequences write the same with reports always, only on change and never");
}

CheckResult checkRandomEvents(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded() || !run.hasPins()) return run.result;
  EventGenerator generator(run.profile(), mixSeed(settings.seed, "random-events"));
  const Rule rule = conductRule(run);
  size_t events = 0;
  for (int i = 0; i < run.counts.randomSequences; ++i) {
    const Scenario scenario = withEvents(
        {}, generator.sequence(static_cast<size_t>(run.counts.randomLength), {.reportModes = true, .reopen = true}));
    events += scenario.events.size();
    if (!run.keeps(rule, {scenario})) return run.result;
  }
  return run.finish(std::to_string(run.counts.randomSequences) + " random sequences, " + std::to_string(events) +
                    " events, conduct kept throughout");
}

}  // namespace zol::semval
