#include "fault_scenarios.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>

#include "progress.h"
#include "protocol.h"

namespace zol::semval {
namespace {

TextSpec literal(const std::string& text) {
  const auto& texts = literalTexts();
  const auto found = std::find(texts.begin(), texts.end(), text);
  return TextSpec{TextPattern::Literal, 0, 0, static_cast<uint32_t>(found - texts.begin())};
}

// "c0": the first entry of the lists and tables below, so that a look-up finds something.
const TextSpec firstEntry{TextPattern::Entries, 0, 1, 0};

// An ordinary value for a pin, one of a few by variant.
Event valueEvent(const ModuleProfile& profile, int32_t pin, size_t variant) {
  const auto at = static_cast<size_t>(pin);
  const int32_t dataType = at < profile.pins.size() ? profile.pins[at].dataType : code(PinDataType::Int);
  switch (static_cast<PinDataType>(dataType)) {
    case PinDataType::Text: {
      const TextSpec texts[] = {literal("7"), literal("twenty"), firstEntry, literal("true"), literal("2.5")};
      return Event{EventKind::SetText, pin, 0, 0, texts[variant % 5]};
    }
    case PinDataType::Float: {
      const float values[] = {2.5f, -1.25f, 7.0f, 0.5f};
      return Event{EventKind::SetFloat, pin, 0, std::bit_cast<uint32_t>(values[variant % 4]), {}};
    }
    case PinDataType::Bool: return Event{EventKind::SetInt, pin, variant % 2 == 0 ? 1 : 0, 0, {}};
    case PinDataType::List: {
      const auto& choices = at < profile.choiceValues.size() ? profile.choiceValues[at] : std::vector<int32_t>();
      const auto number = choices.empty() ? static_cast<int32_t>(variant % 4) : choices[variant % choices.size()];
      return Event{EventKind::SetInt, pin, number, 0, {}};
    }
    default: {
      const int32_t values[] = {3, -2, 7, 0};
      return Event{EventKind::SetInt, pin, values[variant % 4], 0, {}};
    }
  }
}

// The values a parameter takes in turn: every choice of a list, both truths, a few numbers and texts.
std::vector<Event> parameterValues(const ModuleProfile& profile, int32_t pin) {
  const auto at = static_cast<size_t>(pin);
  const int32_t dataType = profile.pins[at].dataType;
  std::vector<Event> events;
  if (dataType == code(PinDataType::Text)) {
    for (const char* text : {"Zero=0,One=1", "One,Two,Three", "A=B,B=A", ""}) {
      events.push_back(Event{EventKind::SetText, pin, 0, 0, literal(text)});
    }
    return events;
  }
  const auto& choices = profile.choiceValues[at];
  const size_t count = dataType == code(PinDataType::List) && !choices.empty()
                           ? std::min<size_t>(choices.size(), 6)
                           : (dataType == code(PinDataType::Bool) ? 2 : 3);
  for (size_t variant = 0; variant < count; ++variant) events.push_back(valueEvent(profile, pin, variant));
  return events;
}

void append(std::vector<Event>& events, const std::vector<Event>& more) {
  events.insert(events.end(), more.begin(), more.end());
}

std::string describeAllocations(const AllocationTally& tally) {
  return std::to_string(tally.blocksLeft) + " block(s), " + std::to_string(tally.bytesLeft) + " bytes";
}

// What a faulted run showed, and what it is compared with.
class Verdicts {
public:
  Verdicts(CheckRun& run, const FaultFamily& family, const Scenario& scenario, const Trace& faultFree,
           const Trace& repeatedFaultFree)
      : run_(run), family_(family), scenario_(scenario), faultFree_(faultFree), repeatedFaultFree_(repeatedFaultFree) {}

  std::optional<Finding> judge(const Scenario& faulted, const Trace& trace) {
    scenarioFault_ = faulted.fault;
    if (auto finding = conductOf(trace)) return finding;
    if (trace.allocations.blocksLeft > 0) {
      // Something the module sets up once on its first use of a path would not show again.
      const Trace again = run_.runner().run(faulted);
      if (again.allocations.blocksLeft > 0) {
        return Finding{"left allocated", "after closing, the module still holds " +
                                             describeAllocations(again.allocations) + " that it allocated"};
      }
    }
    if (trace.objectRefused) {
      // makeModule gave no object, as it should when it cannot make one: later objects work.
      const Trace after = run_.runner().run(scenario_);
      if (!sameWrites(after.writes, faultFree_.writes)) {
        return Finding{"unusable after a refused object",
                       "after makeModule gave no object, a new module of the library writes other values: " +
                           firstDifference(after.writes, faultFree_.writes, 0)};
      }
      return std::nullopt;
    }
    if (auto finding = settingsLost(trace)) return finding;
    if (family_.keepsNoHalfBuiltState) {
      if (auto finding = halfBuilt(trace.faultEvent.value_or(-1), trace)) return finding;
    }
    // The fault gone, the author touches every control again and the events come again.
    for (size_t step = 1; step < trace.repeatWrites.size(); ++step) {
      const auto& expected = repeatedFaultFree_.repeatWrites[step];
      if (sameWrites(trace.repeatWrites[step], expected)) continue;
      return Finding{"unusable after the fault", "the fault gone and every control touched again, when event " +
                                                     std::to_string(step) + " came again the module wrote " +
                                                     summarizeWrites(trace.repeatWrites[step]) +
                                                     ", a module that met no fault wrote " + summarizeWrites(expected)};
    }
    return std::nullopt;
  }

private:
  // What the author set (a converter's parameters and inputs beyond its two sides, any other
  // module's parameters) and the module wrote after the fault is what the run without the fault
  // leaves: a fault never makes the module overwrite a setting with another value.
  std::optional<Finding> settingsLost(const Trace& trace) const {
    const auto& pins = run_.profile().pins;
    const auto& expected = faultFree_.finalPins;
    const Fault& fault = scenarioFault_;
    // A -1 for a value says the host lacks the pin, as in an older patch: the module may go on as it
    // does for such a patch, giving the pin and what follows from it their defaults.
    const bool toldMissing = fault.kind == Fault::Kind::Request && fault.request == code(GuiRequest::GetValue) &&
                             fault.answer == FailedAnswer::MinusOne;
    if (toldMissing) return std::nullopt;
    // Only what the module wrote from the struck event on: a write that the fault kept from happening
    // leaves the setting as the author had it.
    std::set<int32_t> written;
    for (size_t step = static_cast<size_t>(trace.faultEvent.value_or(-1) + 1); step < trace.writes.size(); ++step) {
      for (const Write& write : trace.writes[step]) {
        if (write.kind != Write::Kind::Choices) written.insert(write.pin);
      }
    }
    for (const int32_t setting : run_.profile().settingPins) {
      const auto pin = static_cast<size_t>(setting);
      if (pin >= pins.size() || pin >= trace.finalPins.size() || pin >= expected.size()) continue;
      if (written.count(setting) == 0) continue;
      if (sameValue(trace.finalPins[pin], expected[pin])) continue;
      return Finding{"setting lost", "the module overwrote the setting " +
                                         describePin(run_.profile(), static_cast<int32_t>(pin)) + " with " +
                                         savedValueText(trace.finalPins[pin]) + "; without the fault it holds " +
                                         savedValueText(expected[pin])};
    }
    return std::nullopt;
  }

  // Every event after the one the fault struck writes what it writes in the run without the fault
  // (the event happened whole), in the run without that event (it did not happen at all) or in the run
  // where the host lost the event's writes (it happened, but the host holds other values since). One
  // later event may also finish what the struck event left undone, beside what it writes in the run
  // without the fault or in the run that lost the struck event's writes.
  std::optional<Finding> halfBuilt(int32_t struck, const Trace& trace) {
    const Trace* without = nullptr;
    const Trace* lost = nullptr;
    if (struck >= 0) {
      auto found = withoutEvent_.find(struck);
      if (found == withoutEvent_.end()) {
        Scenario shorter = scenario_;
        shorter.events.erase(shorter.events.begin() + struck);
        found = withoutEvent_.emplace(struck, run_.runner().run(shorter)).first;
      }
      without = &found->second;
      // The struck event may have happened whole but for its writes, which the host then lacks.
      auto losing = lostWrites_.find(struck);
      if (losing == lostWrites_.end()) {
        Scenario losingWrites = scenario_;
        losingWrites.fault = Fault{Fault::Kind::LostWrites};
        losingWrites.fault.event = struck;
        losing = lostWrites_.emplace(struck, run_.runner().run(losingWrites)).first;
      }
      lost = &losing->second;
    }
    const std::vector<Write>& struckWrites = faultFree_.writes[static_cast<size_t>(struck + 1)];
    bool finished = false;  // the struck event's work was finished by a later event
    for (size_t event = static_cast<size_t>(struck + 1); event < scenario_.events.size(); ++event) {
      const auto& actual = trace.writes[event + 1];
      if (sameWrites(actual, faultFree_.writes[event + 1])) continue;
      if (without != nullptr && !without->violation && sameWrites(actual, without->writes[event])) continue;
      if (lost != nullptr && !lost->violation && sameWrites(actual, lost->writes[event + 1])) continue;
      const bool finishing =
          finishesAlongside(actual, struckWrites, faultFree_.writes[event + 1]) ||
          (lost != nullptr && !lost->violation && finishesAlongside(actual, struckWrites, lost->writes[event + 1]));
      if (!finished && finishing) {
        finished = true;
        continue;
      }
      const std::string wrote = ", event " + std::to_string(event + 1) + " wrote " + summarizeWrites(actual);
      if (without == nullptr) {
        return Finding{"half-built state", "after the fault struck the first open" + wrote + "; after a whole open " +
                                               summarizeWrites(faultFree_.writes[event + 1]) +
                                               ": the module went on from an open half done"};
      }
      const std::string struckEvent = "event " + std::to_string(struck + 1);
      return Finding{"half-built state", "after the fault struck " + struckEvent + wrote + "; with " + struckEvent +
                                             " whole " + summarizeWrites(faultFree_.writes[event + 1]) +
                                             ", without it " + summarizeWrites(without->writes[event]) +
                                             ": the module went on in a state that is neither"};
    }
    return std::nullopt;
  }

  // Whether writes hold every write of `own`, in its order, and besides them only writes that `undone`
  // or `own` hold: work the struck event left undone, done now, perhaps with what the host holds now.
  static bool finishesAlongside(const std::vector<Write>& writes, const std::vector<Write>& undone,
                                const std::vector<Write>& own) {
    const auto among = [](const std::vector<Write>& list, const Write& write) {
      return std::any_of(list.begin(), list.end(), [&](const Write& other) { return sameWrite(other, write); });
    };
    size_t matched = 0;
    for (const Write& write : writes) {
      if (matched < own.size() && sameWrite(write, own[matched])) {
        ++matched;
      } else if (!among(undone, write) && !among(own, write)) {
        return false;
      }
    }
    return matched == own.size();
  }

  static std::string firstDifference(const std::vector<std::vector<Write>>& actual,
                                     const std::vector<std::vector<Write>>& expected, size_t from) {
    for (size_t at = from; at < actual.size() && at < expected.size(); ++at) {
      if (!sameWrites(actual[at], expected[at])) {
        return (at == 0 ? std::string("at open") : "at event " + std::to_string(at)) + " " +
               summarizeWrites(actual[at]) + " instead of " + summarizeWrites(expected[at]);
      }
    }
    return "a different number of events";
  }

  CheckRun& run_;
  const FaultFamily& family_;
  const Scenario& scenario_;
  const Trace& faultFree_;
  const Trace& repeatedFaultFree_;
  std::map<int32_t, Trace> withoutEvent_;
  std::map<int32_t, Trace> lostWrites_;
  Fault scenarioFault_;
};

// A finding's details that start with the rule it broke.
std::string withRule(const Finding& finding) {
  if (finding.detail.rfind(finding.rule, 0) == 0) return finding.detail;
  return finding.rule + ": " + finding.detail;
}

// "3:17" -> scenario 3 and point "17".
std::optional<std::pair<size_t, std::string>> splitPoint(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  size_t scenario = 0;
  for (size_t i = 0; i < colon; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    scenario = scenario * 10 + static_cast<size_t>(text[i] - '0');
  }
  if (scenario == 0) return std::nullopt;
  return std::make_pair(scenario, text.substr(colon + 1));
}

}  // namespace

namespace {

// The scenarios of a module that is not a converter: what it acts on changing, each setting changing
// in turn, long texts and lists, wiring and a reopen, all through its own pins.
std::vector<FaultScenario> moduleFaultScenarios(const ModuleProfile& profile, EventGenerator& generator) {
  std::vector<FaultScenario> scenarios;
  const auto pins = static_cast<int32_t>(profile.pins.size());
  const auto inputs = [&](size_t variant) {
    std::vector<Event> events;
    for (const int32_t pin : profile.drivenPins) events.push_back(valueEvent(profile, pin, variant));
    return events;
  };
  const auto add = [&](const std::string& name, Scenario scenario) {
    scenarios.push_back({name, std::move(scenario)});
  };

  Scenario opened;
  append(opened.events, inputs(0));
  append(opened.events, inputs(1));
  const size_t openingEvents = opened.events.size();
  append(opened.events, randomValueEvents(generator, 4, false));
  add("a new module, each input changing", opened);

  Scenario restored = opened;
  restored.start.kind = Start::Kind::Restored;
  restored.events.resize(openingEvents);
  append(restored.events, randomValueEvents(generator, 4, false));
  add("a restored module, each input changing", restored);

  Scenario inTurn;
  append(inTurn.events, inputs(0));
  size_t variant = 1;
  for (const int32_t pin : profile.touchOrder()) {
    if (!profile.isSetting(pin) && !profile.drives(pin)) continue;
    append(inTurn.events, parameterValues(profile, pin));
    append(inTurn.events, inputs(variant++));
  }
  add("every input and parameter changing in turn", inTurn);

  // Long texts for every text pin the author sets or the module reads, long wired lists for every
  // list pin that is no parameter, each followed by changes that use them.
  Scenario longLists;
  for (int32_t pin = 0; pin < pins; ++pin) {
    const PinProfile& declared = profile.pins[static_cast<size_t>(pin)];
    if (declared.dataType == code(PinDataType::Text) && declared.direction != code(PinDirection::Output)) {
      longLists.events.push_back(Event{EventKind::SetText, pin, 0, 0, TextSpec{TextPattern::Entries, 0, 400, 0}});
      append(longLists.events, inputs(2));
      longLists.events.push_back(Event{EventKind::SetText, pin, 0, 0, TextSpec{TextPattern::ListOfLength, 0, 3000, 0}});
      append(longLists.events, inputs(3));
    } else if (declared.dataType == code(PinDataType::List) && declared.direction != code(PinDirection::Parameter)) {
      longLists.events.push_back(Event{EventKind::ConnectList, pin, 5, 0, TextSpec{TextPattern::Entries, 0, 300, 0}});
      append(longLists.events, inputs(2));
      longLists.events.push_back(Event{EventKind::ChangeChoices, pin, 0, 0, TextSpec{TextPattern::Entries, 0, 500, 0}});
      longLists.events.push_back(report(pin));
      append(longLists.events, inputs(3));
      longLists.events.push_back(Event{EventKind::Disconnect, pin, 0, 0, {}});
      append(longLists.events, inputs(0));
    }
  }
  if (!longLists.events.empty()) add("long texts and lists", longLists);

  Scenario wiring;
  for (int32_t pin = 0; pin < pins; ++pin) {
    wiring.events.push_back(Event{EventKind::ConnectList, pin, 1, 0, TextSpec{TextPattern::Entries, 0, 12, 0}});
    append(wiring.events, inputs(static_cast<size_t>(pin)));
    wiring.events.push_back(Event{EventKind::Disconnect, pin, 0, 0, {}});
    append(wiring.events, inputs(static_cast<size_t>(pin) + 1));
  }
  add("every pin wired and unwired", wiring);

  Scenario reopened;
  append(reopened.events, inputs(1));
  reopened.events.push_back(Event{EventKind::Reopen, 0, 0, 0, {}});
  append(reopened.events, inputs(2));
  append(reopened.events, randomValueEvents(generator, 4, false));
  add("closed and reopened from its pins", reopened);
  return scenarios;
}

}  // namespace

// Only values that a user can pick: where a module falls back on what it decided before (a comparison
// out of its choices), a fault changes that history, and the runs could not be compared.
std::vector<FaultScenario> faultScenarios(const ModuleProfile& profile, uint64_t seed) {
  std::vector<FaultScenario> scenarios;
  const auto pins = static_cast<int32_t>(profile.pins.size());
  EventGenerator generator(profile, mixSeed(seed, "fault-scenarios"));
  generator.pickableValuesOnly();
  if (!profile.converter()) return moduleFaultScenarios(profile, generator);
  const auto sides = [&](size_t variant) {
    std::vector<Event> events;
    if (pins > 2) events = {valueEvent(profile, 1, variant), valueEvent(profile, 2, variant)};
    return events;
  };
  const auto add = [&](const std::string& name, Scenario scenario) {
    scenarios.push_back({name, std::move(scenario)});
  };

  Scenario opened;
  opened.events = {passingMode(2)};
  append(opened.events, sides(0));
  append(opened.events, sides(1));
  append(opened.events, randomValueEvents(generator, 4, false));
  add("a new module, each side changing", opened);

  Scenario restored = opened;
  restored.start.kind = Start::Kind::Restored;
  restored.events.resize(5);
  append(restored.events, randomValueEvents(generator, 4, false));
  add("a restored module, each side changing", restored);

  Scenario modes;
  for (int32_t mode = 0; mode < 6; ++mode) {
    modes.events.push_back(passingMode(mode));
    append(modes.events, sides(static_cast<size_t>(mode)));
  }
  add("each side changing in every passing mode", modes);

  Scenario parameters;
  parameters.events = {passingMode(2)};
  append(parameters.events, sides(0));
  for (int32_t pin = 3; pin < pins; ++pin) append(parameters.events, parameterValues(profile, pin));
  append(parameters.events, sides(1));
  if (pins > 3) add("every parameter changing", parameters);

  // Long texts for every text pin beyond the sides (word lists, tables), long wired lists for every
  // list pin, each followed by changes that use them.
  Scenario longLists;
  longLists.events = {passingMode(2)};
  for (int32_t pin = 0; pin < pins; ++pin) {
    const int32_t dataType = profile.pins[static_cast<size_t>(pin)].dataType;
    if (dataType == code(PinDataType::Text) && pin > 2) {
      longLists.events.push_back(Event{EventKind::SetText, pin, 0, 0, TextSpec{TextPattern::Entries, 0, 400, 0}});
      append(longLists.events, sides(2));
      longLists.events.push_back(Event{EventKind::SetText, pin, 0, 0, TextSpec{TextPattern::ListOfLength, 0, 3000, 0}});
      append(longLists.events, sides(3));
    } else if (dataType == code(PinDataType::List) &&
               profile.pins[static_cast<size_t>(pin)].direction != code(PinDirection::Parameter)) {
      longLists.events.push_back(Event{EventKind::ConnectList, pin, 5, 0, TextSpec{TextPattern::Entries, 0, 300, 0}});
      append(longLists.events, sides(2));
      longLists.events.push_back(Event{EventKind::ChangeChoices, pin, 0, 0, TextSpec{TextPattern::Entries, 0, 500, 0}});
      longLists.events.push_back(report(pin));
      append(longLists.events, sides(3));
      longLists.events.push_back(Event{EventKind::Disconnect, pin, 0, 0, {}});
      append(longLists.events, sides(0));
    }
  }
  if (longLists.events.size() > 1) add("long lists and tables rebuilt", longLists);

  Scenario wiring;
  wiring.events = {passingMode(2)};
  for (int32_t pin = 0; pin < pins; ++pin) {
    // Choice 1: a value that every list parameter offers.
    wiring.events.push_back(Event{EventKind::ConnectList, pin, 1, 0, TextSpec{TextPattern::Entries, 0, 12, 0}});
    append(wiring.events, sides(static_cast<size_t>(pin)));
    wiring.events.push_back(Event{EventKind::Disconnect, pin, 0, 0, {}});
    append(wiring.events, sides(static_cast<size_t>(pin) + 1));
  }
  add("every pin wired and unwired", wiring);

  Scenario reopened;
  reopened.events = {passingMode(5)};
  append(reopened.events, sides(1));
  reopened.events.push_back(Event{EventKind::Reopen, 0, 0, 0, {}});
  append(reopened.events, sides(2));
  append(reopened.events, randomValueEvents(generator, 4, false));
  add("closed and reopened from its pins", reopened);
  return scenarios;
}

std::vector<size_t> spreadEvenly(size_t count, size_t wanted) {
  std::vector<size_t> chosen;
  if (wanted == 0 || wanted >= count) {
    for (size_t i = 0; i < count; ++i) chosen.push_back(i);
    return chosen;
  }
  if (wanted == 1) return {0};
  for (size_t i = 0; i < wanted; ++i) {
    const size_t at = i * (count - 1) / (wanted - 1);
    if (chosen.empty() || chosen.back() != at) chosen.push_back(at);
  }
  return chosen;
}

CheckResult runFaultFamily(CheckRun& run, const FaultFamily& family) {
  const auto scenarios = faultScenarios(run.profile(), run.settings.seed);
  std::optional<std::pair<size_t, std::string>> only;
  if (!run.settings.point.empty()) {
    only = splitPoint(run.settings.point);
    if (!only || only->first > scenarios.size() || !family.pointNamed(only->second)) {
      run.fail("no point \"" + run.settings.point + "\" in this check: points read SCENARIO:POINT, scenarios 1 to " +
               std::to_string(scenarios.size()));
      return run.result;
    }
  }
  const Rule unshortened = [](const Scenario&) { return std::optional<Finding>(); };
  size_t everyPoint = 0;
  size_t tried = 0;
  bool spread = false;
  for (size_t number = 1; number <= scenarios.size(); ++number) {
    if (only && only->first != number) continue;
    const FaultScenario& named = scenarios[number - 1];
    const Scenario& scenario = named.scenario;
    const std::string where = "scenario " + std::to_string(number) + " (" + named.name + ")";
    reportStep(std::string(family.what) + ": " + where + ", without faults");
    run.runner().run(scenario);  // whatever the module sets up once is set up now
    const Trace faultFree = run.runner().run(scenario);
    if (auto finding = conductOf(faultFree)) {
      run.report(unshortened, scenario, {finding->rule, where + " without any fault: " + finding->detail}, false);
      continue;
    }
    if (faultFree.allocations.blocksLeft > 0) {
      run.report(
          unshortened, scenario,
          {"left allocated", where + " without any fault: left allocated: after closing, the module still holds " +
                                 describeAllocations(faultFree.allocations) + " that it allocated"},
          false);
      continue;
    }
    Scenario repeated = scenario;
    repeated.fault.repeat = true;
    const Trace repeatedFaultFree = run.runner().run(repeated);
    Verdicts verdicts(run, family, scenario, faultFree, repeatedFaultFree);

    std::vector<FaultPoint> points;
    if (only) {
      points = {*family.pointNamed(only->second)};
    } else {
      const auto all = family.pointsOf(faultFree);
      everyPoint += all.size();
      const auto chosen = spreadEvenly(all.size(), static_cast<size_t>(run.counts.faultPoints));
      spread = spread || chosen.size() < all.size();
      for (const size_t at : chosen) points.push_back(all[at]);
    }
    for (const FaultPoint& point : points) {
      ++tried;
      const std::string pointName = std::to_string(number) + ":" + point.name;
      reportStep(std::string(family.what) + ": " + where + ", " + point.description);
      reportPoint(pointName);
      Scenario faulted = scenario;
      faulted.fault = point.fault;
      faulted.fault.repeat = true;
      const Trace trace = run.runner().run(faulted);
      if (!trace.faultEvent && !trace.violation) continue;  // the run took another way before the point
      if (auto finding = verdicts.judge(faulted, trace)) {
        const std::string during = !trace.faultEvent ? ""
                                   : *trace.faultEvent < 0
                                       ? " (at the first open)"
                                       : " (during event " + std::to_string(*trace.faultEvent + 1) + ")";
        run.report(unshortened, faulted,
                   {finding->rule, where + ", " + point.description + during + ": " + withRule(*finding)}, false,
                   pointName);
        break;  // the other scenarios may show other faults
      }
    }
  }
  reportPoint("");
  if (run.passed() && tried == 0) {
    return run.skip(std::to_string(scenarios.size()) +
                    " scenarios without a point to put a fault at: " + family.nothingToFail);
  }
  if (!run.passed()) {
    if (spread) run.note("points spread evenly: at most " + std::to_string(run.counts.faultPoints) + " a scenario");
    return run.result;
  }
  std::string details = std::to_string(tried) + " points in " + std::to_string(only ? 1 : scenarios.size()) +
                        " scenarios: the module survived each, kept its conduct and nothing after closing, " +
                        (family.keepsNoHalfBuiltState ? "never went on half-built, " : "") + "and was usable again";
  if (spread) {
    details += " (of " + std::to_string(everyPoint) + " points, spread evenly: at most " +
               std::to_string(run.counts.faultPoints) + " a scenario)";
  }
  return run.finish(details);
}

}  // namespace zol::semval
