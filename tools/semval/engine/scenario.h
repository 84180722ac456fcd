// What semval does to a module: a scenario is a report mode, how the first module comes to be, what
// fails, and a list of host events, each small enough to copy into a crash record (its texts are
// recipes). Its words for reports are in scenario_description.h, its bytes in scenario_serialization.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text_recipes.h"
#include "zol/host/host.h"

namespace zol::semval {

enum class EventKind : uint8_t {
  SetInt,           // the user sets `pin` to `number` (list, bool and int pins; any pin in fact)
  SetFloat,         // the user sets `pin` to the float with bits `bits`
  SetText,          // the user sets `pin` to `text`
  Report,           // the host reports `pin` changed without changing it
  ConnectList,      // `pin` is wired to a list control with choices `text` and choice `number`
  ChangeChoices,    // the wired list's choices become `text`, and the module is not told
  Disconnect,       // `pin` loses its wire
  SetReportMode,    // from now on the host reports the module's own writes: `number` 0 always, 1 on change, 2 never
  Reopen,           // the module is closed and a new one is opened from the pins it left
  ReopenTruncated,  // as Reopen, but from its first `number` pins only, as from an older patch
  RawDispatch,      // dispatcher call with opcode `number`, index `pin`, value `bits`, no pointer
};

struct Event {
  EventKind kind = EventKind::Report;
  int32_t pin = 0;
  int32_t number = 0;
  uint32_t bits = 0;
  TextSpec text;
};

// How a scenario's first module comes to be.
struct Start {
  enum class Kind : uint8_t {
    New,       // made and opened as the host does when the user places it
    Restored,  // opened from the pins that a new module leaves, as from a saved patch
  };
  Kind kind = Kind::New;
  // Restored: from the first pinCount of those pins only, as from an older patch; all when -1.
  int32_t pinCount = -1;
};

// What a failing host answers in place of its own (see FailingAnswer).
enum class FailedAnswer : uint8_t {
  MinusOne,      // -1
  Null,          // 0 for a text's address
  Zero,          // 0 for a choices text's length: not even room for its terminator
  MostNegative,  // -2147483648 for a length
  TwoTo31,       // 2147483648 for a length, where an address is wider than 32 bits
  TwoTo33,       // 8589934592 for a length, where an address is wider than 32 bits
  Unterminated,  // a choices text without its terminator within the capacity given
};

// What fails while a scenario runs: one allocation of the modules, one answer of the host, or the
// host losing what the module writes during one event.
struct Fault {
  enum class Kind : uint8_t { None, Allocation, Request, LostWrites };
  Kind kind = Kind::None;
  uint32_t allocation = 0;  // Allocation: the modules' allocation that fails, counted from 1
  int32_t request = 0;      // Request: the request's opcode
  uint32_t occurrence = 0;  // Request: which one of them fails, counted from 1
  FailedAnswer answer = FailedAnswer::MinusOne;
  int32_t event = -1;  // LostWrites: the event (from 0) after which the host holds what it held before
  // Afterwards the host is given the values that the run without the fault leaves, and the same
  // module takes every event once more, without any fault: is it still usable?
  bool repeat = false;
};

// Everything a run needs, so that a recorded scenario repeats exactly what ran.
struct Scenario {
  host::ReportMode reportMode = host::ReportMode::Always;
  Start start;
  Fault fault;
  std::vector<Event> events;
};

// The same scenario with other events.
Scenario withEvents(const Scenario& scenario, std::vector<Event> events);

// The answers a failing host can give to a request: those for GetChoices depend on whether it asks
// for the length (no buffer) or for the text.
std::vector<FailedAnswer> failedAnswersFor(int32_t opcode, bool asksLength);
// "-1", "null", "0", "-2147483648", "2147483648", "8589934592", "unterminated"
const char* failedAnswerName(FailedAnswer answer);
std::optional<FailedAnswer> failedAnswerNamed(const std::string& name);

}  // namespace zol::semval
