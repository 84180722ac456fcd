#include "scenario_description.h"

#include "hostile_values.h"
#include "protocol.h"

namespace zol::semval {

std::string describeEvent(const Event& event) {
  const std::string pin = "pin " + std::to_string(event.pin);
  switch (event.kind) {
    case EventKind::SetInt: return pin + " <- " + std::to_string(event.number);
    case EventKind::SetFloat: return pin + " <- " + describeFloatBits(event.bits);
    case EventKind::SetText: return pin + " <- text " + describeText(event.text);
    case EventKind::Report: return "host reports " + pin + " changed, value unchanged";
    case EventKind::ConnectList:
      return pin + " wired to a list control: choices " + describeText(event.text) + ", choice " +
             std::to_string(event.number);
    case EventKind::ChangeChoices:
      return "choices of the list wired to " + pin + " become " + describeText(event.text) + " (module not told)";
    case EventKind::Disconnect: return pin + " unwired";
    case EventKind::SetReportMode: {
      static const char* const modes[] = {"always", "only when changed", "never"};
      return std::string("host now reports the module's own writes ") + modes[static_cast<uint32_t>(event.number) % 3];
    }
    case EventKind::Reopen: return "module closed, a new one opened from the pins it left";
    case EventKind::ReopenTruncated:
      return "module closed, a new one opened from its first " + std::to_string(event.number) +
             " pins only (an older patch)";
    case EventKind::RawDispatch:
      return "dispatcher opcode " + std::to_string(event.number) + ", index " + std::to_string(event.pin) + ", value " +
             std::to_string(static_cast<int32_t>(event.bits));
  }
  return "?";
}

std::string describeStart(const Start& start) {
  if (start.kind == Start::Kind::New) return "a new module is opened";
  if (start.pinCount < 0) return "a module is restored from the pins a new module leaves";
  return "a module is restored from the first " + std::to_string(start.pinCount) +
         " pins a new module leaves (an older patch)";
}

std::string describeFault(const Fault& fault) {
  std::string text;
  switch (fault.kind) {
    case Fault::Kind::None: return text;
    case Fault::Kind::Allocation: text = "allocation " + std::to_string(fault.allocation) + " failing"; break;
    case Fault::Kind::Request:
      text = std::string("the host answering ") + requestName(fault.request) + " #" + std::to_string(fault.occurrence) +
             " with " + failedAnswerName(fault.answer);
      break;
    case Fault::Kind::LostWrites:
      text = "the host losing what the module writes during event " + std::to_string(fault.event + 1);
      break;
  }
  if (fault.repeat) text += ", then every event again without faults";
  return text;
}

std::vector<std::string> describeScenario(const Scenario& scenario) {
  static const char* const modes[] = {"always", "only when changed", "never"};
  std::string first = describeStart(scenario.start);
  if (scenario.reportMode != host::ReportMode::Always) {
    first += std::string(", the host reporting the module's own writes ") +
             modes[static_cast<uint32_t>(scenario.reportMode) % 3];
  }
  if (scenario.fault.kind != Fault::Kind::None) first += "; " + describeFault(scenario.fault);
  std::vector<std::string> lines = {"0. " + first};
  for (size_t i = 0; i < scenario.events.size(); ++i) {
    lines.push_back(std::to_string(i + 1) + ". " + describeEvent(scenario.events[i]));
  }
  return lines;
}

}  // namespace zol::semval
