#include "runner.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>

#include "hostile_values.h"
#include "pin_values.h"
#include "progress.h"
#include "protocol.h"
#include "zol/host/library_probes.h"
#include "zol/host/module_calls.h"

namespace zol::semval {
namespace {

enum class OpenKind { New, Restored, OlderPatch };

std::string shortText(const std::string& text) {
  // Built by appending: GCC 12 at -O3 falsely warns (-Wrestrict) about a literal put before a
  // temporary string.
  std::string shown = "\"";
  if (text.size() <= 48) return shown.append(text).append("\"");
  return shown.append(text, 0, 40).append("...\" (").append(std::to_string(text.size())).append(" bytes)");
}

// Watches one host's transcript and faults as a scenario runs.
class ConductMonitor {
public:
  ConductMonitor(host::Host& host, const host::LibraryProbes& probes, const ModuleProfile& profile, Trace& trace)
      : host_(host), probes_(probes), profile_(profile), trace_(trace), strayBefore_(probes.strayRequests()) {}

  void opening(OpenKind kind, int32_t heldPins) {
    kind_ = kind;
    heldAtOpen_ = heldPins;
    registered_ = 0;
    inOpen_ = true;
    toldPinMissing_ = false;
  }
  void opened() { inOpen_ = false; }
  // From now on the events run again, without faults.
  void repeating() { repeating_ = true; }

  void scan(int32_t eventIndex, std::vector<Write>& writes) {
    const auto& transcript = host_.transcript();
    for (; seen_ < transcript.size(); ++seen_) {
      const host::TranscriptEntry& entry = transcript[seen_];
      if (entry.kind == host::TranscriptEntry::Kind::Dispatch) {
        trace_.deepestDispatch = std::max(trace_.deepestDispatch, entry.depth);
      }
      if (entry.kind == host::TranscriptEntry::Kind::Request) request(eventIndex, entry, writes);
    }
    const auto& faults = host_.faults();
    for (; faultsSeen_ < faults.size(); ++faultsSeen_) {
      const host::HostFault& fault = faults[faultsSeen_];
      violate(eventIndex, fault.kind == host::HostFault::Kind::ReportLoop ? "report loop" : "null text",
              fault.describe());
    }
    const int64_t stray = probes_.strayRequests();
    if (stray != strayBefore_) {
      violate(eventIndex, "unknown record",
              std::to_string(stray - strayBefore_) + " request(s) came with a record the host never received");
      strayBefore_ = stray;
    }
  }

  void violate(int32_t eventIndex, const std::string& rule, const std::string& detail) {
    if (!trace_.violation) trace_.violation = Violation{eventIndex, rule, detail, repeating_};
  }

  void note(const std::string& text) {
    if (notes_.insert(text).second) trace_.notes.push_back(text);
  }

private:
  int32_t declaredType(int32_t pin, bool held) const {
    if (held && module_ != nullptr && module_->holdsPin(pin)) return module_->pin(pin).dataType;
    return profile_.pins[static_cast<size_t>(pin)].dataType;
  }

  void request(int32_t eventIndex, const host::TranscriptEntry& entry, std::vector<Write>& writes) {
    const int32_t opcode = entry.opcode;
    const std::string pinText = "pin " + std::to_string(entry.index);
    if (opcode == code(GuiRequest::RegisterPin)) {
      registration(eventIndex, entry);
      return;
    }
    if (!isPinRequest(opcode)) {
      violate(eventIndex, "unknown request", "request " + std::to_string(opcode) + " is not one the host offers");
      return;
    }
    const auto declared = static_cast<int32_t>(profile_.pins.size());
    if (entry.index < 0 || entry.index >= declared) {
      violate(eventIndex, "undeclared pin",
              std::string(requestName(opcode)) + " names " + pinText + ", but the module declares pins 0 to " +
                  std::to_string(declared - 1));
      return;
    }
    // A failing host's -1 is a lie about a pin it holds, which the module may take for an older patch.
    const bool held = entry.injected || entry.result != -1;
    if (entry.injected && entry.result == -1 && inOpen_) toldPinMissing_ = true;
    if (!held) {
      if (kind_ == OpenKind::OlderPatch) {
        note(std::string(isWriteRequest(opcode) ? "writes " : "reads ") + pinText +
             ", which an older patch lacks (the host answers -1)");
      } else {
        violate(eventIndex, "undeclared pin",
                std::string(requestName(opcode)) + " names " + pinText + " before the module declared it");
      }
      return;
    }
    const int32_t type = declaredType(entry.index, held);
    const bool isFloat = type == code(PinDataType::Float);
    switch (static_cast<GuiRequest>(opcode)) {
      case GuiRequest::SetValue:
        if (type == code(PinDataType::Text)) {
          violate(eventIndex, "request for the pin type", "SetValue on text " + pinText);
        } else if (isFloat && entry.value != 0) {
          violate(eventIndex, "value argument",
                  "SetValue on float " + pinText + " carries " + std::to_string(entry.value) +
                      " in value, which must be 0 (the float travels in floatValue)");
        } else if (!isFloat && std::bit_cast<uint32_t>(entry.floatValue) != 0) {
          violate(eventIndex, "value argument",
                  "SetValue on non-float " + pinText + " carries " + host::formatFloat(entry.floatValue) +
                      " in floatValue, which must be 0");
        }
        written(entry, writes);
        break;
      case GuiRequest::SetText:
        if (type != code(PinDataType::Text)) {
          violate(eventIndex, "request for the pin type", "SetText on non-text " + pinText);
        }
        written(entry, writes);
        break;
      case GuiRequest::SetChoices:
        if (type != code(PinDataType::List)) {
          violate(eventIndex, "request for the pin type", "SetChoices on non-list " + pinText);
        } else if (entry.value != 1000) {
          violate(eventIndex, "request arguments",
                  "SetChoices on " + pinText + " gives " + std::to_string(entry.value) + " as value instead of 1000");
        }
        written(entry, writes);
        break;
      default: break;
    }
  }

  // The write as the host records it, for the checks that compare what modules wrote.
  void written(const host::TranscriptEntry& entry, std::vector<Write>& writes) const {
    if (module_ == nullptr) return;
    if (auto write = module_->writeOf(entry)) writes.push_back(std::move(*write));
  }

  bool declaresSomewhere(const host::TranscriptEntry& entry) const {
    return std::any_of(profile_.pins.begin(), profile_.pins.end(), [&](const PinProfile& pin) {
      return pin.dataType == entry.index && pin.direction == entry.value && pin.name == entry.text;
    });
  }

  void registration(int32_t eventIndex, const host::TranscriptEntry& entry) {
    const std::string what = "RegisterPin " + shortText(entry.text) + " (type " + std::to_string(entry.index) +
                             ", direction " + std::to_string(entry.value) + ")";
    if (!inOpen_) {
      violate(eventIndex, "pins declared outside open", what + " outside an open");
      return;
    }
    const int32_t position = (kind_ == OpenKind::New ? 0 : heldAtOpen_) + registered_;
    ++registered_;
    if (kind_ == OpenKind::Restored && !toldPinMissing_) {
      violate(eventIndex, "pins declared at a restored open", what + " although the host holds all its pins");
      return;
    }
    const bool matches = position >= 0 && static_cast<size_t>(position) < profile_.pins.size() &&
                         profile_.pins[static_cast<size_t>(position)].dataType == entry.index &&
                         profile_.pins[static_cast<size_t>(position)].direction == entry.value &&
                         profile_.pins[static_cast<size_t>(position)].name == entry.text;
    if (!matches && toldPinMissing_ && declaresSomewhere(entry)) {
      note(what + " lands as pin " + std::to_string(position) + " after the host answered -1 for a pin it holds");
      return;
    }
    if (!matches && kind_ == OpenKind::OlderPatch && declaresSomewhere(entry)) {
      // A pin set shorter than any the module was ever saved with: the pin it adds lands elsewhere.
      note(what + " lands as pin " + std::to_string(position) + " when opened from " + std::to_string(heldAtOpen_) +
           " pins");
      return;
    }
    if (!matches) {
      violate(eventIndex, "pins differ between opens",
              what + " as pin " + std::to_string(position) + " differs from what the first new module declared");
      return;
    }
    if (kind_ == OpenKind::OlderPatch) {
      note("declares pin " + std::to_string(position) + " " + shortText(entry.text) +
           " again when opened from an older patch that lacks it");
    }
  }

public:
  host::GuiModule* module_ = nullptr;

private:
  host::Host& host_;
  const host::LibraryProbes& probes_;
  const ModuleProfile& profile_;
  Trace& trace_;
  int64_t strayBefore_;
  size_t seen_ = 0;
  size_t faultsSeen_ = 0;
  OpenKind kind_ = OpenKind::New;
  int32_t heldAtOpen_ = 0;
  int32_t registered_ = 0;
  bool inOpen_ = false;
  bool toldPinMissing_ = false;  // in this open the failing host answered -1 for a pin it holds
  bool repeating_ = false;
  std::set<std::string> notes_;
};

OpenKind kindFor(size_t heldPins, const ModuleProfile& profile) {
  return heldPins < profile.pins.size() ? OpenKind::OlderPatch : OpenKind::Restored;
}

}  // namespace

namespace {

// The value of a write as semval shows it: a float with its bits where they tell more than the number.
std::string shownValue(const Write& write) {
  if (write.kind != Write::Kind::Value) return write.text;
  return write.isFloat() ? describeFloatBits(std::bit_cast<uint32_t>(write.real)) : std::to_string(write.integer);
}

}  // namespace

bool sameWrite(const Write& a, const Write& b) {
  if (a.kind != b.kind || a.pin != b.pin) return false;
  if (a.kind != Write::Kind::Value) return a.text == b.text;
  if (a.isFloat() && b.isFloat()) return std::bit_cast<uint32_t>(a.real) == std::bit_cast<uint32_t>(b.real);
  if (!a.isFloat() && !b.isFloat()) return a.integer == b.integer;
  // A float and an integer on the same pin (pins of opens from different pin sets): as they read.
  return shownValue(a) == shownValue(b);
}

bool sameWrites(const std::vector<Write>& a, const std::vector<Write>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), &sameWrite);
}

bool sameWrites(const std::vector<std::vector<Write>>& a, const std::vector<std::vector<Write>>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const std::vector<Write>& x, const std::vector<Write>& y) { return sameWrites(x, y); });
}

std::string summarizeWrite(const Write& write) {
  return host::describeWrite(write.pin, write.kind,
                             write.kind == Write::Kind::Value ? shownValue(write) : shortText(write.text));
}

std::string summarizeWrites(const std::vector<Write>& writes, size_t limit) {
  if (writes.empty()) return "nothing";
  std::string text;
  for (size_t i = 0; i < writes.size() && i < limit; ++i) text += (i > 0 ? ", " : "") + summarizeWrite(writes[i]);
  if (writes.size() > limit) text += ", ... (" + std::to_string(writes.size()) + " writes)";
  return text;
}

namespace {

host::FailingAnswer failingAnswerOf(FailedAnswer answer) {
  switch (answer) {
    case FailedAnswer::MinusOne: return {-1, false};
    case FailedAnswer::Null:
    case FailedAnswer::Zero: return {0, false};
    case FailedAnswer::MostNegative: return {static_cast<intptr_t>(INT32_MIN), false};
    case FailedAnswer::TwoTo31: return {static_cast<intptr_t>(int64_t{1} << 31), false};
    case FailedAnswer::TwoTo33: return {static_cast<intptr_t>(int64_t{1} << 33), false};
    case FailedAnswer::Unterminated: return {0, true};
  }
  return {};
}

// The failing host of a scenario: records every request it could fail and fails the one the fault names.
class RequestFailer final : public host::RequestFaults {
public:
  RequestFailer(const Fault& fault, std::vector<FailableRequest>& seen) : fault_(fault), seen_(seen) {}

  std::optional<host::FailingAnswer> failingAnswer(const host::AnsweredRequest& request) override {
    if (stopped_) return std::nullopt;
    const bool asksLength = request.opcode == code(GuiRequest::GetChoices) && (request.value <= 0 || !request.buffer);
    seen_.push_back({request.opcode, request.pin, asksLength});
    if (fault_.kind != Fault::Kind::Request || request.opcode != fault_.request) return std::nullopt;
    if (++occurrences_ != fault_.occurrence) return std::nullopt;
    struck_ = true;
    return failingAnswerOf(fault_.answer);
  }

  bool struck() const { return struck_; }
  void stop() { stopped_ = true; }

private:
  const Fault& fault_;
  std::vector<FailableRequest>& seen_;
  uint32_t occurrences_ = 0;
  bool struck_ = false;
  bool stopped_ = false;
};

// The host holds again what it held before the event, but what the event itself gave its pin: the
// module's writes during the event are lost.
void loseWrites(host::GuiModule& module, const Event& event, const std::vector<host::SavedPin>& before) {
  if (event.kind == EventKind::Reopen || event.kind == EventKind::ReopenTruncated) return;
  std::vector<host::SavedPin> held = before;
  const std::vector<host::SavedPin> after = module.savePins();
  const bool givesPin = event.kind == EventKind::SetInt || event.kind == EventKind::SetFloat ||
                        event.kind == EventKind::SetText || event.kind == EventKind::ConnectList ||
                        event.kind == EventKind::ChangeChoices || event.kind == EventKind::Disconnect;
  const auto pin = static_cast<size_t>(event.pin);
  if (givesPin && pin < held.size() && pin < after.size()) {
    held[pin] = after[pin];
    // The module may have written over the value the event gave (feedback): that write is lost too.
    switch (event.kind) {
      case EventKind::SetInt:
      case EventKind::ConnectList: held[pin].bits = static_cast<uint32_t>(event.number); break;
      case EventKind::SetFloat: held[pin].bits = event.bits; break;
      case EventKind::SetText: held[pin].text = makeText(event.text); break;
      default: break;
    }
  }
  module.overwritePins(held);
}

// The author touches every control again: every wired list is wired anew and every pin reported
// changed, the settings first and what the module acts on last (a converter's passing mode first and
// its two sides last), so that the module reads all it keeps again.
void touchEveryControl(host::GuiModule& module, const ModuleProfile& profile, ConductMonitor& monitor,
                       const std::set<int32_t>& wired, std::vector<Write>& writes) {
  for (const int32_t pin : wired) {
    if (module.holdsPin(pin)) module.dispatch(code(GuiOpcode::PinConnected), pin);
  }
  for (const int32_t pin : profile.touchOrder()) {
    if (module.holdsPin(pin)) module.dispatch(code(GuiOpcode::PinChanged), pin);
  }
  monitor.scan(-1, writes);
}

// One run of a scenario on a fresh host, phase by phase: the first open, the events (the host losing
// the writes of the event the fault names), the repeat without faults, and what ended the run.
class ScenarioRun {
public:
  ScenarioRun(const host::Library& library, const ModuleProfile& profile, const Scenario& scenario, Trace& trace,
              AllocationWatch* watch)
      : library_(library),
        profile_(profile),
        scenario_(scenario),
        trace_(trace),
        watch_(watch),
        failer_(scenario.fault, trace.requests),
        host_(scenario.reportMode),
        monitor_(host_, host::probesOf(library), profile, trace) {
    host_.maxDepth = reportNestingLimit;
    host_.requestFaults = &failer_;
  }

  // The first module, new or restored as the scenario starts.
  void open() {
    reportEvent(-1);
    if (scenario_.start.kind == Start::Kind::Restored) {
      std::vector<host::SavedPin> pins = profile_.defaults;
      if (scenario_.start.pinCount >= 0 && static_cast<size_t>(scenario_.start.pinCount) < pins.size()) {
        pins.resize(static_cast<size_t>(scenario_.start.pinCount));
      }
      monitor_.opening(kindFor(pins.size(), profile_), static_cast<int32_t>(pins.size()));
      monitor_.module_ = &host_.restore(library_, pins);
    } else {
      monitor_.opening(OpenKind::New, 0);
      monitor_.module_ = &host_.add(library_);
    }
    monitor_.scan(-1, trace_.writes[0]);
    monitor_.opened();
    if (struck()) trace_.faultEvent = -1;
  }

  // Every event in turn until one breaks a rule; the host loses the writes of the event that the
  // fault names. Keeps the pins the host holds afterwards.
  void play() {
    const Fault& fault = scenario_.fault;
    for (const Event& event : scenario_.events) {
      if (trace_.violation) break;
      ++index_;
      reportEvent(index_);
      const bool losesWrites = fault.kind == Fault::Kind::LostWrites && fault.event == index_;
      const auto before = losesWrites ? module().savePins() : std::vector<host::SavedPin>();
      runEvent(event, trace_.writes[static_cast<size_t>(index_) + 1]);
      if (losesWrites) loseWrites(module(), event, before);
      if (!trace_.faultEvent && (struck() || losesWrites)) trace_.faultEvent = index_;
    }
    trace_.finalPins = module().savePins();
  }

  // The fault gone, the host holds what the run without it left; the author touches every control
  // again and the events come again.
  void repeatWithoutFaults(const std::vector<host::SavedPin>& faultFreePins) {
    repeating_ = true;
    failer_.stop();
    if (watch_ != nullptr) watch_->stopFailing();
    monitor_.repeating();
    module().overwritePins(faultFreePins);
    trace_.repeatWrites.resize(scenario_.events.size() + 1);
    // Past the events the progress record counts the repeat: first the controls touched again.
    const auto size = static_cast<int32_t>(scenario_.events.size());
    index_ = -1;
    reportEvent(size);
    touchEveryControl(module(), profile_, monitor_, wired_, trace_.repeatWrites[0]);
    // What the module wrote while it read everything again came from what it kept before; the host is
    // given the values of the run without the fault again.
    module().overwritePins(faultFreePins);
    for (size_t event = 0; event < scenario_.events.size() && !trace_.violation; ++event) {
      index_ = static_cast<int32_t>(event);
      reportEvent(size + 1 + index_);
      runEvent(scenario_.events[event], trace_.repeatWrites[event + 1]);
    }
  }

  // What an exception that ended the run means for the module.
  void classifyEnding(const std::exception_ptr& ending) {
    try {
      std::rethrow_exception(ending);
    } catch (const host::ObjectRefused& refused) {
      // Refusing to make an object is what a module should do when it cannot make one.
      trace_.objectRefused = true;
      if (!trace_.faultEvent && struck()) trace_.faultEvent = index_;
      if (!struck()) monitor_.violate(index_, "host refused", refused.what());
    } catch (const host::ModuleFault& moduleFault) {
      monitor_.violate(index_, moduleFault.endlessLoop() ? moduleHangRule : moduleCrashRule, moduleFault.what());
    } catch (const std::exception& error) {
      monitor_.violate(index_, "host refused", error.what());
    } catch (...) {
      monitor_.violate(index_, "host refused", "an exception that is not a standard one");
    }
  }

  // A call into the module that ended by an exception is what the host refused, whatever it said.
  void classifyUnreturnedCalls(int64_t exceptionsBefore) {
    if (host::callsEndedByException() != exceptionsBefore &&
        (!trace_.violation || trace_.violation->rule == "host refused")) {
      trace_.violation = Violation{index_, "call did not return",
                                   "a call into the module ended by an exception instead of returning", repeating_};
    }
  }

private:
  host::GuiModule& module() { return *monitor_.module_; }
  bool struck() const { return failer_.struck() || (watch_ != nullptr && watch_->tally().failed); }

  // Runs one event on the module that the monitor watches; a reopen replaces that module. Keeps the
  // pins wired to a list control.
  void runEvent(const Event& event, std::vector<Write>& writes) {
    host::GuiModule& module = this->module();
    const bool held = module.holdsPin(event.pin);
    if (held && event.kind == EventKind::ConnectList) wired_.insert(event.pin);
    if (held && event.kind == EventKind::Disconnect) wired_.erase(event.pin);
    if (event.kind == EventKind::Reopen || event.kind == EventKind::ReopenTruncated) wired_.clear();
    switch (event.kind) {
      case EventKind::SetInt:
        if (held) module.setInt(event.pin, event.number);
        break;
      case EventKind::SetFloat:
        if (held) module.setFloat(event.pin, std::bit_cast<float>(event.bits));
        break;
      case EventKind::SetText:
        if (held) module.setText(event.pin, makeText(event.text));
        break;
      case EventKind::Report:
        if (held) module.dispatch(code(GuiOpcode::PinChanged), event.pin);
        break;
      case EventKind::ConnectList:
        if (held) module.connectList(event.pin, makeWideText(event.text), event.number);
        break;
      case EventKind::ChangeChoices:
        if (held) module.changeConnectedChoices(event.pin, makeText(event.text));
        break;
      case EventKind::Disconnect:
        if (held) module.disconnect(event.pin);
        break;
      case EventKind::SetReportMode:
        host_.reportMode = static_cast<host::ReportMode>(static_cast<uint32_t>(event.number) % 3);
        break;
      case EventKind::Reopen:
      case EventKind::ReopenTruncated: reopen(event, writes); break;
      case EventKind::RawDispatch:
        // Opening and closing are the host's own business; everything else may be sent at any time.
        if (event.number != code(GuiOpcode::Open) && event.number != code(GuiOpcode::Close)) {
          module.dispatch(event.number, event.pin, static_cast<int32_t>(event.bits));
        }
        break;
    }
    monitor_.scan(index_, writes);
  }

  // The module is closed and a new one opened from the pins it left, all or the first few.
  void reopen(const Event& event, std::vector<Write>& writes) {
    std::vector<host::SavedPin> saved = module().savePins();
    if (event.kind == EventKind::ReopenTruncated && event.number >= 0 &&
        static_cast<size_t>(event.number) < saved.size()) {
      saved.resize(static_cast<size_t>(event.number));
    }
    module().close();
    monitor_.scan(index_, writes);
    monitor_.opening(kindFor(saved.size(), profile_), static_cast<int32_t>(saved.size()));
    monitor_.module_ = &host_.restore(library_, saved);
    monitor_.scan(index_, writes);
    monitor_.opened();
  }

  const host::Library& library_;
  const ModuleProfile& profile_;
  const Scenario& scenario_;
  Trace& trace_;
  AllocationWatch* watch_;
  // Before the host, which asks it while it closes its modules at the end.
  RequestFailer failer_;
  host::Host host_;
  ConductMonitor monitor_;
  int32_t index_ = -1;
  bool repeating_ = false;
  std::set<int32_t> wired_;
};

}  // namespace

Trace ScenarioRunner::run(const Scenario& scenario) const {
  reportScenario(scenario);
  Trace trace;
  if (scenario.fault.repeat) {
    // The values that the run without the fault leaves, for the host to hold before the repeat.
    Scenario faultFree = scenario;
    faultFree.fault = Fault{};
    Trace reference;
    runOnce(faultFree, reference, nullptr);
    runOnce(scenario, trace, &reference.finalPins);
  } else {
    runOnce(scenario, trace, nullptr);
  }
  return trace;
}

void ScenarioRunner::runOnce(const Scenario& scenario, Trace& trace,
                             const std::vector<host::SavedPin>* faultFreePins) const {
  LibraryAllocationWatch libraryWatch(library_, allocationWatch());
  AllocationWatch* watch = libraryWatch.watch();
  trace.allocationsWatched = watch != nullptr;
  trace.writes.resize(scenario.events.size() + 1);
  if (scenario.fault.kind == Fault::Kind::Allocation && watch == nullptr) {
    trace.violation = Violation{-1, "no allocation watch", "this program cannot make the modules' allocations fail"};
    return;
  }
  const int64_t exceptionsBefore = host::callsEndedByException();
  if (watch != nullptr) watch->begin(scenario.fault.kind == Fault::Kind::Allocation ? scenario.fault.allocation : 0);
  {
    ScenarioRun run(library_, profile_, scenario, trace, watch);
    try {
      run.open();
      run.play();
      if (faultFreePins != nullptr && !trace.violation) run.repeatWithoutFaults(*faultFreePins);
    } catch (...) {
      run.classifyEnding(std::current_exception());
    }
    run.classifyUnreturnedCalls(exceptionsBefore);
  }
  if (watch != nullptr) trace.allocations = watch->end();
}

void replayScenario(const std::string& modulePath, const Scenario& scenario) {
  std::string error;
  const auto library = loadForChecks(modulePath, error);
  if (!library) return;
  std::optional<ModuleProfile> profile;
  try {
    profile = profileModule(*library);
  } catch (const std::exception&) {
    return;
  }
  const ScenarioRunner runner(*library, *profile);
  runner.run(scenario);
}

}  // namespace zol::semval
