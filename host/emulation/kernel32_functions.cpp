// KERNEL32 for one emulated thread. Every function is stdcall: the host pops the arguments for it.
#include <string>

#include "ansi_text.h"
#include "emulation_error.h"
#include "guest_runtime.h"

namespace zol::emulation {
namespace {

constexpr uint32_t errorInvalidHandle = 6;
constexpr uint32_t errorBadLength = 24;
constexpr uint32_t errorInvalidParameter = 87;
constexpr uint32_t errorInsufficientBuffer = 122;
constexpr uint32_t errorModuleNotFound = 126;
constexpr uint32_t errorProcedureNotFound = 127;
constexpr uint32_t errorAlreadyExists = 183;
constexpr uint32_t errorTooManyPosts = 298;
constexpr uint32_t errorInvalidAddress = 487;
constexpr uint32_t errorInvalidFlags = 1004;
constexpr uint32_t infinite = 0xFFFFFFFF;
constexpr uint32_t waitObject0 = 0;
constexpr uint32_t waitTimeout = 0x102;
constexpr uint32_t waitFailed = 0xFFFFFFFF;

uint32_t fail(GuestRuntime& runtime, uint32_t error, uint32_t result = 0) {
  runtime.machine.setLastError(error);
  return result;
}

// ---- Handles and modules

uint32_t closeHandle(GuestRuntime& runtime, HostCall& call) {
  if (runtime.semaphores.erase(call.argument(0)) == 0) return fail(runtime, errorInvalidHandle);
  return 1;
}

uint32_t getModuleHandleA(GuestRuntime& runtime, HostCall& call) {
  const uint32_t name = call.argument(0);
  // No program image is loaded: the module stands in for it, the way a host that loads it would.
  if (name == 0) return runtime.moduleBase();
  const uint32_t handle = runtime.moduleHandle(runtime.machine.readText(name));
  return handle != 0 ? handle : fail(runtime, errorModuleNotFound);
}

uint32_t loadLibraryA(GuestRuntime& runtime, HostCall& call) {
  // Nothing but the module and the runtime is there to load.
  const uint32_t handle = runtime.moduleHandle(runtime.machine.readText(call.argument(0)));
  return handle != 0 ? handle : fail(runtime, errorModuleNotFound);
}

uint32_t freeLibrary(GuestRuntime& runtime, HostCall& call) {
  const uint32_t handle = call.argument(0);
  const bool known =
      handle == runtime.moduleBase() || handle == GuestRuntime::kernel32Handle || handle == GuestRuntime::msvcrtHandle;
  return known ? 1 : fail(runtime, errorInvalidHandle);
}

uint32_t getProcAddress(GuestRuntime& runtime, HostCall& call) {
  const uint32_t address = runtime.procedureAddress(call.argument(0), call.argument(1));
  return address != 0 ? address : fail(runtime, errorProcedureNotFound);
}

// ---- Thread and errors

uint32_t getCurrentThreadId(GuestRuntime& runtime, HostCall&) { return runtime.machine.threadId(); }

uint32_t getLastError(GuestRuntime& runtime, HostCall&) { return runtime.machine.lastError(); }

uint32_t setLastError(GuestRuntime& runtime, HostCall& call) {
  runtime.machine.setLastError(call.argument(0));
  return 0;
}

uint32_t sleep(GuestRuntime&, HostCall& call) {
  // One thread: nothing can change while it sleeps, so it need not wait; for ever would be a hang.
  if (call.argument(0) == infinite) throw GuestProblem("sleeps for ever, and no other thread can wake it");
  return 0;
}

// ---- Critical sections: with one thread the owner always gets in; the fields are kept as Windows
// keeps them, since code may look at the owner and the recursion count.

uint32_t initializeCriticalSection(GuestRuntime& runtime, HostCall& call) {
  const uint32_t section = call.argument(0);
  const uint32_t fields[6] = {0, 0xFFFFFFFF, 0, 0, 0, 0};  // debug info, lock count, recursion, owner, semaphore, spin
  runtime.machine.write(section, fields, sizeof(fields));
  return 0;
}

uint32_t deleteCriticalSection(GuestRuntime& runtime, HostCall& call) {
  runtime.machine.writable(call.argument(0), 24);
  return 0;
}

uint32_t enterCriticalSection(GuestRuntime& runtime, HostCall& call) {
  Machine& machine = runtime.machine;
  const uint32_t section = call.argument(0);
  machine.writeWord(section + 4, machine.readWord(section + 4) + 1);
  machine.writeWord(section + 8, machine.readWord(section + 8) + 1);
  machine.writeWord(section + 12, machine.threadId());
  return 0;
}

uint32_t leaveCriticalSection(GuestRuntime& runtime, HostCall& call) {
  Machine& machine = runtime.machine;
  const uint32_t section = call.argument(0);
  const uint32_t recursion = machine.readWord(section + 8);
  if (recursion == 0) return 0;  // not entered: Windows leaves it undefined, nothing to undo here
  machine.writeWord(section + 4, machine.readWord(section + 4) - 1);
  machine.writeWord(section + 8, recursion - 1);
  if (recursion == 1) machine.writeWord(section + 12, 0);
  return 0;
}

// ---- Semaphores

uint32_t createSemaphoreW(GuestRuntime& runtime, HostCall& call) {
  const auto initial = static_cast<int32_t>(call.argument(1));
  const auto maximum = static_cast<int32_t>(call.argument(2));
  const uint32_t nameAddress = call.argument(3);
  if (maximum <= 0 || initial < 0 || initial > maximum) return fail(runtime, errorInvalidParameter);
  std::string name;
  if (nameAddress != 0) {
    name = wideToAnsi(runtime.machine.readWideText(nameAddress));
    for (const auto& [handle, semaphore] : runtime.semaphores) {
      if (!name.empty() && semaphore.name == name) return fail(runtime, errorAlreadyExists, handle);
    }
  }
  const uint32_t handle = runtime.nextHandle;
  runtime.nextHandle += 4;
  runtime.semaphores[handle] = GuestRuntime::Semaphore{initial, maximum, name};
  runtime.machine.setLastError(0);
  return handle;
}

uint32_t releaseSemaphore(GuestRuntime& runtime, HostCall& call) {
  const auto found = runtime.semaphores.find(call.argument(0));
  if (found == runtime.semaphores.end()) return fail(runtime, errorInvalidHandle);
  const auto count = static_cast<int32_t>(call.argument(1));
  const uint32_t previous = call.argument(2);
  GuestRuntime::Semaphore& semaphore = found->second;
  if (count <= 0) return fail(runtime, errorInvalidParameter);
  if (count > semaphore.maximum - semaphore.count) return fail(runtime, errorTooManyPosts);
  if (previous != 0) runtime.machine.writeWord(previous, static_cast<uint32_t>(semaphore.count));
  semaphore.count += count;
  return 1;
}

uint32_t waitForSingleObject(GuestRuntime& runtime, HostCall& call) {
  const auto found = runtime.semaphores.find(call.argument(0));
  if (found == runtime.semaphores.end()) return fail(runtime, errorInvalidHandle, waitFailed);
  if (found->second.count > 0) {
    --found->second.count;
    return waitObject0;
  }
  if (call.argument(1) == infinite) {
    throw GuestProblem("waits for ever on a semaphore that no other thread can release (a deadlock)");
  }
  return waitTimeout;  // no other thread can release it within any time limit
}

// ---- Thread-local storage slots

uint32_t tlsAlloc(GuestRuntime& runtime, HostCall&) {
  for (size_t slot = 0; slot < runtime.tlsSlotsInUse.size(); ++slot) {
    if (!runtime.tlsSlotsInUse[slot]) {
      runtime.tlsSlotsInUse[slot] = true;
      runtime.tlsValues[slot] = 0;
      return static_cast<uint32_t>(slot);
    }
  }
  return 0xFFFFFFFF;  // TLS_OUT_OF_INDEXES
}

uint32_t tlsFree(GuestRuntime& runtime, HostCall& call) {
  const uint32_t slot = call.argument(0);
  if (slot >= runtime.tlsSlotsInUse.size() || !runtime.tlsSlotsInUse[slot]) return fail(runtime, errorInvalidParameter);
  runtime.tlsSlotsInUse[slot] = false;
  return 1;
}

uint32_t tlsGetValue(GuestRuntime& runtime, HostCall& call) {
  const uint32_t slot = call.argument(0);
  if (slot >= runtime.tlsValues.size()) return fail(runtime, errorInvalidParameter);
  runtime.machine.setLastError(0);  // so that a stored 0 can be told from a failure
  return runtime.tlsValues[slot];
}

uint32_t tlsSetValue(GuestRuntime& runtime, HostCall& call) {
  const uint32_t slot = call.argument(0);
  if (slot >= runtime.tlsValues.size()) return fail(runtime, errorInvalidParameter);
  runtime.tlsValues[slot] = call.argument(1);
  return 1;
}

// ---- Virtual memory

constexpr uint32_t memoryCommitted = 0x1000;
constexpr uint32_t memoryFree = 0x10000;
constexpr uint32_t memoryPrivate = 0x20000;
constexpr uint32_t memoryImage = 0x1000000;

uint32_t pageProtection(uint32_t protection) {
  const bool read = (protection & ProtectionRead) != 0;
  const bool write = (protection & ProtectionWrite) != 0;
  if ((protection & ProtectionExecute) != 0) return write ? 0x40 : read ? 0x20 : 0x10;
  if (write) return 0x04;
  return read ? 0x02 : 0x01;
}

std::optional<uint32_t> protectionBits(uint32_t pageProtection) {
  switch (pageProtection & 0xFF) {  // the modifier bits (guard, no cache) change nothing here
    case 0x01: return ProtectionNone;
    case 0x02: return ProtectionRead;
    case 0x04:
    case 0x08: return ProtectionRead | ProtectionWrite;
    case 0x10: return ProtectionExecute;
    case 0x20: return ProtectionRead | ProtectionExecute;
    case 0x40:
    case 0x80: return ProtectionRead | ProtectionWrite | ProtectionExecute;
    default: return std::nullopt;
  }
}

uint32_t virtualQuery(GuestRuntime& runtime, HostCall& call) {
  Machine& machine = runtime.machine;
  const uint32_t address = call.argument(0);
  const uint32_t info = call.argument(1);
  if (call.argument(2) < 28) return fail(runtime, errorBadLength);
  const uint32_t page = address / Machine::pageSize * Machine::pageSize;
  const bool mapped = machine.isMapped(page);
  const uint32_t protection = machine.protectionAt(page);
  // The region: the pages from here on with the same state and protection.
  uint64_t end = page;
  while (end < (1ull << 32) && machine.isMapped(static_cast<uint32_t>(end)) == mapped &&
         machine.protectionAt(static_cast<uint32_t>(end)) == protection &&
         runtime.isModuleAddress(static_cast<uint32_t>(end)) == runtime.isModuleAddress(page)) {
    end += Machine::pageSize;
  }
  const bool image = runtime.isModuleAddress(page);
  const uint32_t fields[7] = {
      page,
      mapped ? (image ? runtime.moduleBase() : page) : 0,
      mapped ? (image ? 0x80u : pageProtection(protection)) : 0,  // an image is mapped execute-write-copy
      static_cast<uint32_t>(end - page),
      mapped ? memoryCommitted : memoryFree,
      mapped ? pageProtection(protection) : 0x01,
      mapped ? (image ? memoryImage : memoryPrivate) : 0,
  };
  machine.write(info, fields, sizeof(fields));
  return sizeof(fields);
}

uint32_t virtualProtect(GuestRuntime& runtime, HostCall& call) {
  Machine& machine = runtime.machine;
  const uint32_t address = call.argument(0);
  const uint32_t size = call.argument(1);
  const auto bits = protectionBits(call.argument(2));
  const uint32_t previous = call.argument(3);
  if (!bits || previous == 0) return fail(runtime, errorInvalidParameter);
  const uint32_t first = address / Machine::pageSize * Machine::pageSize;
  const uint64_t end = (uint64_t{address} + size + Machine::pageSize - 1) / Machine::pageSize * Machine::pageSize;
  if (size == 0 || end > (1ull << 32)) return fail(runtime, errorInvalidParameter);
  for (uint64_t page = first; page < end; page += Machine::pageSize) {
    if (!machine.isMapped(static_cast<uint32_t>(page))) return fail(runtime, errorInvalidAddress);
  }
  machine.writeWord(previous, pageProtection(machine.protectionAt(first)));
  machine.protect(first, static_cast<uint32_t>(end - first), *bits);
  return 1;
}

// ---- Code page conversion. The ANSI code page is 1252 (Western European), converted exactly as the
// project's own stand-in does on Linux, so that both builds of a module read the same choices texts.

bool isAnsiCodePage(uint32_t codePage) { return codePage == 0 || codePage == 3 || codePage == 1252; }

uint32_t wideCharToMultiByte(GuestRuntime& runtime, HostCall& call) {
  Machine& machine = runtime.machine;
  const uint32_t codePage = call.argument(0);
  const uint32_t flags = call.argument(1);
  const uint32_t wide = call.argument(2);
  const auto wideLength = static_cast<int32_t>(call.argument(3));
  const uint32_t out = call.argument(4);
  const auto outSize = static_cast<int32_t>(call.argument(5));
  const uint32_t defaultCharacter = call.argument(6);
  const uint32_t usedDefault = call.argument(7);
  if (!isAnsiCodePage(codePage)) return fail(runtime, errorInvalidParameter);
  if ((flags & ~0x400u) != 0) return fail(runtime, errorInvalidFlags);  // only "no best fit", which is what this does
  if (wide == 0 || wideLength == 0 || wideLength < -1 || outSize < 0 || (outSize > 0 && out == 0)) {
    return fail(runtime, errorInvalidParameter);
  }
  std::u16string text;
  if (wideLength == -1) {
    text = machine.readWideText(wide);
    text.push_back(u'\0');  // the terminator is converted too
  } else {
    text.resize(static_cast<size_t>(wideLength));
    machine.read(wide, text.data(), 2 * static_cast<uint32_t>(wideLength));
  }
  std::string converted;
  bool replaced = false;
  if (defaultCharacter == 0 && usedDefault == 0) {
    converted = wideToAnsi(text);
  } else {
    // Character by character, to see which ones the code page cannot show.
    const char replacement = defaultCharacter != 0 ? static_cast<char>(*machine.readable(defaultCharacter, 1)) : '?';
    for (size_t i = 0; i < text.size(); ++i) {
      const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                        text[i + 1] <= 0xDFFF;
      const std::u16string_view character(text.data() + i, pair ? 2 : 1);
      const std::string one = wideToAnsi(character);
      if (one == "?" && character != u"?") {
        converted.push_back(replacement);
        replaced = true;
      } else {
        converted += one;
      }
      if (pair) ++i;
    }
  }
  if (usedDefault != 0) machine.writeWord(usedDefault, replaced ? 1 : 0);
  const auto needed = static_cast<uint32_t>(converted.size());
  if (outSize == 0) return needed;
  if (needed > static_cast<uint32_t>(outSize)) return fail(runtime, errorInsufficientBuffer);
  machine.write(out, converted.data(), needed);
  return needed;
}

uint32_t multiByteToWideChar(GuestRuntime& runtime, HostCall& call) {
  Machine& machine = runtime.machine;
  const uint32_t codePage = call.argument(0);
  const uint32_t flags = call.argument(1);
  const uint32_t narrow = call.argument(2);
  const auto narrowLength = static_cast<int32_t>(call.argument(3));
  const uint32_t out = call.argument(4);
  const auto outSize = static_cast<int32_t>(call.argument(5));
  if (!isAnsiCodePage(codePage)) return fail(runtime, errorInvalidParameter);
  // Precomposed and invalid-character checks change nothing for a single-byte code page that maps
  // every byte.
  if ((flags & ~0x9u) != 0) return fail(runtime, errorInvalidFlags);
  if (narrow == 0 || narrowLength == 0 || narrowLength < -1 || outSize < 0 || (outSize > 0 && out == 0)) {
    return fail(runtime, errorInvalidParameter);
  }
  std::string text;
  if (narrowLength == -1) {
    text = machine.readText(narrow);
    text.push_back('\0');
  } else {
    text.resize(static_cast<size_t>(narrowLength));
    machine.read(narrow, text.data(), static_cast<uint32_t>(narrowLength));
  }
  const std::u16string converted = ansiToWide(text);
  const auto needed = static_cast<uint32_t>(converted.size());
  if (outSize == 0) return needed;
  if (needed > static_cast<uint32_t>(outSize)) return fail(runtime, errorInsufficientBuffer);
  machine.write(out, converted.data(), 2 * needed);
  return needed;
}

constexpr CallingConvention stdcallConvention = CallingConvention::Stdcall;

constexpr RuntimeFunction functions[] = {
    {"CloseHandle", stdcallConvention, 1, closeHandle},
    {"CreateSemaphoreW", stdcallConvention, 4, createSemaphoreW},
    {"DeleteCriticalSection", stdcallConvention, 1, deleteCriticalSection},
    {"EnterCriticalSection", stdcallConvention, 1, enterCriticalSection},
    {"FreeLibrary", stdcallConvention, 1, freeLibrary},
    {"GetCurrentThreadId", stdcallConvention, 0, getCurrentThreadId},
    {"GetLastError", stdcallConvention, 0, getLastError},
    {"GetModuleHandleA", stdcallConvention, 1, getModuleHandleA},
    {"GetProcAddress", stdcallConvention, 2, getProcAddress},
    {"InitializeCriticalSection", stdcallConvention, 1, initializeCriticalSection},
    {"LeaveCriticalSection", stdcallConvention, 1, leaveCriticalSection},
    {"LoadLibraryA", stdcallConvention, 1, loadLibraryA},
    {"MultiByteToWideChar", stdcallConvention, 6, multiByteToWideChar},
    {"ReleaseSemaphore", stdcallConvention, 3, releaseSemaphore},
    {"SetLastError", stdcallConvention, 1, setLastError},
    {"Sleep", stdcallConvention, 1, sleep},
    {"TlsAlloc", stdcallConvention, 0, tlsAlloc},
    {"TlsFree", stdcallConvention, 1, tlsFree},
    {"TlsGetValue", stdcallConvention, 1, tlsGetValue},
    {"TlsSetValue", stdcallConvention, 2, tlsSetValue},
    {"VirtualProtect", stdcallConvention, 4, virtualProtect},
    {"VirtualQuery", stdcallConvention, 3, virtualQuery},
    {"WaitForSingleObject", stdcallConvention, 2, waitForSingleObject},
    {"WideCharToMultiByte", stdcallConvention, 8, wideCharToMultiByte},
};

}  // namespace

std::span<const RuntimeFunction> kernel32Functions() { return functions; }

}  // namespace zol::emulation
