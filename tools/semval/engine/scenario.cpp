#include "scenario.h"

#include <bit>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "ansi_text.h"
#include "pin_values.h"
#include "protocol.h"

namespace zol::semval {
namespace {

std::string hexByte(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof(buffer), "\\x%02x", value & 0xFFu);
  return buffer;
}

std::string escaped(const std::string& text, size_t limit) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += hexByte(c);
    }
  }
  out += text.size() > limit ? "\"..." : "\"";
  return out;
}

const char* const wordPool[] = {"one", "Twenty", "first", "twentieth", "true",      "FALSE", "no",
                                "yes", "a",      "B",     "0",         "-5",        "3.5",   "0x1f",
                                "  ",  "nan",    "=",     ",",         "<NO LIST>", "=,",    "007",
                                "-0",  "1e9",    "on",    "Off",       "x=",        "\t",    "2147483648"};

void putWord(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFFu);
}

bool takeWord(const std::string& in, size_t& at, uint32_t& value) {
  if (at + 4 > in.size()) return false;
  value = 0;
  for (int shift = 0; shift < 32; shift += 8)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(in[at++])) << shift;
  return true;
}

}  // namespace

uint64_t Random::next() {
  // splitmix64: tiny, fast, and the same numbers everywhere.
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t mixSeed(uint64_t seed, const std::string& name) {
  uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ull;
  }
  Random random(seed ^ hash);
  return random.next();
}

const std::vector<std::string>& literalTexts() {
  static const std::vector<std::string> texts = {"",
                                                 "0",
                                                 "-0",
                                                 "1",
                                                 "-1",
                                                 "7",
                                                 "10",
                                                 "2147483647",
                                                 "2147483648",
                                                 "-2147483648",
                                                 "-2147483649",
                                                 "4294967296",
                                                 "99999999999999999999999999",
                                                 "0x7fffffff",
                                                 "0xffffffff",
                                                 "0x",
                                                 "-0x80000000",
                                                 "010",
                                                 "09",
                                                 "1e38",
                                                 "1e39",
                                                 "-1e39",
                                                 "1e-45",
                                                 "1e-46",
                                                 "3.4028235e38",
                                                 "nan",
                                                 "NaN",
                                                 "-nan",
                                                 "inf",
                                                 "-inf",
                                                 "infinity",
                                                 " ",
                                                 "  1  ",
                                                 "=",
                                                 "==",
                                                 ",",
                                                 ",,,",
                                                 "=,=",
                                                 "a=",
                                                 "=a",
                                                 "a=b,c=d",
                                                 "true",
                                                 "FALSE",
                                                 "yes",
                                                 "no",
                                                 "twenty",
                                                 "twentieth",
                                                 "first",
                                                 "one hundred",
                                                 "<NO LIST>",
                                                 "<No List>",
                                                 "a=1,b,c",
                                                 "a=2147483647,b",
                                                 "a=-2147483648,b",
                                                 "x=abc,y",
                                                 "\t\r\n",
                                                 "\x7f",
                                                 "\xff",
                                                 "\xa0",
                                                 "1.5",
                                                 "-1.5",
                                                 "0.49999997",
                                                 "2.5",
                                                 "1,5",
                                                 "1.#INF",
                                                 "1e",
                                                 "e5",
                                                 "--1",
                                                 "+1",
                                                 "+-1",
                                                 ".",
                                                 "-.",
                                                 "1..2",
                                                 "Zero=0,One=1",
                                                 "A=B,B=A",
                                                 "A=,=B",
                                                 "a=b=c",
                                                 "One,Two,Three",
                                                 " , = , ",
                                                 "\xe9t\xe9",
                                                 "\x80\x81\x82",
                                                 "0=0,1=1,2=2",
                                                 "TRUE=FALSE,FALSE=TRUE",
                                                 "1=2,2=3,3=1",
                                                 "-2147483648=2147483647"};
  return texts;
}

std::string makeText(const TextSpec& spec) {
  Random random(spec.seed);
  std::string text;
  switch (spec.pattern) {
    case TextPattern::Literal: return literalTexts()[spec.seed % literalTexts().size()];
    case TextPattern::Repeat: return std::string(spec.length, static_cast<char>(spec.byte == 0 ? 'a' : spec.byte));
    case TextPattern::AllBytes:
      for (uint32_t i = 0; i < spec.length; ++i) text += static_cast<char>(1 + (spec.byte + i) % 255);
      return text;
    case TextPattern::Digits:
      for (uint32_t i = 0; i < spec.length; ++i) text += static_cast<char>('0' + random.below(10));
      return text;
    case TextPattern::RandomBytes:
      for (uint32_t i = 0; i < spec.length; ++i) text += static_cast<char>(1 + random.below(255));
      return text;
    case TextPattern::RandomWords:
      while (text.size() < spec.length) text += wordPool[random.below(sizeof(wordPool) / sizeof(wordPool[0]))];
      text.resize(spec.length);
      return text;
    case TextPattern::Entries:
      for (uint32_t i = 0; i < spec.length; ++i) {
        if (i > 0) text += ',';
        // Appended piece by piece: GCC 12 at -O3 falsely warns (-Wrestrict) about a literal put
        // before a temporary string.
        text += 'c';
        text += std::to_string(i);
        if (i % 3 == 2) {
          text += '=';
          text += std::to_string(static_cast<int64_t>(i) * 7 - 3);
        }
      }
      return text;
    case TextPattern::ListOfLength:
      for (uint32_t i = 0; text.size() < spec.length; ++i) text += (i > 0 ? ",entry" : "entry") + std::to_string(i);
      text.resize(spec.length);
      return text;
    case TextPattern::WideMixed: return wideToAnsi(makeWideText(spec));
  }
  return text;
}

std::u16string makeWideText(const TextSpec& spec) {
  if (spec.pattern != TextPattern::WideMixed) return ansiToWide(makeText(spec));
  static const char16_t units[] = {u'a',   u'Z',   u'5',   u',',   u'=',   u' ',   0x00E9, 0x00FF, 0x20AC, 0x4E2D,
                                   0xFFFF, 0xFFFE, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x0080, 0x009F, 0x0001, 0x007F};
  Random random(spec.seed);
  std::u16string text;
  while (text.size() < spec.length) {
    if (random.chance(10)) {
      text += static_cast<char16_t>(0xD83D);  // a well-formed pair
      text += static_cast<char16_t>(0xDE00);
    } else {
      text += units[random.below(sizeof(units) / sizeof(units[0]))];
    }
  }
  text.resize(spec.length);
  return text;
}

std::string describeText(const TextSpec& spec) {
  const std::string length = std::to_string(spec.length);
  const std::string seed = " (seed " + std::to_string(spec.seed) + ")";
  switch (spec.pattern) {
    case TextPattern::Literal: return escaped(makeText(spec), 60);
    case TextPattern::Repeat: return length + " times " + escaped(std::string(1, static_cast<char>(spec.byte)), 4);
    case TextPattern::AllBytes: return length + " bytes cycling through 1 to 255 from " + std::to_string(spec.byte + 1);
    case TextPattern::Digits: return length + " random digits" + seed;
    case TextPattern::RandomBytes: return length + " random bytes" + seed;
    case TextPattern::RandomWords: {
      const std::string text = makeText(spec);
      return text.size() <= 60 ? escaped(text, 60) : length + " bytes of words" + seed;
    }
    case TextPattern::Entries: return "a list of " + length + " entries " + escaped(makeText(spec), 40);
    case TextPattern::ListOfLength: return "a list text of exactly " + length + " characters";
    case TextPattern::WideMixed: return length + " random UTF-16 units with lone surrogates" + seed;
  }
  return "?";
}

const std::vector<int32_t>& hostileIntegers() {
  static const std::vector<int32_t> values = {
      0,    1,    -1,    2,     3,     5,        10,      255,         256,     999,         1000,      1001,
      4999, 5000, 65535, 65536, -1000, 16777217, INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1, 2000000000};
  return values;
}

const std::vector<uint32_t>& hostileFloatBits() {
  static const std::vector<uint32_t> bits = {std::bit_cast<uint32_t>(0.0f),
                                             std::bit_cast<uint32_t>(-0.0f),
                                             std::bit_cast<uint32_t>(1.0f),
                                             std::bit_cast<uint32_t>(-1.0f),
                                             std::bit_cast<uint32_t>(0.5f),
                                             std::bit_cast<uint32_t>(-0.5f),
                                             std::bit_cast<uint32_t>(2.5f),
                                             std::bit_cast<uint32_t>(-2.5f),
                                             std::bit_cast<uint32_t>(0.49999997f),
                                             0x7FC00000u /* quiet NaN */,
                                             0xFFC00000u /* negative NaN */,
                                             0x7F800001u /* signalling NaN */,
                                             0x7FFFFFFFu /* NaN, all payload */,
                                             0x7F800000u /* +inf */,
                                             0xFF800000u /* -inf */,
                                             0x00000001u /* smallest denormal */,
                                             0x007FFFFFu /* largest denormal */,
                                             0x80000001u /* -smallest denormal */,
                                             std::bit_cast<uint32_t>(FLT_MIN),
                                             std::bit_cast<uint32_t>(FLT_MAX),
                                             std::bit_cast<uint32_t>(-FLT_MAX),
                                             std::bit_cast<uint32_t>(1e-30f),
                                             std::bit_cast<uint32_t>(1e30f),
                                             std::bit_cast<uint32_t>(-1e30f),
                                             std::bit_cast<uint32_t>(2147483520.0f),
                                             std::bit_cast<uint32_t>(2147483648.0f),
                                             std::bit_cast<uint32_t>(-2147483648.0f),
                                             std::bit_cast<uint32_t>(-2147483904.0f),
                                             std::bit_cast<uint32_t>(4294967296.0f),
                                             std::bit_cast<uint32_t>(16777216.0f),
                                             std::bit_cast<uint32_t>(1e10f),
                                             std::bit_cast<uint32_t>(0.1f),
                                             std::bit_cast<uint32_t>(99999.5f)};
  return bits;
}

std::string describeFloatBits(uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  char hex[16];
  std::snprintf(hex, sizeof(hex), "0x%08x", static_cast<unsigned>(bits));
  if (value != value) return std::string("NaN (bits ") + hex + ")";
  const bool denormal = (bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0;
  const bool unusual = denormal || bits == 0x80000000u || (bits & 0x7F800000u) == 0x7F800000u;
  return host::formatFloat(value) + (unusual ? std::string(" (bits ") + hex + ")" : std::string());
}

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

Scenario withEvents(const Scenario& scenario, std::vector<Event> events) {
  Scenario other = scenario;
  other.events = std::move(events);
  return other;
}

std::string describeStart(const Start& start) {
  if (start.kind == Start::Kind::New) return "a new module is opened";
  if (start.pinCount < 0) return "a module is restored from the pins a new module leaves";
  return "a module is restored from the first " + std::to_string(start.pinCount) +
         " pins a new module leaves (an older patch)";
}

namespace {

const FailedAnswer everyFailedAnswer[] = {FailedAnswer::MinusOne,     FailedAnswer::Null,    FailedAnswer::Zero,
                                          FailedAnswer::MostNegative, FailedAnswer::TwoTo31, FailedAnswer::TwoTo33,
                                          FailedAnswer::Unterminated};

}  // namespace

const char* failedAnswerName(FailedAnswer answer) {
  switch (answer) {
    case FailedAnswer::MinusOne: return "-1";
    case FailedAnswer::Null: return "null";
    case FailedAnswer::Zero: return "0";
    case FailedAnswer::MostNegative: return "-2147483648";
    case FailedAnswer::TwoTo31: return "2147483648";
    case FailedAnswer::TwoTo33: return "8589934592";
    case FailedAnswer::Unterminated: return "unterminated";
  }
  return "?";
}

std::optional<FailedAnswer> failedAnswerNamed(const std::string& name) {
  for (const FailedAnswer answer : everyFailedAnswer) {
    if (name == failedAnswerName(answer)) return answer;
  }
  return std::nullopt;
}

std::vector<FailedAnswer> failedAnswersFor(int32_t opcode, bool asksLength) {
  switch (static_cast<GuiRequest>(opcode)) {
    case GuiRequest::GetValue: return {FailedAnswer::MinusOne};
    case GuiRequest::GetText: return {FailedAnswer::Null, FailedAnswer::MinusOne};
    case GuiRequest::GetChoices: {
      if (!asksLength) return {FailedAnswer::Unterminated};
      std::vector<FailedAnswer> answers = {FailedAnswer::Zero, FailedAnswer::MinusOne, FailedAnswer::MostNegative};
      // Lengths beyond 32 bits only travel where the answer is as wide as an address.
      if (sizeof(intptr_t) > 4) answers.insert(answers.end(), {FailedAnswer::TwoTo31, FailedAnswer::TwoTo33});
      return answers;
    }
    default: return {};
  }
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

std::string serializeScenario(const Scenario& scenario, size_t eventCount) {
  std::string out = "SV2";
  out += static_cast<char>(scenario.reportMode);
  out += static_cast<char>(scenario.start.kind);
  putWord(out, static_cast<uint32_t>(scenario.start.pinCount));
  const Fault& fault = scenario.fault;
  out += static_cast<char>(fault.kind);
  putWord(out, fault.allocation);
  putWord(out, static_cast<uint32_t>(fault.request));
  putWord(out, fault.occurrence);
  out += static_cast<char>(fault.answer);
  putWord(out, static_cast<uint32_t>(fault.event));
  out += static_cast<char>(fault.repeat ? 1 : 0);
  const size_t count = eventCount < scenario.events.size() ? eventCount : scenario.events.size();
  putWord(out, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const Event& event = scenario.events[i];
    out += static_cast<char>(event.kind);
    putWord(out, static_cast<uint32_t>(event.pin));
    putWord(out, static_cast<uint32_t>(event.number));
    putWord(out, event.bits);
    out += static_cast<char>(event.text.pattern);
    out += static_cast<char>(event.text.byte);
    putWord(out, event.text.length);
    putWord(out, event.text.seed);
  }
  return out;
}

std::optional<Scenario> deserializeScenario(const std::string& bytes) {
  constexpr size_t headerSize = 3 + 1 + 1 + 4 + 1 + 4 + 4 + 4 + 1 + 4 + 1 + 4;
  if (bytes.size() < headerSize || bytes.compare(0, 3, "SV2") != 0) return std::nullopt;
  Scenario scenario;
  size_t at = 3;
  scenario.reportMode = static_cast<host::ReportMode>(bytes[at++]);
  scenario.start.kind = static_cast<Start::Kind>(bytes[at++]);
  uint32_t word = 0;
  takeWord(bytes, at, word);
  scenario.start.pinCount = static_cast<int32_t>(word);
  Fault& fault = scenario.fault;
  fault.kind = static_cast<Fault::Kind>(bytes[at++]);
  takeWord(bytes, at, fault.allocation);
  takeWord(bytes, at, word);
  fault.request = static_cast<int32_t>(word);
  takeWord(bytes, at, fault.occurrence);
  fault.answer = static_cast<FailedAnswer>(bytes[at++]);
  takeWord(bytes, at, word);
  fault.event = static_cast<int32_t>(word);
  fault.repeat = bytes[at++] != 0;
  uint32_t count = 0;
  if (!takeWord(bytes, at, count)) return std::nullopt;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 23 > bytes.size()) return std::nullopt;
    Event event;
    event.kind = static_cast<EventKind>(bytes[at++]);
    takeWord(bytes, at, word);
    event.pin = static_cast<int32_t>(word);
    takeWord(bytes, at, word);
    event.number = static_cast<int32_t>(word);
    takeWord(bytes, at, event.bits);
    event.text.pattern = static_cast<TextPattern>(bytes[at++]);
    event.text.byte = static_cast<uint8_t>(bytes[at++]);
    takeWord(bytes, at, event.text.length);
    takeWord(bytes, at, event.text.seed);
    scenario.events.push_back(event);
  }
  return scenario;
}

std::vector<int32_t> choiceNumbers(const std::string& choices) {
  std::vector<int32_t> numbers;
  if (choices.empty()) return numbers;
  int64_t next = 0;
  size_t start = 0;
  while (start <= choices.size()) {
    size_t end = choices.find(',', start);
    if (end == std::string::npos) end = choices.size();
    const std::string entry = choices.substr(start, end - start);
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) {
      char* parsedEnd = nullptr;
      const std::string written = entry.substr(equals + 1);
      const long long value = std::strtoll(written.c_str(), &parsedEnd, 10);
      if (!written.empty() && parsedEnd != nullptr && *parsedEnd == '\0') next = value;
    }
    numbers.push_back(static_cast<int32_t>(next));
    ++next;
    start = end + 1;
  }
  return numbers;
}

ModuleProfile profileModule(const host::Library& library) {
  ModuleProfile profile;
  host::Host host(host::ReportMode::Never);
  host::Module& module = host.add(library);
  for (int32_t i = 0; i < module.pinCount(); ++i) {
    const host::Pin& pin = module.pin(i);
    profile.pins.push_back({pin.dataType, pin.direction, pin.name});
    if (pin.dataType == code(PinDataType::List) && pin.direction != static_cast<int32_t>(PinDirection::Parameter)) {
      profile.hasListDataPin = true;
    }
  }
  profile.defaults = module.savePins();
  for (const host::SavedPin& pin : profile.defaults) {
    const bool list = pin.dataType == code(PinDataType::List);
    profile.choiceValues.push_back(list ? choiceNumbers(wideToAnsi(pin.choices)) : std::vector<int32_t>());
  }
  return profile;
}

std::string describePin(const ModuleProfile& profile, int32_t pin) {
  static const char* const directions[] = {"input", "output", "?", "parameter"};
  std::string text = "pin " + std::to_string(pin);
  if (pin < 0 || static_cast<size_t>(pin) >= profile.pins.size()) return text;
  const PinProfile& declared = profile.pins[static_cast<size_t>(pin)];
  static const char* const types[] = {"List", "Text", "?", "?", "Bool", "?", "Float", "?", "Int"};
  const char* type = declared.dataType >= 0 && declared.dataType <= 8 ? types[declared.dataType] : "?";
  const char* direction = declared.direction >= 0 && declared.direction <= 3 ? directions[declared.direction] : "?";
  return text + " \"" + declared.name + "\" (" + type + " " + direction + ")";
}

// ---- EventGenerator ---------------------------------------------------------------------------------

int32_t EventGenerator::pin() {
  if (profile_.pins.empty()) return 0;
  return static_cast<int32_t>(random_.below(static_cast<uint32_t>(profile_.pins.size())));
}

TextSpec EventGenerator::text() {
  TextSpec spec;
  spec.seed = static_cast<uint32_t>(random_.next());
  const uint32_t roll = random_.below(100);
  if (roll < 55) {
    spec.pattern = TextPattern::Literal;
    spec.seed %= static_cast<uint32_t>(literalTexts().size());
  } else if (roll < 72) {
    spec.pattern = TextPattern::RandomWords;
    spec.length = 1 + random_.below(40);
  } else if (roll < 82) {
    spec.pattern = TextPattern::Digits;
    spec.length = 1 + random_.below(30);
  } else if (roll < 89) {
    spec.pattern = TextPattern::Entries;
    spec.length = random_.below(20);
  } else if (roll < 95) {
    static const uint32_t lengths[] = {999, 1000, 1001, 1, 2, 50};
    spec.pattern = TextPattern::Repeat;
    spec.byte = static_cast<uint8_t>(1 + random_.below(255));
    spec.length = lengths[random_.below(6)];
  } else {
    spec.pattern = TextPattern::RandomBytes;
    spec.length = 1 + random_.below(64);
  }
  return spec;
}

TextSpec EventGenerator::choices() {
  TextSpec spec;
  spec.seed = static_cast<uint32_t>(random_.next());
  const uint32_t roll = random_.below(100);
  if (roll < 60) {
    spec.pattern = TextPattern::Entries;
    spec.length = random_.below(13);
  } else if (roll < 75) {
    spec.pattern = TextPattern::Literal;
    spec.seed %= static_cast<uint32_t>(literalTexts().size());
  } else if (roll < 85) {
    static const uint32_t lengths[] = {999, 1000, 1001};
    spec.pattern = TextPattern::ListOfLength;
    spec.length = lengths[random_.below(3)];
  } else if (roll < 95) {
    spec.pattern = TextPattern::WideMixed;
    spec.length = 1 + random_.below(40);
  } else {
    spec.pattern = TextPattern::RandomWords;
    spec.length = 1 + random_.below(40);
  }
  return spec;
}

Event EventGenerator::valueFor(int32_t pin) {
  Event event;
  event.pin = pin;
  const int32_t dataType =
      static_cast<size_t>(pin) < profile_.pins.size() ? profile_.pins[static_cast<size_t>(pin)].dataType : 8;
  if (pickableOnly_) {
    const auto& choices = static_cast<size_t>(pin) < profile_.choiceValues.size()
                              ? profile_.choiceValues[static_cast<size_t>(pin)]
                              : std::vector<int32_t>();
    const bool isParameter =
        static_cast<size_t>(pin) < profile_.pins.size() &&
        profile_.pins[static_cast<size_t>(pin)].direction == static_cast<int32_t>(PinDirection::Parameter);
    if (dataType == code(PinDataType::Bool)) {
      return Event{EventKind::SetInt, pin, static_cast<int32_t>(random_.below(2)), 0, {}};
    }
    if (dataType == code(PinDataType::List) && isParameter && !choices.empty()) {
      return Event{EventKind::SetInt, pin, choices[random_.below(static_cast<uint32_t>(choices.size()))], 0, {}};
    }
  }
  const auto hostileInteger = [&] {
    return hostileIntegers()[random_.below(static_cast<uint32_t>(hostileIntegers().size()))];
  };
  switch (static_cast<PinDataType>(dataType)) {
    case PinDataType::Text:
      event.kind = EventKind::SetText;
      event.text = text();
      break;
    case PinDataType::Float: {
      static const float ordinary[] = {0.0f, 1.0f, -1.0f, 0.5f, 2.5f, 10.0f, 100.25f, -3.75f, 1e5f, 0.4f, 7.0f};
      event.kind = EventKind::SetFloat;
      event.bits = random_.chance(70)
                       ? std::bit_cast<uint32_t>(ordinary[random_.below(11)])
                       : hostileFloatBits()[random_.below(static_cast<uint32_t>(hostileFloatBits().size()))];
      break;
    }
    case PinDataType::Bool:
      event.kind = EventKind::SetInt;
      event.number = random_.chance(80) ? static_cast<int32_t>(random_.below(2)) : hostileInteger();
      break;
    case PinDataType::List:
      event.kind = EventKind::SetInt;
      event.number = random_.chance(75) ? static_cast<int32_t>(random_.below(pin == 0 ? 6 : 8)) : hostileInteger();
      break;
    default:
      event.kind = EventKind::SetInt;
      event.number = random_.chance(70) ? static_cast<int32_t>(random_.below(24)) - 3 : hostileInteger();
      break;
  }
  return event;
}

Event EventGenerator::event(Mix mix) {
  const uint32_t roll = random_.below(100);
  Event event;
  if (roll < 52) return valueFor(pin());
  if (roll < 60) {
    event.kind = EventKind::SetInt;  // a passing mode, so that every direction gets its turn
    event.pin = 0;
    event.number = static_cast<int32_t>(random_.below(6));
    return event;
  }
  if (roll < 70) {
    event.kind = EventKind::Report;
    event.pin = pin();
    return event;
  }
  if (roll < 80) {
    event.kind = EventKind::ConnectList;
    event.pin = pin();
    // Mostly List pins, where a wired list means something.
    for (int attempt = 0; attempt < 4 && !profile_.pins.empty(); ++attempt) {
      if (profile_.pins[static_cast<size_t>(event.pin)].dataType == code(PinDataType::List)) break;
      event.pin = pin();
    }
    event.text = choices();
    event.number = static_cast<int32_t>(random_.below(8));
    return event;
  }
  if (roll < 85) {
    event.kind = EventKind::ChangeChoices;
    event.pin = pin();
    event.text = choices();
    return event;
  }
  if (roll < 92) {
    event.kind = EventKind::Disconnect;
    event.pin = pin();
    return event;
  }
  if (roll < 97 && mix.reportModes) {
    event.kind = EventKind::SetReportMode;
    event.number = static_cast<int32_t>(random_.below(3));
    return event;
  }
  if (mix.reopen) {
    event.kind = EventKind::Reopen;
    return event;
  }
  return valueFor(pin());
}

std::vector<Event> EventGenerator::sequence(size_t length, Mix mix) {
  std::vector<Event> events;
  events.reserve(length);
  for (size_t i = 0; i < length; ++i) events.push_back(event(mix));
  return events;
}

}  // namespace zol::semval
