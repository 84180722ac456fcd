// Loading: placement and relocation, import binding, thread-local storage, and the DLL entry point
// for attach and detach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "emulation_error.h"
#include "loaded_image.h"
#include "pe_builder.h"

namespace zol::emulation {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using zol::testing::PeBuilder;

std::unique_ptr<LoadedImage> load(const PeBuilder& module, const LoadOptions& options = {},
                                  const std::string& name = "probe.dll") {
  return LoadedImage::load(zol::testing::writeTemporaryFile(name, module.build()), options);
}

std::string loadError(const PeBuilder& module, const LoadOptions& options = {}) {
  try {
    load(module, options);
  } catch (const LoadError& error) {
    return error.what();
  }
  return "(loaded)";
}

// A module whose code holds absolute addresses of its data: both only work when the relocations
// were applied for the base it was loaded at.
struct RelocatedModule {
  PeBuilder module;
  uint32_t value = 0;
  RelocatedModule(uint32_t preferredBase = 0x10000000) : module(preferredBase) {
    value = module.word(0x11223344);
    const uint32_t table = module.word(0);
    module.pointTo(table, value);                             // data that points at data
    module.exportFunction("readValue", module.code({0xA1}));  // mov eax, [value]
    module.absolute(value);
    module.code({0xC3});
    module.exportFunction("valueAddress", module.code({0xB8}));  // mov eax, value
    module.absolute(value);
    module.code({0xC3});
    module.exportFunction("readThroughTable", module.code({0xA1}));  // mov eax, [table]; mov eax, [eax]
    module.absolute(table);
    module.code({0x8B, 0x00, 0xC3});
  }
};

TEST(LoaderTest, RelocationsMoveEveryAbsoluteAddressToTheBaseTheModuleWasLoadedAt) {
  const RelocatedModule relocated;
  const std::pair<const char*, std::optional<uint32_t>> bases[] = {{"preferred base", std::nullopt},
                                                                   {"another base", 0x12340000}};
  for (const auto& [description, base] : bases) {
    LoadOptions options;
    options.base = base;
    auto library = load(relocated.module, options);
    const uint32_t expectedBase = base.value_or(0x10000000);
    EXPECT_EQ(library->base(), expectedBase) << description;
    EXPECT_EQ(library->call(*library->exportAddress("readValue"), {}, "readValue"), 0x11223344u) << description;
    EXPECT_EQ(library->call(*library->exportAddress("valueAddress"), {}, "valueAddress"),
              expectedBase + relocated.value)
        << description;
    EXPECT_EQ(library->call(*library->exportAddress("readThroughTable"), {}, "readThroughTable"), 0x11223344u)
        << description;
  }
}

TEST(LoaderTest, AModuleWhosePreferredBaseIsTakenIsMovedElsewhere) {
  const RelocatedModule onTheStack(0x00100000);  // where the machine keeps its stack
  auto library = load(onTheStack.module);
  EXPECT_NE(library->base(), 0x00100000u);
  EXPECT_EQ(library->call(*library->exportAddress("readValue"), {}, "readValue"), 0x11223344u);
}

TEST(LoaderTest, AModuleThatCannotBeMovedIsRefusedWhenItsBaseIsTaken) {
  RelocatedModule unmovable(0x00100000);
  unmovable.module.relocationsStripped = true;
  EXPECT_THAT(loadError(unmovable.module),
              HasSubstr("probe.dll: its preferred base 0x00100000 cannot be used and it has no relocations"));
}

TEST(LoaderTest, ImportsThatTheRuntimeDoesNotProvideAreNamedWithTheirDll) {
  PeBuilder module;
  module.import("KERNEL32.dll", "GetLastError");
  module.import("KERNEL32.dll", "CreateFileA");
  module.import("msvcrt.dll", "fopen");
  module.importByOrdinal("msvcrt.dll", 17);
  module.import("USER32.dll", "MessageBoxA");
  EXPECT_THAT(loadError(module), HasSubstr("probe.dll: imports what the emulator does not provide: "
                                           "KERNEL32.dll!CreateFileA, msvcrt.dll!fopen, msvcrt.dll!#17, "
                                           "USER32.dll!MessageBoxA"));
}

TEST(LoaderTest, ARefusalNamesAFewMissingImportsAndCountsTheRest) {
  PeBuilder module;
  for (int i = 1; i <= 40; ++i) module.import("USER32.dll", "Function" + std::to_string(i));
  const std::string error = loadError(module);
  EXPECT_THAT(error, HasSubstr("probe.dll: imports what the emulator does not provide: USER32.dll!Function1, "
                               "USER32.dll!Function2, USER32.dll!Function3, USER32.dll!Function4, "
                               "USER32.dll!Function5 and 35 more"));
  EXPECT_THAT(error, Not(HasSubstr("Function6")));
}

// Every function that the shipped modules and the test-only modules import.
const std::pair<const char*, const char*> importedFunctions[] = {
    {"KERNEL32.dll", "CloseHandle"},
    {"KERNEL32.dll", "CreateSemaphoreW"},
    {"KERNEL32.dll", "DeleteCriticalSection"},
    {"KERNEL32.dll", "EnterCriticalSection"},
    {"KERNEL32.dll", "FreeLibrary"},
    {"KERNEL32.dll", "GetCurrentThreadId"},
    {"KERNEL32.dll", "GetLastError"},
    {"KERNEL32.dll", "GetModuleHandleA"},
    {"KERNEL32.dll", "GetProcAddress"},
    {"KERNEL32.dll", "InitializeCriticalSection"},
    {"KERNEL32.dll", "LeaveCriticalSection"},
    {"KERNEL32.dll", "LoadLibraryA"},
    {"KERNEL32.dll", "MultiByteToWideChar"},
    {"KERNEL32.dll", "ReleaseSemaphore"},
    {"KERNEL32.dll", "SetLastError"},
    {"KERNEL32.dll", "Sleep"},
    {"KERNEL32.dll", "TlsAlloc"},
    {"KERNEL32.dll", "TlsFree"},
    {"KERNEL32.dll", "TlsGetValue"},
    {"KERNEL32.dll", "TlsSetValue"},
    {"KERNEL32.dll", "VirtualProtect"},
    {"KERNEL32.dll", "VirtualQuery"},
    {"KERNEL32.dll", "WaitForSingleObject"},
    {"KERNEL32.dll", "WideCharToMultiByte"},
    {"msvcrt.dll", "_amsg_exit"},
    {"msvcrt.dll", "_errno"},
    {"msvcrt.dll", "_initterm"},
    {"msvcrt.dll", "_iob"},
    {"msvcrt.dll", "_lock"},
    {"msvcrt.dll", "_unlock"},
    {"msvcrt.dll", "abort"},
    {"msvcrt.dll", "calloc"},
    {"msvcrt.dll", "free"},
    {"msvcrt.dll", "fwrite"},
    {"msvcrt.dll", "malloc"},
    {"msvcrt.dll", "memchr"},
    {"msvcrt.dll", "memcmp"},
    {"msvcrt.dll", "memcpy"},
    {"msvcrt.dll", "memmove"},
    {"msvcrt.dll", "memset"},
    {"msvcrt.dll", "realloc"},
    {"msvcrt.dll", "strcmp"},
    {"msvcrt.dll", "strlen"},
    {"msvcrt.dll", "strncmp"},
    {"msvcrt.dll", "vfprintf"},
};

TEST(LoaderTest, EveryFunctionTheModulesImportIsBoundToAHostFunctionOrToData) {
  PeBuilder module;
  std::vector<uint32_t> slots;
  for (const auto& [library, function] : importedFunctions) slots.push_back(module.import(library, function));
  // DLL names are matched as Windows matches them, whatever their case.
  slots.push_back(module.import("kernel32.DLL", "GetLastError"));
  auto loaded = load(module);
  for (size_t i = 0; i < std::size(importedFunctions); ++i) {
    const auto [library, function] = importedFunctions[i];
    const uint32_t bound = loaded->machine().readWord(loaded->base() + slots[i]);
    if (std::string(function) == "_iob") {
      EXPECT_TRUE(loaded->machine().isMapped(bound)) << function;  // the stream array itself
    } else {
      EXPECT_EQ(loaded->machine().hostFunctionName(bound), function) << library << "!" << function;
    }
  }
  EXPECT_EQ(loaded->machine().readWord(loaded->base() + slots.back()),
            loaded->machine().readWord(loaded->base() + slots[6]));
}

TEST(LoaderTest, SectionsGetTheProtectionsTheirHeadersAsk) {
  const RelocatedModule relocated;
  auto library = load(relocated.module);
  const Machine& machine = library->machine();
  EXPECT_EQ(machine.protectionAt(library->base()), ProtectionRead);  // headers
  EXPECT_EQ(machine.protectionAt(library->base() + PeBuilder::textStart), ProtectionRead | ProtectionExecute);
  EXPECT_EQ(machine.protectionAt(library->base() + PeBuilder::dataStart), ProtectionRead | ProtectionWrite);
  EXPECT_EQ(machine.protectionAt(library->base() + PeBuilder::exportStart), ProtectionRead);
}

// A DLL entry point and a TLS callback that each append a letter for every notification to a log
// in the module's data: 'A' + reason for the entry point, 'a' + reason for the callback.
struct NotifiedModule {
  PeBuilder module;
  uint32_t log = 0;
  uint32_t logLength = 0;
  uint32_t index = 0;
  explicit NotifiedModule(uint32_t entryPointResult = 1) {
    logLength = module.word(0);
    log = module.data(std::vector<uint8_t>(16, 0));
    auto logger = [&](uint8_t letter) {
      const uint32_t start = module.code({0xA1});  // mov eax, [logLength]
      module.absolute(logLength);
      module.code({0x8B, 0x4C, 0x24, 0x08});  // mov ecx, [esp+8]: the reason
      module.code({0x83, 0xC1, letter});      // add ecx, letter
      module.code({0x88, 0x88});              // mov [eax + log], cl
      module.absolute(log);
      module.code({0x40, 0xA3});  // inc eax; mov [logLength], eax
      module.absolute(logLength);
      module.code({0xB8});  // mov eax, result
      module.immediate(entryPointResult);
      module.code({0xC2, 0x0C, 0x00});  // ret 12: both are stdcall with three arguments
      return start;
    };
    const uint32_t callback = logger('a');
    module.entryPoint(logger('A'));
    index = module.threadStorage({0x34, 0x12, 0xED, 0x5E}, 8, {callback});
    // The first word of this thread's block of thread-local variables: FS:[0x2C] -> [index 0] -> block.
    module.exportFunction("firstThreadLocalWord",
                          module.code({0x64, 0xA1, 0x2C, 0x00, 0x00, 0x00, 0x8B, 0x00, 0x8B, 0x00, 0xC3}));
  }
  std::string logOf(LoadedImage& library) const {
    const uint32_t length = library.machine().readWord(library.base() + logLength);
    std::string text(length, '\0');
    library.machine().read(library.base() + log, text.data(), length);
    return text;
  }
};

TEST(LoaderTest, TlsCallbacksRunBeforeTheEntryPointOnAttachAndOnDetach) {
  const NotifiedModule notified;
  auto library = load(notified.module);
  EXPECT_EQ(notified.logOf(*library), "bB");  // attach is reason 1
  EXPECT_TRUE(library->attached());
  library->unload();
  EXPECT_EQ(notified.logOf(*library), "bBaA");  // detach is reason 0
  EXPECT_FALSE(library->attached());
  library->unload();  // only once
  EXPECT_EQ(notified.logOf(*library), "bBaA");
}

TEST(LoaderTest, ThreadLocalStorageGetsIndexZeroAndACopyOfItsTemplate) {
  const NotifiedModule notified;
  auto library = load(notified.module);
  EXPECT_EQ(library->machine().readWord(library->base() + notified.index), 0u);
  EXPECT_EQ(library->call(*library->exportAddress("firstThreadLocalWord"), {}, "firstThreadLocalWord"), 0x5EED1234u);
}

TEST(LoaderTest, AnEntryPointThatRefusesToAttachFailsTheLoad) {
  const NotifiedModule refusing(0);
  EXPECT_THAT(loadError(refusing.module), HasSubstr("probe.dll: its DLL entry point refused to attach"));
}

TEST(LoaderTest, AFaultInTheEntryPointFailsTheLoadWithTheFault) {
  PeBuilder module;
  module.entryPoint(module.code({0xC7, 0x05, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}));  // mov [0x10], 1
  EXPECT_THAT(
      loadError(module),
      HasSubstr("probe.dll: DLL entry point (attach): write to unmapped memory at 0x00000010 (a null pointer)"));
}

}  // namespace
}  // namespace zol::emulation
