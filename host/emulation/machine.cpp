#include "machine.h"

#include <sys/mman.h>
#include <unicorn/unicorn.h>

#include <bit>
#include <cstdio>
#include <cstring>

#include "emulation_error.h"

namespace zol::emulation {
namespace {

constexpr uint64_t addressSpace = 1ull << 32;
constexpr uint8_t pageMapped = 0x80;
constexpr uint32_t trapSpacing = 8;
constexpr uint32_t trapCount = Machine::pageSize / trapSpacing;
constexpr uint32_t guardSize = 0x10000;  // unmapped below the stack, so that an overflow faults there

// Selectors of the descriptor table that the machine sets up: all segments flat except FS, which
// holds the thread environment block as on Windows.
constexpr uint32_t codeSelector = 1 << 3;
constexpr uint32_t dataSelector = 2 << 3;
constexpr uint32_t threadSelector = 3 << 3;

uint64_t segmentDescriptor(uint32_t base, uint32_t limit, uint8_t access, uint8_t flags) {
  uint64_t descriptor = limit & 0xFFFFu;
  descriptor |= static_cast<uint64_t>(base & 0xFFFFFFu) << 16;
  descriptor |= static_cast<uint64_t>(access) << 40;
  descriptor |= static_cast<uint64_t>((limit >> 16) & 0xFu) << 48;
  descriptor |= static_cast<uint64_t>(flags & 0xFu) << 52;
  descriptor |= static_cast<uint64_t>(base >> 24) << 56;
  return descriptor;
}

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

const char* exceptionName(uint32_t number) {
  switch (number) {
    case 0: return "divide error";
    case 1: return "debug trap";
    case 3: return "breakpoint";
    case 4: return "overflow";
    case 5: return "bound range exceeded";
    case 6: return "invalid instruction";
    case 7: return "no floating-point unit";
    case 8: return "double fault";
    case 13: return "general protection fault";
    case 14: return "page fault";
    case 16: return "floating-point error";
    case 17: return "alignment check";
    case 19: return "SIMD floating-point exception";
    case 0x29: return "fast fail";
    case 0x2C: return "assertion failure";
    default: return "software interrupt";
  }
}

void checked(uc_err error, const char* what) {
  if (error != UC_ERR_OK) throw EmulationError(std::string("emulator: ") + what + ": " + uc_strerror(error));
}

}  // namespace

struct MachineHooks {
  static void onBlock(uc_engine* engine, uint64_t, uint32_t, void* user) {
    auto& machine = *static_cast<Machine*>(user);
    ++machine.blocksExecuted_;
    if (machine.blocksExecuted_ - machine.blocksAtCallStart_ > machine.blockBudget_ && machine.pendingFault_.empty()) {
      machine.pendingFault_ = "ran more than " + std::to_string(machine.blockBudget_) +
                              " basic blocks without returning, an endless loop (stopped at " +
                              machine.describe(machine.reg(UC_X86_REG_EIP)) + ")";
      machine.pendingEndlessLoop_ = true;
      uc_emu_stop(engine);
    }
  }

  static bool onInvalidMemory(uc_engine*, uc_mem_type type, uint64_t address64, int, int64_t, void* user) {
    auto& machine = *static_cast<Machine*>(user);
    const auto address = static_cast<uint32_t>(address64);
    if (type == UC_MEM_FETCH_PROT && address >= Machine::trapPage && address < Machine::trapPage + Machine::pageSize) {
      machine.trapReached_ = true;  // a call of a host function: the run loop takes over
      return false;
    }
    std::string what;
    switch (type) {
      case UC_MEM_READ_UNMAPPED: what = "read of unmapped memory at " + hex(address); break;
      case UC_MEM_WRITE_UNMAPPED: what = "write to unmapped memory at " + hex(address); break;
      case UC_MEM_FETCH_UNMAPPED: what = "jump to unmapped address " + hex(address); break;
      case UC_MEM_WRITE_PROT: what = "write to read-only memory at " + machine.describe(address); break;
      case UC_MEM_READ_PROT: what = "read of inaccessible memory at " + machine.describe(address); break;
      case UC_MEM_FETCH_PROT: what = "jump to non-executable memory at " + machine.describe(address); break;
      default: what = "invalid memory access at " + hex(address); break;
    }
    if (address < 0x10000) what += " (a null pointer)";
    if (address < Machine::stackBottom && address >= Machine::stackBottom - guardSize) what += " (stack overflow)";
    if (type != UC_MEM_FETCH_UNMAPPED && type != UC_MEM_FETCH_PROT) {
      what += " by the instruction at " + machine.describe(machine.reg(UC_X86_REG_EIP));
    }
    if (machine.pendingFault_.empty()) machine.pendingFault_ = what;
    return false;
  }

  static void onInterrupt(uc_engine* engine, uint32_t number, void* user) {
    auto& machine = *static_cast<Machine*>(user);
    if (machine.pendingFault_.empty()) {
      machine.pendingFault_ = "CPU exception " + std::to_string(number) + " (" + exceptionName(number) + ") near " +
                              machine.describe(machine.reg(UC_X86_REG_EIP));
    }
    uc_emu_stop(engine);
  }
};

// ---- HostCall -------------------------------------------------------------------------------------

uint32_t HostCall::argument(size_t index) const { return machine_.readWord(argumentAddress(index)); }

float HostCall::floatArgument(size_t index) const { return std::bit_cast<float>(argument(index)); }

// ---- Construction ---------------------------------------------------------------------------------

Machine::Machine(std::string name) : name_(std::move(name)), pages_(addressSpace / pageSize, 0) {
  checked(uc_open(UC_ARCH_X86, UC_MODE_32, &engine_), "cannot start a 32-bit x86 CPU");
  void* reserved = mmap(nullptr, addressSpace, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) {
    uc_close(engine_);
    throw EmulationError("emulator: cannot reserve the 4 GiB address space of a 32-bit machine");
  }
  memory_ = static_cast<uint8_t*>(reserved);
  try {
    map(systemArea, 3 * pageSize, ProtectionRead | ProtectionWrite);
    map(stackBottom, stackTop - stackBottom, ProtectionRead | ProtectionWrite);
    // The trap page is not executable: a jump there stops the emulation with the address of the
    // trap, which costs far less than stopping at registered exit addresses.
    map(trapPage, pageSize, ProtectionRead);
    std::memset(memory_ + trapPage, 0xCC, pageSize);
    setUpSegments();
    traps_.push_back(Trap{"return to the host", CallingConvention::Cdecl, 0, nullptr});

    uc_hook hook;
    checked(uc_hook_add(engine_, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&MachineHooks::onBlock), this, 1, 0),
            "block hook");
    checked(uc_hook_add(engine_, &hook, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&MachineHooks::onInvalidMemory),
                        this, 1, 0),
            "memory hook");
    checked(uc_hook_add(engine_, &hook, UC_HOOK_INTR, reinterpret_cast<void*>(&MachineHooks::onInterrupt), this, 1, 0),
            "interrupt hook");
  } catch (...) {
    uc_close(engine_);
    munmap(memory_, addressSpace);
    throw;
  }
}

Machine::~Machine() {
  for (uc_context* context : contextPool_) uc_context_free(context);
  uc_close(engine_);
  munmap(memory_, addressSpace);
}

void Machine::setUpSegments() {
  // The default segments of the emulated CPU are 16-bit: a push would wrap within 64 KiB. A
  // descriptor table with flat 32-bit code and data segments (the stack segment among them) and
  // an FS segment on the thread environment block makes it the machine a Windows module expects.
  const uint64_t table[] = {
      0, segmentDescriptor(0, 0xFFFFF, 0x9B, 0xC),                      // code: ring 0, 32-bit, 4 GiB
      segmentDescriptor(0, 0xFFFFF, 0x93, 0xC),                         // data and stack: 32-bit, 4 GiB
      segmentDescriptor(threadEnvironment(), pageSize - 1, 0x93, 0x4),  // FS: the thread block
  };
  write(systemArea, table, sizeof(table));
  uc_x86_mmr descriptorTable{};
  descriptorTable.base = systemArea;
  descriptorTable.limit = sizeof(table) - 1;
  checked(uc_reg_write(engine_, UC_X86_REG_GDTR, &descriptorTable), "descriptor table");
  setReg(UC_X86_REG_CS, codeSelector);
  for (int segment : {UC_X86_REG_SS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_GS}) setReg(segment, dataSelector);
  setReg(UC_X86_REG_FS, threadSelector);

  const uint32_t block = threadEnvironment();
  const uint32_t process = block + pageSize;
  writeWord(block + 0x00, 0xFFFFFFFF);  // end of the exception handler chain
  writeWord(block + 0x04, stackTop);
  writeWord(block + 0x08, stackBottom);
  writeWord(block + 0x18, block);
  writeWord(block + 0x20, 4);  // process id
  writeWord(block + 0x24, threadId());
  writeWord(block + 0x30, process);
}

uint32_t Machine::lastError() const { return readWord(threadEnvironment() + 0x34); }

void Machine::setLastError(uint32_t error) { writeWord(threadEnvironment() + 0x34, error); }

void Machine::setThreadLocalStorageArray(uint32_t address) { writeWord(threadEnvironment() + 0x2C, address); }

uint32_t Machine::reg(int id) const {
  uint32_t value = 0;
  uc_reg_read(engine_, id, &value);
  return value;
}

void Machine::setReg(int id, uint32_t value) { checked(uc_reg_write(engine_, id, &value), "register"); }

uint32_t Machine::stackPointer() const { return reg(UC_X86_REG_ESP); }

// ---- Address space --------------------------------------------------------------------------------

void Machine::map(uint32_t address, uint32_t size, uint32_t protection) {
  if (address % pageSize != 0 || size % pageSize != 0 || size == 0) {
    throw EmulationError("emulator: map of " + hex(address) + " is not whole pages");
  }
  if (!isFree(address, size)) throw EmulationError("emulator: " + hex(address) + " is mapped already");
  if (mprotect(memory_ + address, size, PROT_READ | PROT_WRITE) != 0) {
    throw EmulationError("emulator: out of memory mapping " + std::to_string(size) + " bytes");
  }
  const uc_err error = uc_mem_map_ptr(engine_, address, size, protection, memory_ + address);
  if (error != UC_ERR_OK) {
    mprotect(memory_ + address, size, PROT_NONE);
    checked(error, "map");
  }
  for (uint32_t page = address / pageSize; page < (address + uint64_t{size}) / pageSize; ++page) {
    pages_[page] = static_cast<uint8_t>(pageMapped | protection);
  }
}

void Machine::protect(uint32_t address, uint32_t size, uint32_t protection) {
  if (address % pageSize != 0 || size % pageSize != 0) {
    throw EmulationError("emulator: protect of " + hex(address) + " is not whole pages");
  }
  checked(uc_mem_protect(engine_, address, size, protection), "protect");
  for (uint32_t page = address / pageSize; page < (address + uint64_t{size}) / pageSize; ++page) {
    pages_[page] = static_cast<uint8_t>(pageMapped | protection);
  }
}

void Machine::unmap(uint32_t address, uint32_t size) {
  if (address % pageSize != 0 || size % pageSize != 0 || size == 0) {
    throw EmulationError("emulator: unmap of " + hex(address) + " is not whole pages");
  }
  checked(uc_mem_unmap(engine_, address, size), "unmap");
  madvise(memory_ + address, size, MADV_DONTNEED);
  mprotect(memory_ + address, size, PROT_NONE);
  for (uint32_t page = address / pageSize; page < (address + uint64_t{size}) / pageSize; ++page) pages_[page] = 0;
}

bool Machine::isMapped(uint32_t address) const { return (pages_[address / pageSize] & pageMapped) != 0; }

bool Machine::isFree(uint32_t address, uint32_t size) const {
  if (address + uint64_t{size} > addressSpace) return false;
  for (uint64_t page = address / pageSize; page < (address + uint64_t{size} + pageSize - 1) / pageSize; ++page) {
    if ((pages_[page] & pageMapped) != 0) return false;
  }
  return true;
}

uint32_t Machine::protectionAt(uint32_t address) const {
  const uint8_t bits = pages_[address / pageSize];
  return (bits & pageMapped) != 0 ? bits & 7u : ProtectionNone;
}

uint32_t Machine::findFree(uint32_t size, uint32_t from, uint32_t limit, uint32_t alignment) const {
  for (uint64_t address = (from + uint64_t{alignment} - 1) / alignment * alignment; address + size <= limit;
       address += alignment) {
    if (isFree(static_cast<uint32_t>(address), size)) return static_cast<uint32_t>(address);
  }
  return 0;
}

// ---- Guest memory ---------------------------------------------------------------------------------

void Machine::check(uint32_t address, uint32_t size, uint32_t access) const {
  if (size == 0) return;
  const uint64_t end = address + uint64_t{size};
  if (end > addressSpace) throw GuestProblem("access beyond 4 GiB at " + hex(address));
  for (uint64_t page = address / pageSize; page < (end + pageSize - 1) / pageSize; ++page) {
    const uint8_t bits = pages_[page];
    const auto at = static_cast<uint32_t>(std::max<uint64_t>(address, page * pageSize));
    if ((bits & pageMapped) == 0) {
      throw GuestProblem(std::string(access == ProtectionWrite ? "write to" : "read of") + " unmapped memory at " +
                         hex(at) + (at < 0x10000 ? " (a null pointer)" : ""));
    }
    if ((bits & access) != access) {
      throw GuestProblem(std::string(access == ProtectionWrite ? "write to read-only" : "read of inaccessible") +
                         " memory at " + describe(at));
    }
  }
}

const uint8_t* Machine::readable(uint32_t address, uint32_t size) const {
  check(address, size, ProtectionRead);
  return memory_ + address;
}

uint8_t* Machine::writable(uint32_t address, uint32_t size) {
  check(address, size, ProtectionWrite);
  return memory_ + address;
}

uint8_t* Machine::loaderAccess(uint32_t address, uint32_t size) {
  check(address, size, ProtectionNone);
  return memory_ + address;
}

uint32_t Machine::readWord(uint32_t address) const {
  uint32_t value;
  std::memcpy(&value, readable(address, 4), 4);
  return value;
}

uint16_t Machine::readHalfWord(uint32_t address) const {
  uint16_t value;
  std::memcpy(&value, readable(address, 2), 2);
  return value;
}

void Machine::writeWord(uint32_t address, uint32_t value) { std::memcpy(writable(address, 4), &value, 4); }

void Machine::read(uint32_t address, void* out, uint32_t size) const {
  if (size > 0) std::memcpy(out, readable(address, size), size);
}

void Machine::write(uint32_t address, const void* data, uint32_t size) {
  if (size > 0) std::memcpy(writable(address, size), data, size);
}

uint32_t Machine::textLength(uint32_t address, uint32_t limit) const {
  uint64_t at = address;
  for (;;) {
    const uint64_t pageEnd = (at / pageSize + 1) * pageSize;
    check(static_cast<uint32_t>(at), 1, ProtectionRead);
    const auto* found = static_cast<const uint8_t*>(std::memchr(memory_ + at, 0, pageEnd - at));
    if (found != nullptr) return static_cast<uint32_t>(found - (memory_ + address));
    at = pageEnd;
    if (at - address > limit) throw GuestProblem("the text at " + hex(address) + " has no end");
    if (at >= addressSpace) throw GuestProblem("the text at " + hex(address) + " runs beyond 4 GiB");
  }
}

uint32_t Machine::wideTextLength(uint32_t address, uint32_t limit) const {
  for (uint32_t length = 0;; ++length) {
    if (length > limit) throw GuestProblem("the wide text at " + hex(address) + " has no end");
    if (readHalfWord(address + 2 * length) == 0) return length;
  }
}

std::string Machine::readText(uint32_t address, uint32_t limit) const {
  const uint32_t length = textLength(address, limit);
  return std::string(reinterpret_cast<const char*>(memory_ + address), length);
}

std::u16string Machine::readWideText(uint32_t address, uint32_t limit) const {
  const uint32_t length = wideTextLength(address, limit);
  std::u16string text(length, u'\0');
  read(address, text.data(), 2 * length);
  return text;
}

void Machine::writeText(uint32_t address, std::string_view text) {
  uint8_t* out = writable(address, static_cast<uint32_t>(text.size() + 1));
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
}

void Machine::writeWideText(uint32_t address, std::u16string_view text) {
  uint8_t* out = writable(address, static_cast<uint32_t>(2 * (text.size() + 1)));
  std::memcpy(out, text.data(), 2 * text.size());
  std::memset(out + 2 * text.size(), 0, 2);
}

std::string Machine::describe(uint32_t address) const {
  if (describer_) {
    std::string described = describer_(address);
    if (!described.empty()) return described;
  }
  const std::string function = hostFunctionName(address);
  return function.empty() ? hex(address) : hex(address) + " (" + function + ")";
}

// ---- Host functions -------------------------------------------------------------------------------

uint32_t Machine::addHostFunction(std::string name, CallingConvention convention, uint32_t argumentCount,
                                  HostFunction function) {
  if (traps_.size() >= trapCount) throw EmulationError("emulator: no room for another host function");
  traps_.push_back(Trap{std::move(name), convention, argumentCount, std::move(function)});
  return trapPage + static_cast<uint32_t>(traps_.size() - 1) * trapSpacing;
}

std::string Machine::hostFunctionName(uint32_t address) const {
  if (address < trapPage || address >= trapPage + pageSize || (address - trapPage) % trapSpacing != 0) return {};
  const uint32_t slot = (address - trapPage) / trapSpacing;
  return slot < traps_.size() ? traps_[slot].name : std::string();
}

// ---- Calls ----------------------------------------------------------------------------------------

// Keeps the stack of running calls and, for a nested call, the caller's CPU state: whatever way the
// call ends, the guest code that is waiting for the host function continues as it left off.
class Machine::CallScope {
public:
  CallScope(Machine& machine, std::string_view description) : machine_(machine) {
    CallFrame frame{std::string(description), nullptr};
    if (!machine.calls_.empty()) {
      const size_t depth = machine.calls_.size() - 1;
      if (machine.contextPool_.size() <= depth) {
        uc_context* context = nullptr;
        checked(uc_context_alloc(machine.engine_, &context), "context");
        machine.contextPool_.push_back(context);
      }
      frame.saved = machine.contextPool_[depth];
      checked(uc_context_save(machine.engine_, frame.saved), "context");
    } else {
      machine.blocksAtCallStart_ = machine.blocksExecuted_;
    }
    machine.calls_.push_back(std::move(frame));
  }
  ~CallScope() {
    uc_context* saved = machine_.calls_.back().saved;
    machine_.calls_.pop_back();
    if (saved != nullptr) uc_context_restore(machine_.engine_, saved);
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

private:
  Machine& machine_;
};

uint32_t Machine::call(uint32_t function, std::span<const uint32_t> arguments, std::string_view description,
                       CallingConvention convention) {
  CallScope scope(*this, description);
  // A nested call goes below the frame of the guest code that called the host function.
  const uint32_t base = calls_.size() == 1 ? stackTop - 64 : reg(UC_X86_REG_ESP);
  const auto argumentBytes = static_cast<uint32_t>(4 * arguments.size());
  if (base < stackBottom + argumentBytes + 4 * pageSize) fault("stack overflow: no room for another call");
  const uint32_t argumentsAt = ((base - argumentBytes - stackMisalignment) & ~15u) + stackMisalignment;
  for (size_t i = 0; i < arguments.size(); ++i) writeWord(argumentsAt + 4 * static_cast<uint32_t>(i), arguments[i]);
  writeWord(argumentsAt - 4, trapPage);  // the return address: trap slot 0
  setReg(UC_X86_REG_ESP, argumentsAt - 4);
  const uint32_t expectedStack = argumentsAt + (convention == CallingConvention::Stdcall ? argumentBytes : 0);
  return run(function, expectedStack);
}

uint32_t Machine::run(uint32_t function, uint32_t expectedStack) {
  uint32_t next = function;
  for (;;) {
    pendingFault_.clear();
    pendingEndlessLoop_ = false;
    trapReached_ = false;
    const uc_err error = uc_emu_start(engine_, next, 0, 0, 0);
    if (!pendingFault_.empty()) fault(pendingFault_, pendingEndlessLoop_);
    const uint32_t at = reg(UC_X86_REG_EIP);
    if (error == UC_ERR_INSN_INVALID) fault("invalid instruction at " + describe(at));
    if (!trapReached_) fault(std::string("the emulation stopped: ") + uc_strerror(error) + " at " + describe(at));
    const bool onTrapSlot = at >= trapPage && at < trapPage + pageSize && (at - trapPage) % trapSpacing == 0;
    const uint32_t slot = (at - trapPage) / trapSpacing;
    if (!onTrapSlot || slot >= traps_.size()) fault("jump to " + hex(at) + ", which is no host function");
    const uint32_t stack = reg(UC_X86_REG_ESP);
    if (slot == 0) {
      if (stack != expectedStack) {
        const auto off = static_cast<int64_t>(stack) - static_cast<int64_t>(expectedStack);
        fault("returned with the stack pointer " + std::to_string(off > 0 ? off : -off) + " bytes " +
              (off > 0 ? "above" : "below") + " where it belongs: it does not follow the calling convention");
      }
      return reg(UC_X86_REG_EAX);
    }
    ++hostCalls_;
    runHostFunction(traps_[slot], stack);
    next = reg(UC_X86_REG_EIP);
  }
}

void Machine::runHostFunction(const Trap& trap, uint32_t stackPointer) {
  uint32_t result = 0;
  uint32_t returnAddress = 0;
  try {
    returnAddress = readWord(stackPointer);
    HostCall call(*this, stackPointer);
    result = trap.function(call);
  } catch (const GuestProblem& problem) {
    fault(trap.name + ": " + problem.what());
  }
  const uint32_t popped = trap.convention == CallingConvention::Stdcall ? 4 * trap.argumentCount : 0;
  setReg(UC_X86_REG_EAX, result);
  setReg(UC_X86_REG_ESP, stackPointer + 4 + popped);
  setReg(UC_X86_REG_EIP, returnAddress);
}

void Machine::fault(const std::string& reason, bool endlessLoop) const {
  std::string message = name_ + ": ";
  // The calls from the outermost in; of a deep nest (a report loop) the two at each end.
  const size_t count = calls_.size();
  for (size_t i = 0; i < count; ++i) {
    if (count > 6 && i == 2) {
      message += " > (" + std::to_string(count - 4) + " nested calls)";
      i = count - 3;
      continue;
    }
    message += (i == 0 ? "" : " > ") + calls_[i].description;
  }
  if (!calls_.empty()) message += ": ";
  if (endlessLoop) throw EndlessLoop(message + reason);
  throw GuestFault(message + reason);
}

}  // namespace zol::emulation
