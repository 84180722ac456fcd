// What semval does to a module: a scenario is a report mode and a list of host events, each small
// enough to copy into a crash record and described in words for the report. Texts are kept as
// recipes (a pattern, a length, a byte, a seed) and made only when the event runs, so that a
// 100,000-byte text costs a few bytes to remember, to shrink and to send from a child process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zol/host/host.h"

namespace zol::semval {

// How a text is made.
enum class TextPattern : uint8_t {
  Literal,       // entry `seed` of literalTexts()
  Repeat,        // `length` times `byte`
  AllBytes,      // the bytes 1 to 255 in turn, `length` bytes
  Digits,        // `length` random decimal digits
  RandomBytes,   // `length` random bytes 1 to 255
  RandomWords,   // words, numbers, '=' and ',' at random, cut to `length`
  Entries,       // a comma list of `length` entries "c0,c1,...", every third with a value
  ListOfLength,  // a comma list cut to exactly `length` characters
  WideMixed,     // as a wide text: `length` random UTF-16 units, lone surrogates and pairs included
};

// A small generator whose numbers are the same on every target and standard library, so that a seed
// reproduces a run anywhere.
class Random {
public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // 0 to bound - 1; bound must be above 0.
  uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
  bool chance(uint32_t percent) { return below(100) < percent; }

private:
  uint64_t state_;
};

// Mixes a seed with a name, so that every check and module gets its own stream of numbers.
uint64_t mixSeed(uint64_t seed, const std::string& name);

struct TextSpec {
  TextPattern pattern = TextPattern::Literal;
  uint8_t byte = 0;
  uint32_t length = 0;
  uint32_t seed = 0;
};

// Ordinary and troublesome texts a user or a wired module could send.
const std::vector<std::string>& literalTexts();

std::string makeText(const TextSpec& spec);
std::u16string makeWideText(const TextSpec& spec);
std::string describeText(const TextSpec& spec);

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

std::string describeEvent(const Event& event);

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

std::string describeStart(const Start& start);
// "allocation 17 failing", "the host answering GetText #3 with null", "the host losing what the module
// writes during event 4"; empty without a fault.
std::string describeFault(const Fault& fault);
// The numbered lines of a report: how the scenario starts and each event.
std::vector<std::string> describeScenario(const Scenario& scenario);

// The answers a failing host can give to a request: those for GetChoices depend on whether it asks
// for the length (no buffer) or for the text.
std::vector<FailedAnswer> failedAnswersFor(int32_t opcode, bool asksLength);
// "-1", "null", "0", "-2147483648", "2147483648", "8589934592", "unterminated"
const char* failedAnswerName(FailedAnswer answer);
std::optional<FailedAnswer> failedAnswerNamed(const std::string& name);

// Compact bytes for crash records: a parent process rebuilds the scenario from them.
std::string serializeScenario(const Scenario& scenario, size_t eventCount);
std::optional<Scenario> deserializeScenario(const std::string& bytes);

// Hostile numbers.
const std::vector<int32_t>& hostileIntegers();
const std::vector<uint32_t>& hostileFloatBits();
std::string describeFloatBits(uint32_t bits);

// A pin as the module declares it at a new open.
struct PinProfile {
  int32_t dataType = 0;
  int32_t direction = 0;
  std::string name;
};

// What semval learns about a module by opening one new object of it.
struct ModuleProfile {
  std::vector<PinProfile> pins;
  // A List pin that carries data (input or output), not a parameter: such modules rebuild lists at open.
  bool hasListDataPin = false;
  std::vector<host::SavedPin> defaults;  // the pins as a new module leaves them
  // For each list pin that a new module gives a choices text: the numbers of its choices.
  std::vector<std::vector<int32_t>> choiceValues;
};

// The numbers a choices text gives its entries: a written "=number", else one more than the last.
std::vector<int32_t> choiceNumbers(const std::string& choices);

// Opens one new module in a throw-away host. Empty pins when the module declares none.
ModuleProfile profileModule(const host::Library& library);

std::string describePin(const ModuleProfile& profile, int32_t pin);

// Random events over the pins a module holds, with ordinary values mostly and hostile ones now and then.
class EventGenerator {
public:
  EventGenerator(const ModuleProfile& profile, uint64_t seed) : profile_(profile), random_(seed) {}

  // Only values a user can pick: list parameters take one of their choices, bools 0 or 1.
  void pickableValuesOnly() { pickableOnly_ = true; }

  // Which events beyond pin changes, wiring and reports a sequence may hold; none unless named.
  struct Mix {
    bool reportModes = false;  // changes of how the host reports writes
    bool reopen = false;       // closing and reopening the module
  };

  std::vector<Event> sequence(size_t length, Mix mix);
  Event valueFor(int32_t pin);
  Event event(Mix mix);
  Random& random() { return random_; }

private:
  TextSpec text();
  TextSpec choices();
  int32_t pin();

  const ModuleProfile& profile_;
  Random random_;
  bool pickableOnly_ = false;
};

}  // namespace zol::semval
