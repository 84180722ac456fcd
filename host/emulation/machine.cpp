#include "machine.h"

#include <sys/mman.h>
#include <unicorn/unicorn.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "emulation_error.h"
#include "message_format.h"

namespace zol::emulation {
namespace {

constexpr uint64_t addressSpace = 1ull << 32;
constexpr uint8_t pageMapped = 0x80;
constexpr uint32_t trapSpacing = 8;
constexpr uint32_t trapCount = Machine::pageSize / trapSpacing;
constexpr uint32_t guardSize = 0x10000;  // unmapped below the stack, so that an overflow faults there
// Processor time is read every this many blocks plus one: rarely enough to cost nothing, often
// enough that even the slowest blocks (a few microseconds each) reach the next reading soon.
constexpr uint64_t processorTimeCheckMask = 0xFFFF;
constexpr uint8_t returnInstruction = 0xC3;        // ret
constexpr uint8_t returnAndPopInstruction = 0xC2;  // ret imm16
constexpr uint8_t breakpointInstruction = 0xCC;    // int3: fills the trap page between slots
constexpr uint8_t haltInstruction = 0xF4;          // hlt

double processorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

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

// The emulator calls these from its translated code: nothing may be thrown through them.
struct MachineHooks {
  static void onBlock(uc_engine*, uint64_t, uint32_t size, void* user) {
    auto& machine = *static_cast<Machine*>(user);
    ++machine.blocksExecuted_;
    machine.work_ += 1 + size / Machine::blockBytesPerBlock;
    if (machine.work_ > machine.workLimit_ || (machine.blocksExecuted_ & processorTimeCheckMask) == 0) {
      machine.checkBudget();
    }
  }

  // Bounded to the trap page when added, so that the emulator adds it to no other code.
  static void onTrap(uc_engine*, uint64_t address, uint32_t, void* user) {
    static_cast<Machine*>(user)->enterTrap(static_cast<uint32_t>(address));
  }

  static bool onInvalidMemory(uc_engine*, uc_mem_type type, uint64_t address64, int, int64_t, void* user) {
    auto& machine = *static_cast<Machine*>(user);
    const auto address = static_cast<uint32_t>(address64);
    try {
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
      machine.stopRun(std::move(what));
    } catch (...) {
      machine.stopRun({});
    }
    return false;
  }

  static void onInterrupt(uc_engine*, uint32_t number, void* user) {
    auto& machine = *static_cast<Machine*>(user);
    try {
      machine.stopRun("CPU exception " + std::to_string(number) + " (" + exceptionName(number) + ") near " +
                      machine.describe(machine.reg(UC_X86_REG_EIP)));
    } catch (...) {
      machine.stopRun({});
    }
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
    // Each slot of the trap page holds the return of its host function; the hook on the page runs
    // the function before it. Between the slots, and in slots not yet given out, is int3.
    map(trapPage, pageSize, ProtectionRead | ProtectionExecute);
    std::memset(memory_ + trapPage, breakpointInstruction, pageSize);
    memory_[trapPage] = returnInstruction;
    setUpSegments();
    traps_.push_back(Trap{"return to the host", CallingConvention::Cdecl, 0, nullptr});

    uc_hook hook;
    checked(uc_hook_add(engine_, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(&MachineHooks::onBlock), this, 1, 0),
            "block hook");
    checked(uc_hook_add(engine_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(&MachineHooks::onTrap), this, trapPage,
                        trapPage + pageSize - 1),
            "trap hook");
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
  // Every pass of a host function over guest memory comes through here: it is charged to the call.
  work_ += 1;
  charge(size);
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
    charge(found != nullptr ? static_cast<uint64_t>(found - (memory_ + at)) : pageEnd - at);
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
  if (convention == CallingConvention::Stdcall && argumentCount > 0xFFFF / 4) {
    throw EmulationError("emulator: " + name + " takes too many arguments");
  }
  const uint32_t address = trapPage + static_cast<uint32_t>(traps_.size()) * trapSpacing;
  traps_.push_back(Trap{std::move(name), convention, argumentCount, std::move(function)});
  uint8_t* slot = memory_ + address;
  if (convention == CallingConvention::Stdcall && argumentCount > 0) {
    const uint32_t popped = 4 * argumentCount;
    slot[0] = returnAndPopInstruction;
    slot[1] = static_cast<uint8_t>(popped);
    slot[2] = static_cast<uint8_t>(popped >> 8);
  } else {
    slot[0] = returnInstruction;
  }
  // The guest may have run into the slot while it held int3: what was translated of it goes.
  uc_ctl_remove_cache(engine_, address, address + trapSpacing);
  return address;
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
      machine.workAtCallStart_ = machine.work_;
      machine.workLimit_ = machine.work_ + machine.blockBudget_;
      machine.hostCallsAtCallStart_ = machine.hostCalls_;
      // Read at the call's first look at the clock: a reading costs a system call, too much for
      // every call, and the limit is coarse anyway.
      machine.processorTimeAtCallStart_ = -1;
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
  if (callDepth() > maximumCallDepth) {
    fault("calls nested deeper than " + std::to_string(maximumCallDepth) +
          ": host functions and the module call each other without end");
  }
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
  Run run;
  Run* const outer = run_;
  run_ = &run;
  // Address 0 is where the emulator stops by itself (its "until" address): a jump there ends the
  // run cleanly, and is told apart below.
  const uc_err error = uc_emu_start(engine_, function, 0, 0, 0);
  run_ = outer;
  if (run.hostFailure) {
    try {
      std::rethrow_exception(run.hostFailure);
    } catch (const GuestProblem& problem) {
      fault(run.failedTrap->name + ": " + problem.what());
    }
  }
  if (!run.fault.empty()) fault(run.fault, run.endlessLoop);
  const uint32_t at = reg(UC_X86_REG_EIP);
  if (run.returned) {
    const uint32_t stack = reg(UC_X86_REG_ESP);
    if (stack != expectedStack) {
      const auto off = static_cast<int64_t>(stack) - static_cast<int64_t>(expectedStack);
      fault("returned with the stack pointer " + std::to_string(off > 0 ? off : -off) + " bytes " +
            (off > 0 ? "above" : "below") + " where it belongs: it does not follow the calling convention");
    }
    return reg(UC_X86_REG_EAX);
  }
  if (error == UC_ERR_INSN_INVALID) fault("invalid instruction at " + describe(at));
  if (error != UC_ERR_OK) fault(std::string("the emulation stopped: ") + uc_strerror(error) + " at " + describe(at));
  if (at == 0) fault("jumped to address 0x00000000 (a null function pointer)");
  if (at > 0 && (protectionAt(at - 1) & ProtectionExecute) != 0 && memory_[at - 1] == haltInstruction) {
    fault("executed hlt, a privileged instruction, at " + describe(at - 1));
  }
  fault("the emulation stopped at " + describe(at) + " without a reason");
}

void Machine::enterTrap(uint32_t address) noexcept {
  const uint32_t offset = address - trapPage;
  const uint32_t slot = offset / trapSpacing;
  if (offset % trapSpacing != 0 || slot >= traps_.size()) {
    try {
      stopRun("jump to " + hex(address) + ", which is no host function");
    } catch (...) {
      stopRun({});
    }
    return;
  }
  if (slot == 0) {
    if (run_ != nullptr) run_->returned = true;
    uc_emu_stop(engine_);
    return;
  }
  const Trap& trap = traps_[slot];
  ++hostCalls_;
  work_ += hostCallCost;
  try {
    const uint32_t stack = reg(UC_X86_REG_ESP);
    readWord(stack);  // the return address, which the slot's return takes
    HostCall call(*this, stack);
    const uint32_t result = trap.function(call);
    setReg(UC_X86_REG_EAX, result);
  } catch (...) {
    if (run_ != nullptr && !run_->hostFailure) {
      run_->hostFailure = std::current_exception();
      run_->failedTrap = &trap;
    }
    uc_emu_stop(engine_);
    return;
  }
  if (work_ > workLimit_) checkBudget();
}

void Machine::stopRun(std::string reason, bool endlessLoop) noexcept {
  if (run_ != nullptr && run_->fault.empty() && !run_->hostFailure) {
    // An empty reason: the host ran out of memory describing the fault. The short text below fits
    // in a string without allocating.
    run_->fault = reason.empty() ? std::string(endlessLoop ? "an endless loop" : "a fault") : std::move(reason);
    run_->endlessLoop = endlessLoop;
  }
  uc_emu_stop(engine_);
}

void Machine::checkBudget() noexcept {
  try {
    if (work_ > workLimit_) {
      stopRun(endlessLoopReason(false), true);
    } else if (timeLimit_ > 0 && !calls_.empty()) {
      const double now = processorSeconds();
      if (processorTimeAtCallStart_ < 0) {
        processorTimeAtCallStart_ = now;
      } else if (now - processorTimeAtCallStart_ > timeLimit_) {
        stopRun(endlessLoopReason(true), true);
      }
    }
  } catch (...) {
    stopRun({}, true);
  }
}

std::string Machine::endlessLoopReason(bool outOfTime) const {
  char seconds[32];
  std::snprintf(seconds, sizeof(seconds), "%g", timeLimit_);
  std::string reason =
      outOfTime
          ? std::string("ran for more than ") + seconds + " s of processor time without returning, an endless loop"
          : "ran more than " + std::to_string(blockBudget_) + " basic blocks without returning, an endless loop";
  reason += " (stopped at " + describe(reg(UC_X86_REG_EIP));
  const uint64_t hostCalls = hostCalls_ - hostCallsAtCallStart_;
  if (hostCalls > 0) {
    reason += "; host functions counted as blocks of their work: " + std::to_string(hostCalls) + " calls of them";
  }
  return reason + ")";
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
