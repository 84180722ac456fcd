// Calls into the guest and back: the stack the host calls on, host functions that call into the
// guest again, and faults that end a call with a clear error while the machine stays usable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

#include "emulation_error.h"
#include "loaded_image.h"
#include "pe_builder.h"

namespace zol::emulation {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using zol::testing::PeBuilder;

// A module with one export for each way a call can go right or wrong.
class ProbeModule {
public:
  ProbeModule() {
    exportCode("answer", {0xB8, 42, 0, 0, 0, 0xC3});             // mov eax, 42
    exportCode("stackAtEntry", {0x89, 0xE0, 0xC3});              // mov eax, esp
    exportCode("addOne", {0x8B, 0x44, 0x24, 0x04, 0x40, 0xC3});  // mov eax, [esp+4]; inc eax
    // Breaks the convention on purpose: clobbers every register that a callee must keep.
    module_.exportFunction("addOneRudely", module_.code({0xBB, 1, 0, 0, 0}));  // mov ebx, 1
    module_.code({0xBE, 2, 0, 0, 0});                                          // mov esi, 2
    module_.code({0xBF, 3, 0, 0, 0});                                          // mov edi, 3
    module_.code({0xBD, 4, 0, 0, 0});                                          // mov ebp, 4
    module_.code({0x8B, 0x44, 0x24, 0x04, 0x40, 0xC3});                        // mov eax, [esp+4]; inc eax
    // callWithKeptRegisters(function, value): sets ebx, esi, edi and ebp, calls function(value),
    // and returns its result if the four registers came back unchanged, 0xBAD if not.
    module_.exportFunction("callWithKeptRegisters", module_.code({0x53, 0x56, 0x57, 0x55}));  // push ebx, esi, edi, ebp
    module_.code({0xBB, 0x0B, 0x0B, 0, 0});                                                   // mov ebx, 0xB0B
    module_.code({0xBE, 0x51, 0x51, 0, 0});                                                   // mov esi, 0x5151
    module_.code({0xBF, 0xD1, 0xD1, 0, 0});                                                   // mov edi, 0xD1D1
    module_.code({0xBD, 0xB9, 0xB9, 0, 0});                                                   // mov ebp, 0xB9B9
    module_.code({0xFF, 0x74, 0x24, 0x18});                                  // push dword [esp+24]: value
    module_.code({0xFF, 0x54, 0x24, 0x18});                                  // call dword [esp+24]: function
    module_.code({0x83, 0xC4, 0x04});                                        // add esp, 4
    module_.code({0x81, 0xEB, 0x0B, 0x0B, 0, 0});                            // sub ebx, 0xB0B
    module_.code({0x81, 0xEE, 0x51, 0x51, 0, 0});                            // sub esi, 0x5151
    module_.code({0x81, 0xEF, 0xD1, 0xD1, 0, 0});                            // sub edi, 0xD1D1
    module_.code({0x81, 0xED, 0xB9, 0xB9, 0, 0});                            // sub ebp, 0xB9B9
    module_.code({0x09, 0xF3, 0x09, 0xFB});                                  // or ebx, esi; or ebx, edi
    module_.code({0x09, 0xEB});                                              // or ebx, ebp
    module_.code({0x74, 0x05});                                              // jz +5
    module_.code({0xB8, 0xAD, 0x0B, 0, 0});                                  // mov eax, 0xBAD
    module_.code({0x5D, 0x5F, 0x5E, 0x5B, 0xC3});                            // pop ebp, edi, esi, ebx; ret
    exportCode("writeNull", {0xC7, 0x05, 0x10, 0, 0, 0, 1, 0, 0, 0, 0xC3});  // mov dword [0x10], 1
    exportCode("readUnmapped", {0xA1, 0x00, 0x00, 0x00, 0x50, 0xC3});        // mov eax, [0x50000000]
    exportCode("jumpNowhere", {0xB8, 0x00, 0x00, 0xAD, 0x0B, 0xFF, 0xE0});   // mov eax, 0x0BAD0000; jmp eax
    exportCode("loopForever", {0xEB, 0xFE});                                 // jmp $
    exportCode("breakpoint", {0xCC});
    exportCode("invalidInstruction", {0x0F, 0x0B});                        // ud2
    exportCode("divideByZero", {0x31, 0xC9, 0xF7, 0xF1, 0xC3});            // xor ecx, ecx; div ecx
    exportCode("recurseForever", {0xE8, 0xFB, 0xFF, 0xFF, 0xFF});          // call $
    exportCode("popsItsArguments", {0xB8, 1, 0, 0, 0, 0xC2, 0x08, 0x00});  // mov eax, 1; ret 8
    const uint32_t abortSlot = module_.import("msvcrt.dll", "abort");
    module_.exportFunction("callAbort", module_.here());
    module_.callImport(abortSlot);
    module_.code({0xC3});
    const uint32_t freeSlot = module_.import("msvcrt.dll", "free");
    module_.exportFunction("freeAStrangeAddress", module_.code({0x68, 0x34, 0x12, 0, 0}));  // push 0x1234
    module_.callImport(freeSlot);
    module_.code({0x83, 0xC4, 0x04, 0xC3});                        // add esp, 4
    module_.exportFunction("writeOwnCode", module_.code({0xA3}));  // mov [text], eax
    module_.absolute(PeBuilder::textStart);
    module_.code({0xC3});
    // setAndGetLastError(): SetLastError(1234) and GetLastError() through the imports, returning
    // the error plus how far the stack pointer moved across both calls (0 when they pop correctly).
    const uint32_t setLastError = module_.import("KERNEL32.dll", "SetLastError");
    const uint32_t getLastError = module_.import("KERNEL32.dll", "GetLastError");
    module_.exportFunction("setAndGetLastError", module_.code({0x56, 0x89, 0xE6, 0x68, 0xD2, 0x04, 0, 0}));
    module_.callImport(setLastError);  // push esi; mov esi, esp; push 1234; call SetLastError
    module_.callImport(getLastError);
    module_.code({0x89, 0xF1, 0x29, 0xE1, 0x01, 0xC8, 0x89, 0xF4, 0x5E, 0xC3});  // eax += esi - esp; mov esp, esi
    exportCode("jumpToNull", {0x31, 0xC0, 0xFF, 0xE0});                          // xor eax, eax; jmp eax
    exportCode("callNull", {0x31, 0xC0, 0xFF, 0xD0});                            // xor eax, eax; call eax
    exportCode("halt", {0x90, 0xF4, 0xC3});                                      // nop; hlt
    // mov eax, the trap page + 4; jmp eax: between the first two host functions
    exportCode("jumpBetweenHostFunctions", {0xB8, 0x04, 0x00, 0xFE, 0x7F, 0xFF, 0xE0});
    // Loops that spend their time in host functions rather than in their own blocks.
    const uint32_t threadId = module_.import("KERNEL32.dll", "GetCurrentThreadId");
    module_.exportFunction("loopCallingHost", module_.here());
    module_.callImport(threadId);
    module_.code({0xEB, 0xF8});  // jmp back to the call
    // lea eax, [esp-0x20000]; then for ever memset(eax, 0, 0x10000)
    const uint32_t memsetSlot = module_.import("msvcrt.dll", "memset");
    module_.exportFunction("loopCallingMemset", module_.code({0x8D, 0x84, 0x24, 0x00, 0x00, 0xFE, 0xFF}));
    module_.code({0x68, 0x00, 0x00, 0x01, 0x00, 0x6A, 0x00, 0x50});  // push 0x10000; push 0; push eax
    module_.callImport(memsetSlot);
    module_.code({0x83, 0xC4, 0x0C, 0xEB, 0xED});  // add esp, 12; jmp back to the pushes
    // loopCallingArgument(function): mov esi, [esp+4]; then for ever function(0)
    exportCode("pushAllForever", {0x60, 0x61, 0xEB, 0xFC});  // pusha; popa; jmp back: 16 stores a block
    exportCode("loopCallingArgument", {0x8B, 0x74, 0x24, 0x04, 0x6A, 0x00, 0xFF, 0xD6, 0x83, 0xC4, 0x04, 0xEB, 0xF7});
  }

  std::unique_ptr<LoadedImage> load(uint64_t blockBudget = 1'000'000) const {
    LoadOptions options;
    options.blockBudget = blockBudget;
    return LoadedImage::load(zol::testing::writeTemporaryFile("probe.dll", module_.build()), options);
  }

private:
  void exportCode(const std::string& name, std::initializer_list<uint8_t> bytes) {
    module_.exportFunction(name, module_.code(bytes));
  }
  PeBuilder module_;
};

uint32_t call(LoadedImage& library, const std::string& name, std::initializer_list<uint32_t> arguments = {}) {
  return library.call(*library.exportAddress(name), arguments, name);
}

TEST(MachineTest, CallsPassArgumentsAndReturnEax) {
  auto library = ProbeModule().load();
  EXPECT_EQ(call(*library, "answer"), 42u);
  EXPECT_EQ(call(*library, "addOne", {41}), 42u);
  EXPECT_EQ(call(*library, "addOne", {0xFFFFFFFF}), 0u);
}

TEST(MachineTest, TheStackIsFourByteButNotSixteenByteAlignedAtEveryCall) {
  auto library = ProbeModule().load();
  Machine& machine = library->machine();
  const uint32_t stackAtEntry = *library->exportAddress("stackAtEntry");
  // A callback that calls the guest from inside a call: the nested call is misaligned the same way.
  uint32_t nestedStack = 0;
  const uint32_t callback = machine.addHostFunction("callback", CallingConvention::Cdecl, 1, [&](HostCall&) {
    nestedStack = library->call(stackAtEntry, {}, "nested stackAtEntry");
    return 0u;
  });
  const uint32_t top = library->call(stackAtEntry, {1, 2, 3}, "stackAtEntry");
  call(*library, "callWithKeptRegisters", {callback, 0});
  for (const uint32_t stack : {top, nestedStack}) {
    // At the call instruction (above the return address) the pointer is 4 above a 16-byte boundary.
    EXPECT_EQ((stack + 4) % 16, Machine::stackMisalignment) << std::hex << stack;
    EXPECT_GE(stack, Machine::stackBottom);
    EXPECT_LT(stack, Machine::stackTop);
  }
  EXPECT_LT(nestedStack, top);
}

TEST(MachineTest, AHostFunctionCanCallIntoTheGuestAndTheCallerContinuesWithItsRegisters) {
  auto library = ProbeModule().load();
  const uint32_t addOneRudely = *library->exportAddress("addOneRudely");
  const uint32_t callback =
      library->machine().addHostFunction("callback", CallingConvention::Cdecl, 1, [&](HostCall& host) {
        // Two nested calls in turn, each clobbering the registers the caller keeps in them.
        return library->call(addOneRudely, {host.argument(0)}, "first nested call") +
               library->call(addOneRudely, {host.argument(0)}, "second nested call");
      });
  EXPECT_EQ(call(*library, "callWithKeptRegisters", {callback, 20}), 42u);
  EXPECT_EQ(library->machine().callDepth(), 0);
}

TEST(MachineTest, StdcallImportsPopTheirArguments) {
  auto library = ProbeModule().load();
  EXPECT_EQ(call(*library, "setAndGetLastError"), 1234u);
}

struct Fault {
  const char* function;
  const char* expected;
};

const Fault faults[] = {
    {"writeNull",
     "writeNull: write to unmapped memory at 0x00000010 (a null pointer) by the instruction at probe.dll+0x"},
    {"readUnmapped", "readUnmapped: read of unmapped memory at 0x50000000 by the instruction at probe.dll+0x"},
    {"jumpNowhere", "jumpNowhere: jump to unmapped address 0x0BAD0000"},
    {"writeOwnCode", "writeOwnCode: write to read-only memory at probe.dll+0x1000"},
    {"loopForever", "loopForever: ran more than 1000000 basic blocks without returning, an endless loop"},
    {"breakpoint", "breakpoint: CPU exception 3 (breakpoint)"},
    {"invalidInstruction", "invalidInstruction: invalid instruction at probe.dll+0x"},
    {"divideByZero", "divideByZero: CPU exception 0 (divide error)"},
    {"recurseForever", "(stack overflow)"},
    {"popsItsArguments", "popsItsArguments: returned with the stack pointer 8 bytes above where it belongs"},
    {"callAbort", "callAbort: abort: the module called abort"},
    {"freeAStrangeAddress", "freeAStrangeAddress: free: 0x00001234 is no block of the heap"},
    {"jumpToNull", "jumpToNull: jumped to address 0x00000000 (a null function pointer)"},
    {"callNull", "callNull: jumped to address 0x00000000 (a null function pointer)"},
    {"halt", "halt: executed hlt, a privileged instruction, at probe.dll+0x"},
    {"jumpBetweenHostFunctions", "jumpBetweenHostFunctions: jump to 0x7FFE0004, which is no host function"},
};

class FaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultTest, EndsTheCallWithAnErrorThatNamesModuleAndCallAndTheMachineStaysUsable) {
  const Fault& fault = GetParam();
  auto library = ProbeModule().load();
  try {
    call(*library, fault.function, {1, 2});
    FAIL() << fault.function << " returned";
  } catch (const GuestFault& error) {
    EXPECT_THAT(error.what(), StartsWith("probe.dll: "));
    EXPECT_THAT(error.what(), HasSubstr(fault.expected));
  }
  EXPECT_EQ(library->machine().callDepth(), 0);
  EXPECT_EQ(call(*library, "answer"), 42u);
  EXPECT_EQ(call(*library, "addOne", {7}), 8u);
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultTest, ::testing::ValuesIn(faults));

TEST(MachineTest, AFaultInANestedCallEndsTheOuterCallAndNamesBoth) {
  auto library = ProbeModule().load();
  const uint32_t writeNull = *library->exportAddress("writeNull");
  const uint32_t callback = library->machine().addHostFunction(
      "callback", CallingConvention::Cdecl, 1, [&](HostCall&) { return library->call(writeNull, {}, "inner call"); });
  try {
    call(*library, "callWithKeptRegisters", {callback, 0});
    FAIL() << "the fault did not end the call";
  } catch (const GuestFault& error) {
    EXPECT_THAT(error.what(), HasSubstr("probe.dll: callWithKeptRegisters > inner call: write to unmapped memory"));
  }
  EXPECT_EQ(library->machine().callDepth(), 0);
  EXPECT_EQ(call(*library, "callWithKeptRegisters", {*library->exportAddress("addOne"), 41}), 42u);
}

TEST(MachineTest, TheBudgetCountsTheOutermostCallWithItsNestedCalls) {
  auto library = ProbeModule().load(1000);
  const uint32_t loopForever = *library->exportAddress("loopForever");
  const uint32_t callback = library->machine().addHostFunction(
      "callback", CallingConvention::Cdecl, 1, [&](HostCall&) { return library->call(loopForever, {}, "inner loop"); });
  EXPECT_THROW(call(*library, "callWithKeptRegisters", {callback, 0}), GuestFault);
  // Each new outermost call starts with the whole budget.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call(*library, "answer"), 42u);
}

// A loop whose time goes into host functions: each call of one is charged to the budget, and one
// that goes over guest memory is charged by the bytes it goes over.
struct HostLoop {
  const char* function;
  uint64_t mostHostCalls;  // what the budget of 100,000 blocks leaves room for
};

const HostLoop hostLoops[] = {
    {"loopCallingHost", 100'000 / Machine::hostCallCost},
    // Each memset goes over 64 KiB: a thousand blocks of work.
    {"loopCallingMemset", 100'000 / (0x10000 / Machine::memoryBytesPerBlock)},
};

class HostLoopTest : public ::testing::TestWithParam<HostLoop> {};

TEST_P(HostLoopTest, EndsAsAnEndlessLoopAtTheSamePointOnEveryRun) {
  const HostLoop& loop = GetParam();
  std::string firstMessage;
  for (int run = 0; run < 2; ++run) {
    auto library = ProbeModule().load(100'000);
    const uint64_t hostCallsBefore = library->machine().hostCallsMade();
    try {
      call(*library, loop.function);
      FAIL() << loop.function << " returned";
    } catch (const EndlessLoop& error) {
      EXPECT_THAT(error.what(), HasSubstr(std::string(loop.function) +
                                          ": ran more than 100000 basic blocks without returning, an endless loop"));
      EXPECT_THAT(error.what(), HasSubstr("calls of them"));
      if (run == 0) firstMessage = error.what();
      EXPECT_EQ(error.what(), firstMessage);
    }
    const uint64_t hostCalls = library->machine().hostCallsMade() - hostCallsBefore;
    EXPECT_GT(hostCalls, loop.mostHostCalls / 2);
    EXPECT_LE(hostCalls, loop.mostHostCalls);
    EXPECT_EQ(call(*library, "answer"), 42u);
  }
}

INSTANTIATE_TEST_SUITE_P(Budget, HostLoopTest, ::testing::ValuesIn(hostLoops));

TEST(MachineTest, BlocksFarSlowerThanCompiledCodeRunOutOfProcessorTimeInstead) {
  auto library = ProbeModule().load(uint64_t{1} << 50);
  library->machine().setTimeLimit(0.2);
  try {
    call(*library, "pushAllForever");
    FAIL() << "the loop returned";
  } catch (const EndlessLoop& error) {
    EXPECT_THAT(
        error.what(),
        HasSubstr("pushAllForever: ran for more than 0.2 s of processor time without returning, an endless loop"));
  }
  EXPECT_EQ(call(*library, "answer"), 42u);
}

TEST(MachineTest, ALoopOfNestedHostRequestsRunsOutOfTheOuterCallsBudget) {
  auto library = ProbeModule().load(100'000);
  const uint32_t answer = *library->exportAddress("answer");
  uint64_t nestedCalls = 0;
  const uint32_t request = library->machine().addHostFunction("request", CallingConvention::Cdecl, 1, [&](HostCall&) {
    ++nestedCalls;
    return library->call(answer, {}, "nested answer");
  });
  EXPECT_THROW(call(*library, "loopCallingArgument", {request}), EndlessLoop);
  EXPECT_GT(nestedCalls, 100u);
  EXPECT_LT(nestedCalls, 100'000 / Machine::hostCallCost);
  EXPECT_EQ(library->machine().callDepth(), 0);
  EXPECT_EQ(call(*library, "answer"), 42u);
}

TEST(MachineTest, HostFunctionsAndTheModuleCallingEachOtherWithoutEndFaultAtTheDepthLimit) {
  auto library = ProbeModule().load();
  const uint32_t callWithKeptRegisters = *library->exportAddress("callWithKeptRegisters");
  uint32_t request = 0;
  request = library->machine().addHostFunction("request", CallingConvention::Cdecl, 1, [&](HostCall&) {
    return library->call(callWithKeptRegisters, {request, 0}, "nested call");
  });
  try {
    call(*library, "callWithKeptRegisters", {request, 0});
    FAIL() << "the recursion returned";
  } catch (const GuestFault& error) {
    EXPECT_THAT(error.what(), HasSubstr("calls nested deeper than " + std::to_string(Machine::maximumCallDepth)));
  }
  EXPECT_EQ(library->machine().callDepth(), 0);
  EXPECT_EQ(call(*library, "callWithKeptRegisters", {*library->exportAddress("addOne"), 41}), 42u);
}

TEST(MachineTest, AHostFunctionsGuestProblemNamesItAndOtherExceptionsReachTheCallerUnchanged) {
  auto library = ProbeModule().load();
  Machine& machine = library->machine();
  const uint32_t problem = machine.addHostFunction("troubled", CallingConvention::Cdecl, 1, [](HostCall&) -> uint32_t {
    throw GuestProblem("passed a bad handle");
  });
  const uint32_t hostError = machine.addHostFunction("failing", CallingConvention::Cdecl, 1, [](HostCall&) -> uint32_t {
    throw std::length_error("the host's own error");
  });
  try {
    call(*library, "callWithKeptRegisters", {problem, 0});
    FAIL() << "the problem did not end the call";
  } catch (const GuestFault& error) {
    EXPECT_STREQ(error.what(), "probe.dll: callWithKeptRegisters: troubled: passed a bad handle");
  }
  EXPECT_THROW(call(*library, "callWithKeptRegisters", {hostError, 0}), std::length_error);
  EXPECT_EQ(machine.callDepth(), 0);
  EXPECT_EQ(call(*library, "callWithKeptRegisters", {*library->exportAddress("addOne"), 41}), 42u);
}

// Under AddressSanitizer freed memory waits in a quarantine of up to 256 MB before it is used again,
// so the resident memory of the process says nothing of what the emulator holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryMeansWhatIsHeld = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool residentMemoryMeansWhatIsHeld = false;
#else
constexpr bool residentMemoryMeansWhatIsHeld = true;
#endif
#else
constexpr bool residentMemoryMeansWhatIsHeld = true;
#endif

// Resident memory of the whole process, in bytes.
uint64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0;
  uint64_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

TEST(MachineTest, MemoryStaysFlatOverAMillionHostCallsAndManyCallsIntoTheGuest) {
  if (!residentMemoryMeansWhatIsHeld) GTEST_SKIP() << "the sanitizer's quarantine holds freed memory";
  auto library = ProbeModule().load(100'000'000);
  Machine& machine = library->machine();
  const uint32_t addOne = *library->exportAddress("addOne");
  const uint32_t setAndGetLastError = *library->exportAddress("setAndGetLastError");
  // Warm up: what the emulator translates once is not what is measured.
  for (int i = 0; i < 1000; ++i) library->call(setAndGetLastError, {}, "warm-up");
  const uint64_t before = residentBytes();
  for (uint32_t i = 0; i < 500'000; ++i) {
    ASSERT_EQ(library->call(setAndGetLastError, {}, "setAndGetLastError"), 1234u);  // two host calls each
  }
  for (uint32_t i = 0; i < 200'000; ++i) ASSERT_EQ(library->call(addOne, {i}, "addOne"), i + 1);
  const uint64_t grown = residentBytes() - std::min(before, residentBytes());
  EXPECT_GE(machine.hostCallsMade(), 1'000'000u);
  // At a few hundred bytes a call, as translating each return from a host function anew would
  // cost, this would be hundreds of megabytes.
  EXPECT_LT(grown, 16u << 20) << grown << " bytes more after 700,000 calls";
}

}  // namespace
}  // namespace zol::emulation
