// One emulated 32-bit x86 CPU with its own 4 GiB address space, in which a Windows module runs.
//
// The host calls guest functions with the C convention (arguments on the stack, the caller pops
// them) on a stack that is 4-byte but not 16-byte aligned, as a 32-bit host built by another
// compiler may leave it. Host functions that the guest calls (its imports, the host callback) are
// slots on a page of traps, each holding the `ret` (or `ret N`) of its calling convention. When the
// guest reaches a slot, a hook of the emulator runs the host function in C++ with the guest's
// arguments, puts its result in EAX, and the slot's own instruction returns to the guest: the
// emulator never stops for a host function, so that one call into the guest is one run of the
// emulator however many host functions it calls, and what the emulator translated stays valid for
// the next call. A host function may call into the guest again; such nested calls run the emulator
// from inside the hook, on the guest's stack below the caller's frame, with the CPU state saved and
// restored around them.
//
// Every outermost call has a budget of work that nothing escapes: each basic block the guest
// executes (nested calls included), each call of a host function and the guest memory that host
// functions go through are charged to it, and the call ends as an endless loop when it runs out:
// at the same point on every run. Processor time is a second, coarser bound for instruction mixes
// that take far longer per block than compiled code does.
//
// A call that faults (memory outside the mapped pages or against their protection, a jump to an
// unmapped address or to address 0, an invalid or privileged instruction, a CPU exception, an
// exhausted budget, a problem that a host function reports or a failure of the host inside one)
// ends with a GuestFault that names the module and the call; the machine stays usable for the next
// call.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pe_image.h"

struct uc_struct;
struct uc_context;

namespace zol::emulation {

enum class CallingConvention {
  Cdecl,    // the caller pops the arguments (msvcrt, the plug-in entry points)
  Stdcall,  // the callee pops them (KERNEL32, DLL entry points)
};

class Machine;

// The arguments of a call that the guest made to a host function.
class HostCall {
public:
  HostCall(Machine& machine, uint32_t stackPointer) : machine_(machine), stackPointer_(stackPointer) {}
  Machine& machine() const { return machine_; }
  // The 32-bit word of argument index (0 is the first), as the guest pushed it.
  uint32_t argument(size_t index) const;
  float floatArgument(size_t index) const;
  // Where the guest's stack holds argument index: a va_list continues from here.
  uint32_t argumentAddress(size_t index) const { return stackPointer_ + 4 + 4 * static_cast<uint32_t>(index); }

private:
  Machine& machine_;
  uint32_t stackPointer_;  // at the return address
};

// A host function returns the value the guest finds in EAX.
using HostFunction = std::function<uint32_t(HostCall&)>;

class Machine {
public:
  // The fixed parts of the address space. Everything else is free for images and heaps.
  static constexpr uint32_t pageSize = 0x1000;
  static constexpr uint32_t systemArea = 0x00010000;  // descriptor table, thread and process blocks
  static constexpr uint32_t stackBottom = 0x00100000;
  static constexpr uint32_t stackTop = 0x00200000;  // 1 MiB, as a Windows thread's default stack
  static constexpr uint32_t trapPage = 0x7FFE0000;
  // At the call instruction the stack pointer is this far above a 16-byte boundary.
  static constexpr uint32_t stackMisalignment = 4;

  // name stands for the module in every message (e.g. "zol_gf2gi.sem").
  explicit Machine(std::string name);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const std::string& name() const { return name_; }

  // ---- Address space. Addresses and sizes of map and protect are whole pages.
  void map(uint32_t address, uint32_t size, uint32_t protection);
  void protect(uint32_t address, uint32_t size, uint32_t protection);
  // Ends a mapping that map made, exactly as it was made; its memory is released.
  void unmap(uint32_t address, uint32_t size);
  bool isMapped(uint32_t address) const;
  bool isFree(uint32_t address, uint32_t size) const;
  uint32_t protectionAt(uint32_t address) const;  // ProtectionNone when not mapped
  // The first free range of size bytes at or above from, on alignment; 0 if there is none below limit.
  uint32_t findFree(uint32_t size, uint32_t from, uint32_t limit, uint32_t alignment) const;

  // ---- Guest memory, as the guest may touch it: each throws GuestProblem that names the address
  // when part of the range is not mapped or its protection forbids the access.
  const uint8_t* readable(uint32_t address, uint32_t size) const;
  uint8_t* writable(uint32_t address, uint32_t size);
  uint32_t readWord(uint32_t address) const;
  uint16_t readHalfWord(uint32_t address) const;
  void writeWord(uint32_t address, uint32_t value);
  void read(uint32_t address, void* out, uint32_t size) const;
  void write(uint32_t address, const void* data, uint32_t size);
  // Length of the NUL-terminated text at address (bytes or 16-bit units), at most limit.
  uint32_t textLength(uint32_t address, uint32_t limit = 1u << 28) const;
  uint32_t wideTextLength(uint32_t address, uint32_t limit = 1u << 27) const;
  std::string readText(uint32_t address, uint32_t limit = 1u << 28) const;
  std::u16string readWideText(uint32_t address, uint32_t limit = 1u << 27) const;
  // Writes the text and its terminating NUL.
  void writeText(uint32_t address, std::string_view text);
  void writeWideText(uint32_t address, std::u16string_view text);
  // For the loader: mapped memory regardless of its protection.
  uint8_t* loaderAccess(uint32_t address, uint32_t size);

  // ---- Host functions. Returns the guest address that calls function with the given convention.
  // The function may throw GuestProblem (the guest broke a rule: the call faults and names the
  // function) or a GuestFault of a nested call; anything else it throws reaches the caller of
  // call() unchanged.
  uint32_t addHostFunction(std::string name, CallingConvention convention, uint32_t argumentCount,
                           HostFunction function);
  std::string hostFunctionName(uint32_t address) const;  // empty when address is no host function

  // ---- Calls into the guest. Returns EAX. description names the call in fault messages.
  uint32_t call(uint32_t function, std::span<const uint32_t> arguments, std::string_view description,
                CallingConvention convention = CallingConvention::Cdecl);
  int callDepth() const { return static_cast<int>(calls_.size()); }
  // Calls into the guest may nest this deep (host functions that call into the guest, which calls
  // host functions...); a deeper one faults.
  static constexpr int maximumCallDepth = 48;

  // The budget of one outermost call, nested calls included, in basic blocks (straight runs of
  // instructions): a block costs one, and one more for each blockBytesPerBlock bytes of it; a call
  // of a host function costs hostCallCost; each pass of a host function over guest memory costs one,
  // and one more for each memoryBytesPerBlock bytes it goes over.
  static constexpr uint64_t hostCallCost = 32;
  static constexpr uint64_t memoryBytesPerBlock = 64;
  static constexpr uint64_t blockBytesPerBlock = 64;
  void setBlockBudget(uint64_t blocks) { blockBudget_ = blocks; }
  uint64_t blockBudget() const { return blockBudget_; }
  // Processor time that one outermost call may take, in seconds; 0: no limit but the budget.
  void setTimeLimit(double seconds) { timeLimit_ = seconds; }
  double timeLimit() const { return timeLimit_; }
  uint64_t blocksExecuted() const { return blocksExecuted_; }
  // What all calls so far were charged, in blocks, and what the call now running was charged.
  uint64_t workCharged() const { return work_; }
  uint64_t workOfCall() const { return work_ - workAtCallStart_; }
  // Calls that guest code made to host functions so far.
  uint64_t hostCallsMade() const { return hostCalls_; }
  // The stack pointer of the guest while a host function runs (at the guest's return address).
  uint32_t stackPointer() const;

  // Turns a guest address into a readable place for messages, e.g. "zol_gf2gi.sem+0x1A2B".
  void setAddressDescriber(std::function<std::string(uint32_t)> describer) { describer_ = std::move(describer); }
  std::string describe(uint32_t address) const;

  // The thread environment block (the FS segment) and what it holds.
  uint32_t threadEnvironment() const { return systemArea + pageSize; }
  uint32_t threadId() const { return 1; }
  uint32_t lastError() const;
  void setLastError(uint32_t error);
  // The word at FS:0x2C: the address of the array of thread-local storage blocks.
  void setThreadLocalStorageArray(uint32_t address);

private:
  struct Trap {
    std::string name;
    CallingConvention convention = CallingConvention::Cdecl;
    uint32_t argumentCount = 0;
    HostFunction function;
  };
  struct CallFrame {
    std::string description;
    uc_context* saved = nullptr;  // the CPU state of the caller, for nested calls
  };
  // What ended one run of the emulator; the hooks fill in the innermost run's.
  struct Run {
    bool returned = false;  // reached the return slot
    std::string fault;
    bool endlessLoop = false;
    std::exception_ptr hostFailure;  // thrown by a host function
    const Trap* failedTrap = nullptr;
  };
  class CallScope;

  friend struct MachineHooks;  // the emulator's callbacks

  void setUpSegments();
  uint32_t run(uint32_t function, uint32_t expectedStack);
  // From the hooks, while the emulator runs: nothing may be thrown through it.
  void enterTrap(uint32_t address) noexcept;
  void stopRun(std::string reason, bool endlessLoop = false) noexcept;
  void checkBudget() noexcept;
  std::string endlessLoopReason(bool outOfTime) const;
  [[noreturn]] void fault(const std::string& reason, bool endlessLoop = false) const;
  void check(uint32_t address, uint32_t size, uint32_t access) const;
  void charge(uint64_t bytes) const { work_ += bytes / memoryBytesPerBlock; }
  uint32_t reg(int id) const;
  void setReg(int id, uint32_t value);

  std::string name_;
  uc_struct* engine_ = nullptr;
  uint8_t* memory_ = nullptr;     // the host's view of the whole 4 GiB address space
  std::vector<uint8_t> pages_;    // per page: mapped bit and protection
  std::deque<Trap> traps_;        // slot 0 is where every call into the guest returns; a deque keeps them in place
  std::vector<CallFrame> calls_;  // the calls into the guest now running, outermost first
  std::vector<uc_context*> contextPool_;  // one saved CPU state per nesting depth, reused
  std::function<std::string(uint32_t)> describer_;
  uint64_t blockBudget_ = 100'000'000;
  double timeLimit_ = 20;
  uint64_t blocksExecuted_ = 0;
  mutable uint64_t work_ = 0;  // charged by the hooks and by host functions' memory accesses
  uint64_t workAtCallStart_ = 0;
  uint64_t workLimit_ = 0;  // of the outermost call now running
  uint64_t hostCallsAtCallStart_ = 0;
  double processorTimeAtCallStart_ = 0;
  uint64_t hostCalls_ = 0;
  Run* run_ = nullptr;  // the innermost run of the emulator now going on
};

}  // namespace zol::emulation
