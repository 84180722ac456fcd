// The stand-in host with emulated 32-bit modules: a module that faults or loops ends the call with
// an error that names it and the call, and the host, its other modules and the module itself go on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "pe_builder.h"
#include "pin_values.h"
#include "zol/host/host.h"
#include "zol/host/library.h"

namespace zol {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using zol::testing::PeBuilder;

// What the host's loader says of files that it cannot run: no library, and the reason with the
// file's path in one line, as for a native library that does not load.
struct UnloadableFile {
  const char* description;
  std::function<std::vector<uint8_t>()> bytes;
  const char* expected;
  const char* notExpected = nullptr;
};

PeBuilder withExports() {
  PeBuilder module;
  const uint32_t returnZero = module.code({0x31, 0xC0, 0xC3});  // xor eax, eax; ret
  module.exportFunction("getModuleProperties", returnZero);
  module.exportFunction("makeModule", returnZero);
  return module;
}

std::vector<uint8_t> goodModule() { return withExports().build(); }

const UnloadableFile unloadableFiles[] = {
    {"a 64-bit (PE32+) module",
     [] {
       PeBuilder module = withExports();
       module.machine = 0x8664;
       module.optionalMagic = 0x020B;
       return module.build();
     },
     "a 64-bit (PE32+) module"},
    {"a truncated module",
     [] {
       std::vector<uint8_t> bytes = goodModule();
       bytes.resize(0x300);
       return bytes;
     },
     "truncated (768 bytes)"},
    {"a module with an import the emulator lacks",
     [] {
       PeBuilder module = withExports();
       module.import("KERNEL32.dll", "CreateFileA");
       return module.build();
     },
     "imports what the emulator does not provide: KERNEL32.dll!CreateFileA"},
    {"a DLL without the module exports", [] { return PeBuilder().build(); },
     "not a module: it does not export getModuleProperties and makeModule"},
    // The first bytes decide who reads the file: a damaged "MZ" is no ELF shared object either.
    {"a module whose MZ is damaged",
     [] {
       std::vector<uint8_t> bytes = goodModule();
       bytes[1] = 'Y';
       return bytes;
     },
     "not a module: neither a 32-bit Windows module (PE32) nor an ELF shared object", "ELF header"},
    {"a text file",
     [] {
       return std::vector<uint8_t>{'M', 'a', 'k', 'e', '\n'};
     },
     "not a module: neither a 32-bit Windows module (PE32) nor an ELF shared object"},
    {"an empty file", [] { return std::vector<uint8_t>(); }, "the file is empty"},
    {"an ELF file cut after its magic", [] { return std::vector<uint8_t>{0x7F, 'E', 'L', 'F', 1, 1}; },
     "file too short"},
};

TEST(EmulatedLibraryLoad, FilesThatCannotRunAreRefusedInOneLineWithTheReasonAndTheFileName) {
  for (const UnloadableFile& file : unloadableFiles) {
    const std::string path = zol::testing::writeTemporaryFile("unloadable.sem", file.bytes());
    std::string error;
    EXPECT_EQ(host::Library::load(path, error), nullptr) << file.description;
    EXPECT_THAT(error, StartsWith("cannot load " + path + ": ")) << file.description;
    EXPECT_THAT(error, HasSubstr(file.expected)) << file.description;
    if (file.notExpected != nullptr) {
      EXPECT_THAT(error, Not(HasSubstr(file.notExpected))) << file.description;
    }
    EXPECT_EQ(error.find('\n'), std::string::npos) << file.description;
  }
}

TEST(EmulatedLibraryLoad, ADeviceIsRefusedBeforeAnythingReadsIt) {
  std::string error;
  EXPECT_EQ(host::Library::load("/dev/zero", error), nullptr);
  EXPECT_EQ(error, "cannot load /dev/zero: not a regular file");
}

TEST(EmulatedLibraryLoad, AGoodModuleIsEmulatedWithFourByteAddresses) {
  const std::string path = zol::testing::writeTemporaryFile("good.sem", withExports().build());
  std::string error;
  const auto library = host::Library::load(path, error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_TRUE(library->emulated());
  EXPECT_EQ(library->wordSize(), 4u);
  EXPECT_EQ(library->getModuleProperties(0, 0), 0);
}

// A module whose DLL entry point attaches but faults as it detaches: unload() reports the fault with
// the module's name, so that a tool can end on it; a library destroyed without unload() goes quietly.
TEST(EmulatedLibraryLoad, AFaultAsTheModuleUnloadsIsReportedByUnloadAndByNothingElse) {
  PeBuilder module = withExports();
  module.entryPoint(module.code({
      0x8B, 0x44, 0x24, 0x08,        // mov eax, [esp+8]: the reason
      0x85, 0xC0,                    // test eax, eax
      0x74, 0x08,                    // jz detach
      0xB8, 0x01, 0x00, 0x00, 0x00,  // mov eax, 1
      0xC2, 0x0C, 0x00,              // ret 12
      0xA3, 0x10, 0x00, 0x00, 0x00,  // detach: mov [0x10], eax
  }));
  const std::string path = zol::testing::writeTemporaryFile("faulty_unload.sem", module.build());
  std::string error;
  auto unloaded = host::Library::load(path, error);
  ASSERT_NE(unloaded, nullptr) << error;
  try {
    unloaded->unload();
    ADD_FAILURE() << "the detach's fault was not reported";
  } catch (const host::ModuleFault& fault) {
    EXPECT_THAT(fault.what(), HasSubstr("faulty_unload.sem: DLL entry point (detach): write to unmapped memory"));
  }
  EXPECT_NO_THROW(unloaded->unload());  // once only
  unloaded.reset();

  auto forgotten = host::Library::load(path, error);
  ASSERT_NE(forgotten, nullptr) << error;
  ::testing::internal::CaptureStderr();
  forgotten.reset();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A text the host's memory for the module cannot hold is no text (null), as from a host whose memory
// ran out; the buffer lent before stays, and the next text that fits goes there.
TEST(EmulatedLibraryLoad, ATextTooLongToLendIsNoTextAndTheBufferLentBeforeStays) {
  const std::string path = zol::testing::writeTemporaryFile("lender.sem", withExports().build());
  std::string error;
  const auto library = host::Library::load(path, error);
  ASSERT_NE(library, nullptr) << error;
  const host::Address first = library->lendText("first");
  ASSERT_NE(first, 0u);
  EXPECT_EQ(library->lendText(std::string(241u << 20, 'x')), 0u);  // more than the host's 240 MiB
  EXPECT_EQ(library->lendText("second"), first);
  EXPECT_EQ(library->readText(first), "second");
  const std::string longer(1000, 'y');
  const host::Address grown = library->lendText(longer);
  ASSERT_NE(grown, 0u);
  EXPECT_EQ(library->readText(grown), longer);
}

// A failure of the host's own inside a host function (memory running out, an error of its code)
// is what a crash inside the host's function is on Windows: the module's call ends with a fault that
// names the module, the call and the function. A fault of a module that the host function called
// into passes as it is.
struct HostFailure {
  const char* description;
  std::function<intptr_t()> fail;
  const char* expected;
  bool endlessLoop;
};

const HostFailure hostFailures[] = {
    {"memory running out", []() -> intptr_t { throw std::bad_alloc(); },
     "forward.sem: dispatcher opcode 7 (index 1): host callback: the host ran out of memory", false},
    {"an error of the host's", []() -> intptr_t { throw std::runtime_error("the pin table is damaged"); },
     "forward.sem: dispatcher opcode 7 (index 1): host callback: the host failed: the pin table is damaged", false},
    {"a fault of another module",
     []() -> intptr_t { throw host::ModuleFault("other.sem: dispatcher opcode 7 (index 2): ran more than 9", true); },
     "other.sem: dispatcher opcode 7 (index 2): ran more than 9", true},
};

TEST(EmulatedLibraryCalls, AFailureOfTheHostInsideAHostFunctionEndsTheCallAsACrashThatNamesIt) {
  PeBuilder module = withExports();
  // forward(record, opcode, index, value, pointer, float): calls pointer with its own arguments.
  const uint32_t forward = module.code({0xFF, 0x74, 0x24, 0x18, 0xFF, 0x74, 0x24, 0x18, 0xFF, 0x74, 0x24, 0x18});
  module.code({0xFF, 0x74, 0x24, 0x18, 0xFF, 0x74, 0x24, 0x18, 0xFF, 0x74, 0x24, 0x18});  // six pushes in all
  module.code({0xFF, 0x54, 0x24, 0x2C, 0x83, 0xC4, 0x18, 0xC3});  // call [esp+44]; add esp, 24; ret
  module.exportFunction("forward", forward);
  std::string error;
  const auto library = host::Library::load(zol::testing::writeTemporaryFile("forward.sem", module.build()), error);
  ASSERT_NE(library, nullptr) << error;
  const host::Address forwardAddress = module.preferredBase() + forward;
  // The record the module passes on: the host routes it to a handler that fails, then to one that answers.
  const host::Address record = 0x1000;
  struct Answering final : host::RequestHandler {
    std::function<intptr_t()> answer;
    intptr_t answerRequest(int32_t, int32_t, int32_t, host::Address, float) override { return answer(); }
  } handler;
  const host::Address callback = library->hostCallback();
  library->routeRequests(record, &handler);
  for (const HostFailure& failure : hostFailures) {
    handler.answer = failure.fail;
    try {
      library->callDispatcher(forwardAddress, record, 7, 1, 0, callback, 0.0f);
      ADD_FAILURE() << failure.description << ": the call returned";
    } catch (const host::ModuleFault& fault) {
      EXPECT_STREQ(fault.what(), failure.expected) << failure.description;
      EXPECT_EQ(fault.endlessLoop(), failure.endlessLoop) << failure.description;
    }
    handler.answer = [] { return intptr_t{42}; };
    EXPECT_EQ(library->callDispatcher(forwardAddress, record, 7, 1, 0, callback, 0.0f), 42) << failure.description;
  }
}

class EmulatedHost : public ::testing::Test {
protected:
  void SetUp() override {
    const char* folder = std::getenv("ZOL_MODULE_DIRECTORY");
    if (folder == nullptr) GTEST_SKIP() << "ZOL_MODULE_DIRECTORY names no folder of 32-bit modules";
    misbehaving_ = load(std::string(folder) + "/zol_misbehaving.sem");
    converter_ = load(std::string(folder) + "/zol_gf2gi.sem");
  }
  static std::unique_ptr<host::Library> load(const std::string& path) {
    std::string error;
    auto library = host::Library::load(path, error);
    if (!library) throw std::runtime_error(error);
    return library;
  }

  std::unique_ptr<host::Library> misbehaving_;
  std::unique_ptr<host::Library> converter_;
};

TEST_F(EmulatedHost, ModulesAreEmulatedWithFourByteAddresses) {
  EXPECT_TRUE(misbehaving_->emulated());
  EXPECT_EQ(misbehaving_->wordSize(), 4u);
  EXPECT_EQ(misbehaving_->moduleName(), "ZOL GuiText2GuiInt");
}

TEST_F(EmulatedHost, AModuleThatFaultsOrLoopsEndsTheCallAndTheHostGoesOn) {
  host::Host host;
  host::GuiModule& faulty = host.add(*misbehaving_);
  host::GuiModule& converter = host.add(*converter_);
  host.takeWrites();

  // A text longer than 50,000 bytes makes the module write through a null pointer.
  try {
    faulty.setText(1, std::string(60000, 'x'));
    FAIL() << "the module's fault did not end the call";
  } catch (const host::ModuleFault& fault) {
    EXPECT_FALSE(fault.endlessLoop());
    EXPECT_THAT(fault.what(),
                HasSubstr("zol_misbehaving.sem: dispatcher opcode 7 (index 1): write to unmapped memory"));
  }
  EXPECT_EQ(host.depth(), 0);

  // A wired list of 50,000 characters makes it spin: the call runs out of its budget.
  try {
    faulty.connectList(1, std::string(50000, 'a'));
    FAIL() << "the endless loop did not end the call";
  } catch (const host::ModuleFault& fault) {
    EXPECT_TRUE(fault.endlessLoop());
    EXPECT_THAT(fault.what(), HasSubstr("zol_misbehaving.sem: dispatcher opcode 11 (index 1): ran more than"));
  }
  EXPECT_EQ(host.depth(), 0);

  // The host and the other module work on, and the faulty one can still be called and closed.
  host.takeWrites();
  converter.setFloat(1, 2.5f);
  EXPECT_FALSE(converter.takeWrites().empty());
  faulty.setText(1, "abc");
  faulty.close();
  converter.close();
  EXPECT_TRUE(host.faults().empty());
}

TEST_F(EmulatedHost, ClosingEveryObjectGivesTheHeapBackExceptWhatTheModuleLeaks) {
  const host::ModuleHeap& heap = *converter_->heap();
  const size_t blocks = heap.liveBlocks();
  const uint64_t bytes = heap.liveBytes();
  {
    host::Host host;
    for (int i = 0; i < 5; ++i) host.add(*converter_).setFloat(1, static_cast<float>(i));
    host.createAudio(*converter_).dispatch(code(AudioOpcode::Open));
  }
  EXPECT_EQ(heap.liveBlocks(), blocks);
  EXPECT_EQ(heap.liveBytes(), bytes);

  const host::ModuleHeap& leaky = *misbehaving_->heap();
  const size_t leakyBlocks = leaky.liveBlocks();
  {
    host::Host host;
    host.add(*misbehaving_).close();
  }
  EXPECT_EQ(leaky.liveBlocks(), leakyBlocks + 1);  // every open keeps 256 bytes that no one frees
}

}  // namespace
}  // namespace zol
