// The Windows C runtime (msvcrt) for one emulated thread. Every function is cdecl: the guest pops
// the arguments itself.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "ansi_text.h"
#include "emulation_error.h"
#include "guest_heap.h"
#include "guest_runtime.h"

namespace zol::emulation {
namespace {

constexpr uint32_t outOfMemory = 12;  // ENOMEM

int32_t sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

uint32_t setErrnoWhenNull(GuestRuntime& runtime, uint32_t result) {
  if (result == 0) runtime.machine.writeWord(runtime.errnoAddress(), outOfMemory);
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

// printf's conversions with the arguments read from the guest's va_list, each formatted by the host's
// snprintf with the same flags, width and precision. %n, which writes to memory, is refused.
std::string formatGuest(Machine& machine, uint32_t formatAddress, uint32_t arguments) {
  const std::string format = machine.readText(formatAddress);
  uint32_t next = arguments;
  auto word = [&] {
    const uint32_t value = machine.readWord(next);
    next += 4;
    return value;
  };
  auto doubleWord = [&] {
    uint64_t value = 0;
    machine.read(next, &value, 8);
    next += 8;
    return value;
  };
  auto formatted = [](const std::string& spec, auto value) {
    const int length = std::snprintf(nullptr, 0, spec.c_str(), value);
    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, spec.c_str(), value);
    return text;
  };

  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out.push_back(format[i]);
      continue;
    }
    const size_t start = i++;
    if (i < format.size() && format[i] == '%') {
      out.push_back('%');
      continue;
    }
    std::string spec = "%";
    while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) spec.push_back(format[i++]);
    auto number = [&] {
      if (i < format.size() && format[i] == '*') {
        spec += std::to_string(static_cast<int32_t>(word()));
        ++i;
      } else {
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) != 0)
          spec.push_back(format[i++]);
      }
    };
    number();
    if (i < format.size() && format[i] == '.') {
      spec.push_back('.');
      ++i;
      number();
    }
    bool wide = false;
    bool sixtyFour = false;
    int narrowing = 0;  // 1: short, 2: char
    for (bool more = true; more && i < format.size();) {
      switch (format[i]) {
        case 'h':
          narrowing = narrowing == 1 ? 2 : 1;
          ++i;
          break;
        case 'l':
          if (i + 1 < format.size() && format[i + 1] == 'l') {
            sixtyFour = true;
            ++i;
          } else {
            wide = true;  // long is 32-bit here; %ls and %lc are wide
          }
          ++i;
          break;
        case 'w':
          wide = true;
          ++i;
          break;
        case 'L': ++i; break;  // long double is double in this runtime
        case 'j':
          sixtyFour = true;
          ++i;
          break;
        case 'z':
        case 't': ++i; break;
        case 'I':
          if (format.compare(i, 3, "I64") == 0) {
            sixtyFour = true;
            i += 3;
          } else if (format.compare(i, 3, "I32") == 0) {
            i += 3;
          } else {
            ++i;
          }
          break;
        default: more = false; break;
      }
    }
    if (i >= format.size()) {
      out.append(format, start, std::string::npos);
      break;
    }
    const char conversion = format[i];
    switch (conversion) {
      case 'd':
      case 'i': {
        int64_t value = sixtyFour ? static_cast<int64_t>(doubleWord()) : static_cast<int32_t>(word());
        if (narrowing == 1) value = static_cast<int16_t>(value);
        if (narrowing == 2) value = static_cast<int8_t>(value);
        out += formatted(spec + PRId64, value);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t value = sixtyFour ? doubleWord() : word();
        if (narrowing == 1) value = static_cast<uint16_t>(value);
        if (narrowing == 2) value = static_cast<uint8_t>(value);
        const char* length = conversion == 'u'   ? PRIu64
                             : conversion == 'o' ? PRIo64
                             : conversion == 'x' ? PRIx64
                                                 : PRIX64;
        out += formatted(spec + length, value);
        break;
      }
      case 'c':
      case 'C': {
        const uint32_t value = word();
        const std::string character = (wide || conversion == 'C')
                                          ? wideToAnsi(std::u16string(1, static_cast<char16_t>(value)))
                                          : std::string(1, static_cast<char>(value));
        out += formatted(spec + "s", character.c_str());
        break;
      }
      case 's':
      case 'S': {
        const uint32_t address = word();
        std::string text = "(null)";
        if (address != 0) {
          text = (wide || conversion == 'S') ? wideToAnsi(machine.readWideText(address)) : machine.readText(address);
        }
        out += formatted(spec + "s", text.c_str());
        break;
      }
      case 'p': out += formatted("%08" PRIX32, word()); break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        const uint64_t bits = doubleWord();
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        out += formatted(spec + conversion, value);
        break;
      }
      case 'n': throw GuestProblem("the format asks for %n, which writes to memory; it is not supported");
      default: out.append(format, start, i + 1 - start); break;  // not a conversion: as written
    }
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
  const std::string text = formatGuest(runtime.machine, call.argument(1), call.argument(2));
  return runtime.writeStream(call.argument(0), text) ? static_cast<uint32_t>(text.size()) : 0xFFFFFFFF;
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
