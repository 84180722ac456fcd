// Opens and restores: what a new and a restored open write, a module reopened from its pins against
// one never closed, and modules opened from the shorter pin sets of older patches.
#include "check_families.h"
#include "check_support.h"
#include "protocol.h"

namespace zol::semval {
namespace {

// The first Reopen event, or -1.
int32_t reopenIndex(const Scenario& scenario) {
  for (size_t i = 0; i < scenario.events.size(); ++i) {
    if (scenario.events[i].kind == EventKind::Reopen) return static_cast<int32_t>(i);
  }
  return -1;
}

// Whether the event changes a pin that the module acts on (a converter's side, another module's input).
bool changesDrivenPin(const ModuleProfile& profile, const Event& event) {
  const bool value = event.kind == EventKind::SetInt || event.kind == EventKind::SetFloat ||
                     event.kind == EventKind::SetText || event.kind == EventKind::Report;
  return value && profile.drives(event.pin);
}

// A module reopened from its pins, then sent a change of a pin it acts on and more events, must write
// what the module that was never closed writes for the same events.
Rule restoreRule(const ScenarioRunner& runner, const ModuleProfile& profile) {
  return [&runner, &profile](const Scenario& scenario) -> std::optional<Finding> {
    const int32_t reopen = reopenIndex(scenario);
    const auto at = static_cast<size_t>(reopen);
    // Without such a change right after the reopen, the never-closed module may rightly re-send its
    // last result when a setting changes, and the reopened one may not.
    if (reopen < 0 || at + 1 >= scenario.events.size() || !changesDrivenPin(profile, scenario.events[at + 1])) {
      return std::nullopt;
    }
    Scenario kept = scenario;
    kept.events.erase(kept.events.begin() + reopen);
    const Trace reopened = runner.run(scenario);
    if (auto finding = conductOf(reopened)) return finding;
    const Trace continued = runner.run(kept);
    if (auto finding = conductOf(continued)) return finding;
    for (size_t event = at + 1; event < scenario.events.size(); ++event) {
      const auto expected = valueWrites(continued.writes[event]);  // event `event` of scenario is event - 1 of kept
      const auto actual = valueWrites(reopened.writes[event + 1]);
      if (!sameWrites(expected, actual)) {
        return Finding{"reopened module differs", "after event " + std::to_string(event + 1) +
                                                      " the module reopened at event " + std::to_string(reopen + 1) +
                                                      " wrote " + summarizeWrites(actual) +
                                                      ", the one never closed wrote " + summarizeWrites(expected)};
      }
    }
    if (auto difference = pinDifference(reopened.finalPins, continued.finalPins, "after the reopen", "without it")) {
      return Finding{"reopened module differs", *difference};
    }
    return std::nullopt;
  };
}

// A module reopened from its pins at the last event writes no pin values, and sets the same choices
// texts that a new module sets.
Rule restoredOpenRule(CheckRun& run, const std::vector<Write>& newChoices) {
  return [&run, newChoices](const Scenario& scenario) -> std::optional<Finding> {
    if (scenario.events.empty() || scenario.events.back().kind != EventKind::Reopen) return std::nullopt;
    const Trace trace = run.runner().run(scenario);
    if (auto finding = conductOf(trace)) return finding;
    const std::vector<Write>& writes = trace.writes.back();
    const auto values = valueWrites(writes);
    if (run.profile().hasListDataPin) {
      if (!values.empty()) {
        run.note("a restored open writes " + summarizeWrites(values) + " (a list converter rebuilding its lists)");
      }
      return std::nullopt;
    }
    if (!values.empty()) {
      return Finding{"restored open writes values",
                     "the restored open writes " + summarizeWrites(values) + ": the host already holds every value"};
    }
    if (!sameWrites(choicesWrites(writes), newChoices)) {
      return Finding{"choices differ between opens", "the restored open sets " +
                                                         summarizeWrites(choicesWrites(writes)) + ", a new open " +
                                                         summarizeWrites(newChoices)};
    }
    return std::nullopt;
  };
}

// Right after an open nothing has changed, so a converter's parameter changes convert nothing. Any
// other module may act on a setting at once (a gain that changes the output); it keeps its conduct.
Rule quietAfterOpenRule(CheckRun& run) {
  return [&run](const Scenario& scenario) -> std::optional<Finding> {
    const Trace trace = run.runner().run(scenario);
    if (auto finding = conductOf(trace)) return finding;
    if (!run.profile().converter()) return std::nullopt;
    const bool restored = scenario.start.kind == Start::Kind::Restored;
    for (size_t event = 1; event < trace.writes.size(); ++event) {
      for (const Write& write : trace.writes[event]) {
        const bool dataValue = run.profile().drives(write.pin) && write.kind != Write::Kind::Choices;
        const std::string what = "right after a " + std::string(restored ? "restored" : "new") + " open, " +
                                 describeEvent(scenario.events[event - 1]) + " wrote " + summarizeWrite(write);
        if (dataValue) return Finding{"writes right after open", what + ": nothing has changed to convert"};
        if (!run.profile().hasListDataPin) return Finding{"writes right after open", what};
        run.note(what + " (a list converter)");
      }
    }
    return std::nullopt;
  };
}

}  // namespace

CheckResult checkOpenWrites(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded()) return run.result;
  const ModuleProfile& profile = run.profile();
  run.result.notes = pinLegend(profile);

  // A new open: each pin gets its default once.
  const Trace fresh = run.runner().run(Scenario{});
  if (auto finding = conductOf(fresh)) {
    run.fail(finding->detail);
    return run.result;
  }
  const std::vector<Write>& opening = fresh.writes[0];
  std::vector<int> written(profile.pins.size(), 0);
  for (const Write& write : valueWrites(opening)) {
    if (write.pin >= 0 && static_cast<size_t>(write.pin) < written.size()) ++written[static_cast<size_t>(write.pin)];
  }
  for (size_t pin = 0; pin < written.size(); ++pin) {
    // A converter writes each default once; another module may settle a pin in steps.
    if (written[pin] > 1 && !profile.hasListDataPin) {
      const std::string what =
          "a new open writes pin " + std::to_string(pin) + " " + std::to_string(written[pin]) + " times";
      if (profile.converter()) {
        run.fail(what);
      } else {
        run.note(what);
      }
    }
    if (written[pin] == 0) run.note("a new open writes no default to pin " + std::to_string(pin));
  }
  if (profile.hasListDataPin) run.note("a new open writes " + summarizeWrites(opening, 20));

  // A restored open, from defaults and from the pins that random events left.
  std::vector<Scenario> reopened = {Scenario{}};
  reopened.back().events = {Event{EventKind::Reopen, 0, 0, 0, {}}};
  EventGenerator generator(profile, mixSeed(settings.seed, "open-writes"));
  for (int i = 0; i < run.counts.compareSequences; ++i) {
    Scenario scenario;
    scenario.events = randomValueEvents(generator, static_cast<size_t>(run.counts.compareLength), true);
    scenario.events.push_back(Event{EventKind::Reopen, 0, 0, 0, {}});
    reopened.push_back(std::move(scenario));
  }
  if (!run.keeps(restoredOpenRule(run, choicesWrites(opening)), reopened)) return run.result;

  // A converter's parameter changes and passing modes right after a new and a restored open; any
  // other module's settings and then the pins it acts on, each reported changed.
  Scenario quiet;
  if (profile.converter()) {
    for (size_t pin = 0; pin < profile.pins.size(); ++pin) {
      if (!profile.drives(static_cast<int32_t>(pin))) quiet.events.push_back(report(static_cast<int32_t>(pin)));
    }
    for (int32_t mode = 0; mode < 6; ++mode) quiet.events.push_back(passingMode(mode));
    quiet.events.push_back(passingMode(0));
  } else {
    for (const int32_t pin : profile.touchOrder()) quiet.events.push_back(report(pin));
  }
  Scenario quietRestored = quiet;
  quietRestored.start.kind = Start::Kind::Restored;
  if (!run.keeps(quietAfterOpenRule(run), {quiet, quietRestored})) return run.result;
  const std::string restoredWrites =
      "; restored opens write " + std::string(profile.hasListDataPin ? "only what list rebuilding needs" : "no values");
  if (!profile.converter()) {
    return run.finish("new open writes only its own pins" + restoredWrites +
                      "; every pin reported changed right after open, conduct kept");
  }
  return run.finish("new open writes each default once" + restoredWrites +
                    "; parameter changes right after open convert nothing");
}

CheckResult checkRestore(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded()) return run.result;
  const ModuleProfile& profile = run.profile();
  if (!run.hasPins()) return run.result;
  if (profile.drivenPins.empty()) return run.skip("the module has no input or setting whose change it acts on");
  EventGenerator generator(profile, mixSeed(settings.seed, "restore"));
  // A list parameter out of its choices may make a module fall back on what it last decided, which a
  // reopened module cannot know; hostile values have checks of their own.
  generator.pickableValuesOnly();
  const auto half = static_cast<size_t>(run.counts.compareLength / 2);
  const auto& driven = profile.drivenPins;
  std::vector<Scenario> scenarios;
  for (int i = 0; i < run.counts.compareSequences; ++i) {
    // Wiring is left out: a value that arrives with a new wire is not reported as a change, so the
    // module that stayed open rightly keeps its old copy where the reopened one reads the new value.
    Scenario scenario;
    scenario.events = randomValueEvents(generator, half, false);
    scenario.events.push_back(Event{EventKind::Reopen, 0, 0, 0, {}});
    const uint32_t choice = generator.random().below(static_cast<uint32_t>(driven.size()));
    scenario.events.push_back(generator.valueFor(driven[choice]));
    const auto tail = randomValueEvents(generator, half, false);
    scenario.events.insert(scenario.events.end(), tail.begin(), tail.end());
    scenarios.push_back(std::move(scenario));
  }
  const Rule rule = restoreRule(run.runner(), profile);
  if (profile.hasListDataPin) {
    // List converters keep what their lists were built from, which a reopen reads afresh.
    for (const Scenario& scenario : scenarios) {
      if (auto finding = rule(scenario)) {
        if (finding->rule != "reopened module differs") {
          run.report(rule, scenario, *finding);
          return run.result;
        }
        run.note("a list converter: " + finding->detail);
        break;
      }
    }
  } else if (!run.keeps(rule, scenarios)) {
    return run.result;
  }
  return run.finish(std::to_string(scenarios.size()) + " modules reopened mid-sequence " +
                    (profile.hasListDataPin ? "kept their conduct" : "wrote what the never-closed ones wrote"));
}

CheckResult checkMissingPins(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded()) return run.result;
  const ModuleProfile& profile = run.profile();
  EventGenerator generator(profile, mixSeed(settings.seed, "missing-pins"));
  const size_t declared = profile.pins.size();
  const auto length = static_cast<size_t>(run.counts.compareLength);
  // Pins 0 to 2 exist in every version of a converter; later ones may be missing from older patches.
  // Any other module may have had any number of pins in an older version, but some.
  const size_t fewest = profile.converter() && declared > 3 ? 3 : 1;
  std::vector<Scenario> scenarios;
  for (size_t held = declared > 0 ? declared - 1 : 0; held >= fewest && held < declared; --held) {
    for (int i = 0; i < run.counts.olderPatchSequences; ++i) {
      Scenario scenario;
      scenario.events = randomValueEvents(generator, 6, true);
      scenario.events.push_back(Event{EventKind::ReopenTruncated, 0, static_cast<int32_t>(held), 0, {}});
      auto tail = generator.sequence(length, {.reportModes = true});
      scenario.events.insert(scenario.events.end(), tail.begin(), tail.end());
      // The patch saved again and reopened: from whatever pins the short open left.
      scenario.events.push_back(Event{EventKind::Reopen, 0, 0, 0, {}});
      tail = generator.sequence(length / 2, {.reportModes = true});
      scenario.events.insert(scenario.events.end(), tail.begin(), tail.end());
      scenarios.push_back(std::move(scenario));
    }
  }
  if (scenarios.empty()) {
    return run.skip(declared == 0 ? "the module declares no pins"
                                  : "the module declares only pin 0, which no older patch can lack");
  }
  if (!run.keeps(conductRule(run), scenarios)) return run.result;
  return run.finish("opened from pin sets " + std::to_string(fewest) + " to " + std::to_string(declared - 1) +
                    " pins long, driven, and reopened from the pins they left");
}

}  // namespace zol::semval
