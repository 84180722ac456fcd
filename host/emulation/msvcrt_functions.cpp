// The Windows C runtime (msvcrt) for one emulated thread. Every function is cdecl: the guest pops
// the arguments itself.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "ansi_text.h"
#include "emulation_error.h"
#include "guest_heap.h"
#include "guest_runtime.h"
#include "message_format.h"

namespace zol::emulation {
namespace {

constexpr uint32_t outOfMemory = 12;  // ENOMEM

int32_t sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

uint32_t setErrnoWhenNull(GuestRuntime& runtime, uint32_t result) {
  if (result != 0) return result;
  // errno's own word may be what the exhausted memory could not give; then there is none to set.
  const uint32_t errnoAddress = runtime.errnoAddress();
  if (errnoAddress != 0) runtime.machine.writeWord(errnoAddress, outOfMemory);
  return result;
}

// ---- Start-up and ending

uint32_t amsgExit(GuestRuntime&, HostCall& call) {
  char code[8];
  std::snprintf(code, sizeof(code), "%02u", call.argument(0) % 100);
  throw GuestProblem(std::string("the C runtime ended the module with runtime error R60") + code);
}

uint32_t abortModule(GuestRuntime& runtime, HostCall&) {
  std::string message = "the module called abort";
  std::string output = runtime.output();
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  if (!output.empty())
    message += " after writing \"" + output.substr(output.size() > 200 ? output.size() - 200 : 0) + "\"";
  throw GuestProblem(message);
}

uint32_t initTerm(GuestRuntime& runtime, HostCall& call) {
  Machine& machine = runtime.machine;
  const uint32_t begin = call.argument(0);
  const uint32_t end = call.argument(1);
  for (uint32_t entry = begin; entry < end; entry += 4) {
    const uint32_t function = machine.readWord(entry);
    if (function != 0) machine.call(function, {}, "static initializer at " + machine.describe(function));
  }
  return 0;
}

uint32_t errnoLocation(GuestRuntime& runtime, HostCall&) { return runtime.errnoAddress(); }

// The runtime's locks: with one thread, taking one never has to wait.
uint32_t lock(GuestRuntime&, HostCall&) { return 0; }

// ---- Heap

uint32_t malloc(GuestRuntime& runtime, HostCall& call) {
  return setErrnoWhenNull(runtime, runtime.heap.allocate(call.argument(0)));
}

uint32_t calloc(GuestRuntime& runtime, HostCall& call) {
  return setErrnoWhenNull(runtime, runtime.heap.allocateZeroed(call.argument(0), call.argument(1)));
}

uint32_t realloc(GuestRuntime& runtime, HostCall& call) {
  const uint32_t size = call.argument(1);
  const uint32_t result = runtime.heap.reallocate(call.argument(0), size);
  return size == 0 ? result : setErrnoWhenNull(runtime, result);
}

uint32_t free(GuestRuntime& runtime, HostCall& call) {
  runtime.heap.release(call.argument(0));
  return 0;
}

// ---- Memory and strings

uint32_t memcpy(GuestRuntime& runtime, HostCall& call) {
  // The Windows runtime's memcpy copies overlapping ranges correctly, and code may depend on it.
  Machine& machine = runtime.machine;
  const uint32_t target = call.argument(0);
  const uint32_t size = call.argument(2);
  if (size > 0) std::memmove(machine.writable(target, size), machine.readable(call.argument(1), size), size);
  return target;
}

uint32_t memset(GuestRuntime& runtime, HostCall& call) {
  const uint32_t target = call.argument(0);
  const uint32_t size = call.argument(2);
  if (size > 0) std::memset(runtime.machine.writable(target, size), static_cast<int>(call.argument(1) & 0xFF), size);
  return target;
}

uint32_t memcmp(GuestRuntime& runtime, HostCall& call) {
  Machine& machine = runtime.machine;
  const uint32_t size = call.argument(2);
  if (size == 0) return 0;
  return static_cast<uint32_t>(
      sign(std::memcmp(machine.readable(call.argument(0), size), machine.readable(call.argument(1), size), size)));
}

uint32_t memchr(GuestRuntime& runtime, HostCall& call) {
  // Page by page: the search stops at the first match and reads nothing beyond it.
  Machine& machine = runtime.machine;
  const uint32_t start = call.argument(0);
  const auto value = static_cast<int>(call.argument(1) & 0xFF);
  const uint32_t size = call.argument(2);
  uint32_t done = 0;
  while (done < size) {
    const uint32_t at = start + done;
    const uint32_t chunk = std::min(size - done, Machine::pageSize - at % Machine::pageSize);
    const uint8_t* bytes = machine.readable(at, chunk);
    const auto* found = static_cast<const uint8_t*>(std::memchr(bytes, value, chunk));
    if (found != nullptr) return at + static_cast<uint32_t>(found - bytes);
    done += chunk;
  }
  return 0;
}

uint32_t strlen(GuestRuntime& runtime, HostCall& call) { return runtime.machine.textLength(call.argument(0)); }

uint32_t strcmp(GuestRuntime& runtime, HostCall& call) {
  Machine& machine = runtime.machine;
  const uint32_t left = call.argument(0);
  const uint32_t right = call.argument(1);
  for (uint32_t i = 0;; ++i) {
    const uint8_t a = *machine.readable(left + i, 1);
    const uint8_t b = *machine.readable(right + i, 1);
    if (a != b) return static_cast<uint32_t>(a < b ? -1 : 1);
    if (a == 0) return 0;
  }
}

uint32_t strncmp(GuestRuntime& runtime, HostCall& call) {
  Machine& machine = runtime.machine;
  const uint32_t left = call.argument(0);
  const uint32_t right = call.argument(1);
  const uint32_t count = call.argument(2);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t a = *machine.readable(left + i, 1);
    const uint8_t b = *machine.readable(right + i, 1);
    if (a != b) return static_cast<uint32_t>(a < b ? -1 : 1);
    if (a == 0) return 0;
  }
  return 0;
}

// ---- Output

// The longest text that one call of the printf family makes: far more than a module writes, and a
// bound on the host's memory when a format asks for a field of a billion spaces. A longer one is
// not written and the call answers -1, as C's printf does for a text beyond INT_MAX.
constexpr uint64_t longestFormattedText = 16u << 20;

class FormattedTextTooLong : public std::exception {};

// One conversion directive of a printf format, %[flags][width][.precision][length]conversion, as
// written: a width or precision of '*' comes from the arguments when the directive is formatted.
struct FormatDirective {
  size_t end = 0;  // one past the directive
  std::string flags;
  bool widthFromArgument = false;
  std::optional<uint64_t> width;
  bool precisionFromArgument = false;
  std::optional<uint64_t> precision;
  bool wide = false;       // %ls, %lc, %ws: 16-bit characters
  bool sixtyFour = false;  // %lld, %I64d, %jd
  int narrowing = 0;       // 1: short (%hd), 2: char (%hhd)
  char conversion = 0;     // 0: the format ends inside the directive
};

// Reads the directive whose '%' is at start.
FormatDirective parseDirective(std::string_view format, size_t start) {
  FormatDirective directive;
  size_t i = start + 1;
  auto digits = [&] {
    uint64_t value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(format[i++] - '0'), longestFormattedText + 1);
    }
    return value;
  };
  while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) directive.flags.push_back(format[i++]);
  if (i < format.size() && format[i] == '*') {
    directive.widthFromArgument = true;
    ++i;
  } else if (i < format.size() && format[i] >= '0' && format[i] <= '9') {
    directive.width = digits();
  }
  if (i < format.size() && format[i] == '.') {
    ++i;
    if (i < format.size() && format[i] == '*') {
      directive.precisionFromArgument = true;
      ++i;
    } else {
      directive.precision = digits();  // "%.f" is precision 0
    }
  }
  for (bool more = true; more && i < format.size();) {
    switch (format[i]) {
      case 'h':
        directive.narrowing = directive.narrowing == 1 ? 2 : 1;
        ++i;
        break;
      case 'l':
        if (i + 1 < format.size() && format[i + 1] == 'l') {
          directive.sixtyFour = true;
          ++i;
        } else {
          directive.wide = true;  // long is 32-bit here; %ls and %lc are wide
        }
        ++i;
        break;
      case 'w':
        directive.wide = true;
        ++i;
        break;
      case 'L': ++i; break;  // long double is double in this runtime
      case 'j':
        directive.sixtyFour = true;
        ++i;
        break;
      case 'z':
      case 't': ++i; break;
      case 'I':
        if (format.substr(i, 3) == "I64") {
          directive.sixtyFour = true;
          i += 3;
        } else if (format.substr(i, 3) == "I32") {
          i += 3;
        } else {
          ++i;
        }
        break;
      default: more = false; break;
    }
  }
  if (i < format.size()) directive.conversion = format[i++];
  directive.end = i;
  return directive;
}

// The arguments of a guest's va_list, read in order: 32-bit words, 64-bit integers and doubles.
class GuestArguments {
public:
  GuestArguments(const Machine& machine, uint32_t first) : machine_(machine), next_(first) {}
  uint32_t word() {
    const uint32_t value = machine_.readWord(next_);
    next_ += 4;
    return value;
  }
  uint64_t doubleWord() {
    uint64_t value = 0;
    machine_.read(next_, &value, 8);
    next_ += 8;
    return value;
  }

private:
  const Machine& machine_;
  uint32_t next_;
};

// The text at address up to its NUL, of at most most bytes: a text cut by a precision needs no NUL,
// and nothing past the bytes it shows is read.
std::string readTextUpTo(const Machine& machine, uint32_t address, uint64_t most) {
  std::string text;
  uint64_t at = address;
  while (text.size() < most) {
    if (at >= (1ull << 32)) throw GuestProblem("the text at " + hex(address) + " runs beyond 4 GiB");
    const auto chunk = static_cast<uint32_t>(std::min(most - text.size(), Machine::pageSize - at % Machine::pageSize));
    const auto* bytes = reinterpret_cast<const char*>(machine.readable(static_cast<uint32_t>(at), chunk));
    const auto* end = static_cast<const char*>(std::memchr(bytes, 0, chunk));
    if (end != nullptr) return text.append(bytes, end);
    text.append(bytes, chunk);
    at += chunk;
  }
  return text;
}

// The same for a wide text, converted to the ANSI code page, where each character is one byte.
std::string readWideTextUpTo(const Machine& machine, uint32_t address, uint64_t most) {
  std::u16string text;
  uint64_t characters = 0;
  for (uint64_t at = address; characters < most; at += 2) {
    if (at + 2 > (1ull << 32)) throw GuestProblem("the wide text at " + hex(address) + " runs beyond 4 GiB");
    const char16_t unit = machine.readHalfWord(static_cast<uint32_t>(at));
    if (unit == 0) break;
    text.push_back(unit);
    if (unit < 0xD800 || unit > 0xDBFF) ++characters;  // the first half of a pair waits for its second
  }
  return wideToAnsi(text);
}

// The host's snprintf for one directive, with the host's names for the argument's type.
template <typename Value>
std::string hostFormatted(const std::string& specification, Value value) {
  const int length = std::snprintf(nullptr, 0, specification.c_str(), value);
  if (length < 0) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, specification.c_str(), value);
  return text;
}

// Formats one directive with the arguments it takes, as C's printf would.
std::string formatDirective(const Machine& machine, const FormatDirective& directive, GuestArguments& arguments) {
  std::string flags = directive.flags;
  std::optional<uint64_t> width = directive.width;
  std::optional<uint64_t> precision = directive.precision;
  if (directive.widthFromArgument) {
    // A negative width from the arguments is the '-' flag and its magnitude.
    const auto value = static_cast<int32_t>(arguments.word());
    if (value < 0) flags.push_back('-');
    width = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
  }
  if (directive.precisionFromArgument) {
    // A negative precision from the arguments is no precision at all.
    const auto value = static_cast<int32_t>(arguments.word());
    precision = value < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(value));
  }
  const char conversion = directive.conversion;
  const bool isText = conversion == 's' || conversion == 'S';
  // Only a text's precision says how much to read; any other asks for that many digits.
  if (width.value_or(0) > longestFormattedText || (!isText && precision.value_or(0) > longestFormattedText)) {
    throw FormattedTextTooLong();
  }
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on the concatenation.
  std::string flagsAndWidth = "%";
  flagsAndWidth += flags;
  if (width) flagsAndWidth += std::to_string(*width);
  std::string specification = flagsAndWidth;
  if (precision) {
    specification += '.';
    specification += std::to_string(*precision);
  }

  switch (conversion) {
    case 'd':
    case 'i': {
      int64_t value =
          directive.sixtyFour ? static_cast<int64_t>(arguments.doubleWord()) : static_cast<int32_t>(arguments.word());
      if (directive.narrowing == 1) value = static_cast<int16_t>(value);
      if (directive.narrowing == 2) value = static_cast<int8_t>(value);
      return hostFormatted(specification + PRId64, value);
    }
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
      uint64_t value = directive.sixtyFour ? arguments.doubleWord() : arguments.word();
      if (directive.narrowing == 1) value = static_cast<uint16_t>(value);
      if (directive.narrowing == 2) value = static_cast<uint8_t>(value);
      const char* length = conversion == 'u'   ? PRIu64
                           : conversion == 'o' ? PRIo64
                           : conversion == 'x' ? PRIx64
                                               : PRIX64;
      return hostFormatted(specification + length, value);
    }
    case 'c':
    case 'C': {
      const uint32_t value = arguments.word();
      if (directive.wide || conversion == 'C') {
        // As an %ls of the one character: a wide NUL writes nothing.
        const std::string character =
            value == 0 ? std::string() : wideToAnsi(std::u16string(1, static_cast<char16_t>(value)));
        return hostFormatted(flagsAndWidth + 's', character.c_str());
      }
      // The byte itself, NUL included.
      return hostFormatted(flagsAndWidth + 'c', static_cast<int>(static_cast<unsigned char>(value)));
    }
    case 's':
    case 'S': {
      const uint32_t address = arguments.word();
      const uint64_t most = precision.value_or(longestFormattedText + 1);
      std::string text = "(null)";
      if (address != 0) {
        text = (directive.wide || conversion == 'S') ? readWideTextUpTo(machine, address, most)
                                                     : readTextUpTo(machine, address, most);
      }
      if (text.size() > longestFormattedText) throw FormattedTextTooLong();
      text.resize(std::min<uint64_t>(text.size(), most));  // "(null)" too is cut by a precision
      // Padded here rather than by the host's snprintf, which would look for the text's NUL.
      const std::string padding(width.value_or(0) > text.size() ? *width - text.size() : 0, ' ');
      return flags.find('-') != std::string::npos ? text + padding : padding + text;
    }
    case 'p': return hostFormatted("%08" PRIX32, arguments.word());
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
      const uint64_t bits = arguments.doubleWord();
      double value;
      std::memcpy(&value, &bits, sizeof(value));
      return hostFormatted(specification + conversion, value);
    }
    case 'n': throw GuestProblem("the format asks for %n, which writes to memory; it is not supported");
    default: return std::string();  // not a conversion: the caller writes it as it stands
  }
}

bool isConversion(char conversion) {
  return conversion != 0 && std::strchr("diuoxXcCsSpeEfFgGaAn", conversion) != nullptr;
}

// printf's conversions with the arguments read from the guest's va_list. nullopt when the text would
// be longer than longestFormattedText. %n, which writes to memory, is refused.
std::optional<std::string> formatGuest(Machine& machine, uint32_t formatAddress, uint32_t argumentList) {
  const std::string format = readTextUpTo(machine, formatAddress, longestFormattedText + 1);
  if (format.size() > longestFormattedText) return std::nullopt;
  GuestArguments arguments(machine, argumentList);
  std::string out;
  try {
    for (size_t i = 0; i < format.size();) {
      if (format[i] != '%') {
        const size_t next = std::min(format.find('%', i), format.size());
        out.append(format, i, next - i);
        i = next;
      } else if (i + 1 < format.size() && format[i + 1] == '%') {
        out.push_back('%');
        i += 2;
      } else {
        const FormatDirective directive = parseDirective(format, i);
        if (isConversion(directive.conversion)) {
          out += formatDirective(machine, directive, arguments);
        } else {
          out.append(format, i, directive.end - i);  // not a conversion, or cut off: as written
        }
        i = directive.end;
      }
      if (out.size() > longestFormattedText) return std::nullopt;
    }
  } catch (const FormattedTextTooLong&) {
    return std::nullopt;
  }
  return out;
}

uint32_t fwrite(GuestRuntime& runtime, HostCall& call) {
  const uint32_t size = call.argument(1);
  const uint32_t count = call.argument(2);
  const uint64_t total = uint64_t{size} * count;
  if (total == 0) return 0;
  if (total > 0xFFFFFFFFu) throw GuestProblem("writes more than 4 GiB");
  const auto* bytes =
      reinterpret_cast<const char*>(runtime.machine.readable(call.argument(0), static_cast<uint32_t>(total)));
  return runtime.writeStream(call.argument(3), std::string_view(bytes, total)) ? count : 0;
}

uint32_t vfprintf(GuestRuntime& runtime, HostCall& call) {
  const auto text = formatGuest(runtime.machine, call.argument(1), call.argument(2));
  if (!text) return 0xFFFFFFFF;
  return runtime.writeStream(call.argument(0), *text) ? static_cast<uint32_t>(text->size()) : 0xFFFFFFFF;
}

// The runtime's start-up locale is "C": only the ASCII letters change case.
uint32_t toupper(GuestRuntime&, HostCall& call) {
  const uint32_t character = call.argument(0);
  return character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
}

constexpr CallingConvention cdeclConvention = CallingConvention::Cdecl;

// _iob, the array of streams, is data: GuestRuntime::resolve binds it to the streams themselves.
constexpr RuntimeFunction functions[] = {
    {"_amsg_exit", cdeclConvention, 1, amsgExit}, {"_errno", cdeclConvention, 0, errnoLocation},
    {"_initterm", cdeclConvention, 2, initTerm},  {"_iob", cdeclConvention, 0, nullptr},
    {"_lock", cdeclConvention, 1, lock},          {"_unlock", cdeclConvention, 1, lock},
    {"abort", cdeclConvention, 0, abortModule},   {"calloc", cdeclConvention, 2, calloc},
    {"free", cdeclConvention, 1, free},           {"fwrite", cdeclConvention, 4, fwrite},
    {"malloc", cdeclConvention, 1, malloc},       {"memchr", cdeclConvention, 3, memchr},
    {"memcmp", cdeclConvention, 3, memcmp},       {"memcpy", cdeclConvention, 3, memcpy},
    {"memmove", cdeclConvention, 3, memcpy},      {"memset", cdeclConvention, 3, memset},
    {"realloc", cdeclConvention, 2, realloc},     {"strcmp", cdeclConvention, 2, strcmp},
    {"strlen", cdeclConvention, 1, strlen},       {"strncmp", cdeclConvention, 3, strncmp},
    {"toupper", cdeclConvention, 1, toupper},     {"vfprintf", cdeclConvention, 3, vfprintf},
};

}  // namespace

std::span<const RuntimeFunction> msvcrtFunctions() { return functions; }

}  // namespace zol::emulation
