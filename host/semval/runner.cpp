#include "runner.h"

#include <algorithm>
#include <bit>
#include <set>
#include <stdexcept>

#include "pin_values.h"
#include "progress.h"
#include "protocol.h"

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
  ConductMonitor(host::Host& host, const ModuleProfile& profile, Trace& trace)
      : host_(host), profile_(profile), trace_(trace), strayBefore_(host::strayRequestCount()) {}

  void opening(OpenKind kind, int32_t heldPins) {
    kind_ = kind;
    heldAtOpen_ = heldPins;
    registered_ = 0;
    inOpen_ = true;
  }
  void opened() { inOpen_ = false; }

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
    const int64_t stray = host::strayRequestCount();
    if (stray != strayBefore_) {
      violate(eventIndex, "unknown record",
              std::to_string(stray - strayBefore_) + " request(s) came with a record the host never received");
      strayBefore_ = stray;
    }
  }

  void violate(int32_t eventIndex, const std::string& rule, const std::string& detail) {
    if (!trace_.violation) trace_.violation = Violation{eventIndex, rule, detail};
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
    const bool held = entry.result != -1;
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
        writes.push_back(
            {Write::Kind::Value, entry.index,
             isFloat ? describeFloatBits(std::bit_cast<uint32_t>(entry.floatValue)) : std::to_string(entry.value)});
        break;
      case GuiRequest::SetText:
        if (type != code(PinDataType::Text)) {
          violate(eventIndex, "request for the pin type", "SetText on non-text " + pinText);
        }
        writes.push_back({Write::Kind::Text, entry.index, entry.text});
        break;
      case GuiRequest::SetChoices:
        if (type != code(PinDataType::List)) {
          violate(eventIndex, "request for the pin type", "SetChoices on non-list " + pinText);
        } else if (entry.value != 1000) {
          violate(eventIndex, "request arguments",
                  "SetChoices on " + pinText + " gives " + std::to_string(entry.value) + " as value instead of 1000");
        }
        writes.push_back({Write::Kind::Choices, entry.index, entry.text});
        break;
      default: break;
    }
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
    if (kind_ == OpenKind::Restored) {
      violate(eventIndex, "pins declared at a restored open", what + " although the host holds all its pins");
      return;
    }
    const bool matches = position >= 0 && static_cast<size_t>(position) < profile_.pins.size() &&
                         profile_.pins[static_cast<size_t>(position)].dataType == entry.index &&
                         profile_.pins[static_cast<size_t>(position)].direction == entry.value &&
                         profile_.pins[static_cast<size_t>(position)].name == entry.text;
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
  host::Module* module_ = nullptr;

private:
  host::Host& host_;
  const ModuleProfile& profile_;
  Trace& trace_;
  int64_t strayBefore_;
  size_t seen_ = 0;
  size_t faultsSeen_ = 0;
  OpenKind kind_ = OpenKind::New;
  int32_t heldAtOpen_ = 0;
  int32_t registered_ = 0;
  bool inOpen_ = false;
  std::set<std::string> notes_;
};

OpenKind kindFor(size_t heldPins, const ModuleProfile& profile) {
  return heldPins < profile.pins.size() ? OpenKind::OlderPatch : OpenKind::Restored;
}

}  // namespace

std::string describeWrite(const Write& write) {
  return host::describeWrite(write.pin, write.kind,
                             write.kind == Write::Kind::Value ? write.value : shortText(write.value));
}

std::string describeWrites(const std::vector<Write>& writes, size_t limit) {
  if (writes.empty()) return "nothing";
  std::string text;
  for (size_t i = 0; i < writes.size() && i < limit; ++i) text += (i > 0 ? ", " : "") + describeWrite(writes[i]);
  if (writes.size() > limit) text += ", ... (" + std::to_string(writes.size()) + " writes)";
  return text;
}

Trace ScenarioRunner::run(const Scenario& scenario, const RunOptions& options) const {
  Trace trace;
  host::Host host(scenario.reportMode);
  host.maxDepth = reportNestingLimit;
  ConductMonitor monitor(host, profile_, trace);
  trace.writes.resize(scenario.events.size() + 1);
  int32_t index = -1;
  try {
    reportEvent(-1);
    if (options.restoreFrom) {
      monitor.opening(kindFor(options.restoreFrom->size(), profile_),
                      static_cast<int32_t>(options.restoreFrom->size()));
      monitor.module_ = &host.restore(library_, *options.restoreFrom);
    } else {
      monitor.opening(OpenKind::New, 0);
      monitor.module_ = &host.add(library_);
    }
    monitor.scan(-1, trace.writes[0]);
    monitor.opened();
    for (const Event& event : scenario.events) {
      if (trace.violation && !options.continueAfterViolation) break;
      ++index;
      reportEvent(index);
      host::Module& module = *monitor.module_;
      std::vector<Write>& writes = trace.writes[static_cast<size_t>(index) + 1];
      const bool held = module.holdsPin(event.pin);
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
          host.reportMode = static_cast<host::ReportMode>(static_cast<uint32_t>(event.number) % 3);
          break;
        case EventKind::Reopen:
        case EventKind::ReopenTruncated: {
          std::vector<host::SavedPin> saved = module.savePins();
          if (event.kind == EventKind::ReopenTruncated && event.number >= 0 &&
              static_cast<size_t>(event.number) < saved.size()) {
            saved.resize(static_cast<size_t>(event.number));
          }
          module.close();
          monitor.scan(index, writes);
          monitor.opening(kindFor(saved.size(), profile_), static_cast<int32_t>(saved.size()));
          monitor.module_ = &host.restore(library_, saved);
          monitor.scan(index, writes);
          monitor.opened();
          break;
        }
        case EventKind::RawDispatch:
          // Opening and closing are the host's own business; everything else may be sent at any time.
          if (event.number != code(GuiOpcode::Open) && event.number != code(GuiOpcode::Close)) {
            module.dispatch(event.number, event.pin, static_cast<int32_t>(event.bits));
          }
          break;
      }
      monitor.scan(index, writes);
    }
    trace.finalPins = monitor.module_->savePins();
  } catch (const host::ModuleFault& fault) {
    monitor.violate(index, fault.endlessLoop() ? moduleHangRule : moduleCrashRule, fault.what());
  } catch (const std::exception& error) {
    monitor.violate(index, "host refused", error.what());
  }
  return trace;
}

}  // namespace zol::semval
