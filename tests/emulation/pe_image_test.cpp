// Files the loader must refuse, each with a message that names the file and says what is wrong,
// and what it reads from a good one.
#include "pe_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulation_error.h"
#include "loaded_image.h"
#include "pe_builder.h"

namespace zol::emulation {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using zol::testing::PeBuilder;

// A small valid DLL with an export, an import and a relocation.
PeBuilder validModule() {
  PeBuilder module;
  const uint32_t value = module.word(7);
  const uint32_t answer = module.code({0xA1});  // mov eax, [value]
  module.absolute(value);
  module.code({0xC3});
  module.exportFunction("answer", answer);
  module.import("KERNEL32.dll", "GetLastError");
  return module;
}

struct RefusedFile {
  const char* description;
  std::function<std::vector<uint8_t>()> bytes;
  const char* expected;
  // What the message must not say: a file complete to its last byte is not "truncated".
  const char* notExpected = nullptr;
  // The file is made this long without writing it (a sparse file): a size the loader must refuse
  // before it reads anything. 0: as long as its bytes.
  uint64_t sparseSize = 0;
  // The host's memory for the module fails at this allocation (see LoadOptions). 0: none.
  uint64_t failingHostAllocation = 0;
};

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<uint8_t> withWord(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

std::vector<uint8_t> withHalfWord(std::vector<uint8_t> bytes, size_t at, uint16_t value) {
  bytes.at(at) = static_cast<uint8_t>(value);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
  return bytes;
}

std::vector<uint8_t> withText(std::vector<uint8_t> bytes, size_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  bytes.at(at + text.size()) = 0;
  return bytes;
}

// Offsets in the files that PeBuilder writes: the headers take 0x400 bytes of the file, and each
// section's raw data follows, in the order of their addresses from 0x1000.
constexpr size_t peHeader = 0x80;
constexpr size_t coffHeader = peHeader + 4;
constexpr size_t optionalHeader = peHeader + 24;
constexpr size_t dataDirectories = optionalHeader + 96;
constexpr size_t firstSectionHeader = optionalHeader + 0xE0;
constexpr size_t fileOffset(uint32_t relativeAddress) { return relativeAddress - PeBuilder::textStart + 0x400; }
constexpr size_t sectionHeader(size_t index) { return firstSectionHeader + 40 * index; }

// The offset of the only place in the file that holds word; the test is wrong if there is not one.
size_t findWord(const std::vector<uint8_t>& bytes, uint32_t word) {
  std::optional<size_t> found;
  for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    if (value != word) continue;
    if (found) throw std::logic_error("the word is in the test module twice");
    found = at;
  }
  if (!found) throw std::logic_error("the word is not in the test module");
  return *found;
}

// Import descriptors in .data that all share one lookup table of ordinal imports, as a hostile file
// may have them: a small file that asks for descriptors x entries imports.
std::vector<uint8_t> sharedLookupTable(uint32_t descriptors, uint32_t entries) {
  std::vector<uint8_t> bytes = validModule().build();
  const uint32_t name = PeBuilder::dataStart + 0x20;
  const uint32_t table = PeBuilder::dataStart + 0x100;
  const uint32_t first = PeBuilder::dataStart + 0x400;
  bytes = withText(std::move(bytes), fileOffset(name), "KERNEL32.dll");
  for (uint32_t i = 0; i < entries; ++i) bytes = withWord(std::move(bytes), fileOffset(table + 4 * i), 0x80000001u + i);
  for (uint32_t i = 0; i < descriptors; ++i) {
    const size_t descriptor = fileOffset(first + 20 * i);
    bytes = withWord(std::move(bytes), descriptor, table);
    bytes = withWord(std::move(bytes), descriptor + 12, name);
    bytes = withWord(std::move(bytes), descriptor + 16, table);
  }
  bytes = withWord(std::move(bytes), dataDirectories + 8, first);
  return withWord(std::move(bytes), dataDirectories + 12, 20 * (descriptors + 1));
}

// A module with thread-local storage whose directory has one word replaced. The directory holds
// absolute addresses; the module loads at its preferred base, so that they stand as written.
constexpr uint32_t distinctZeroFill = 0x5A5;
enum ThreadStorageField { TemplateStart = 0, TemplateEnd = 4, IndexAddress = 8, Callbacks = 12, ZeroFill = 16 };
std::vector<uint8_t> threadStorageWith(ThreadStorageField field, uint32_t value) {
  PeBuilder module;
  const uint32_t callback = module.code({0xB8, 1, 0, 0, 0, 0xC2, 0x0C, 0x00});  // mov eax, 1; ret 12
  module.threadStorage({1, 2, 3, 4}, distinctZeroFill, {callback});
  std::vector<uint8_t> bytes = module.build();
  const size_t directory = findWord(bytes, distinctZeroFill) - ZeroFill;
  return withWord(std::move(bytes), directory + static_cast<size_t>(field), value);
}

const RefusedFile refusedFiles[] = {
    // ---- Not a Windows module at all, or one for another machine.
    {"an empty file", [] { return std::vector<uint8_t>(); }, "truncated (0 bytes): it ends inside the DOS header"},
    {"a text file", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'}; }, "no MZ header"},
    {"no PE signature", [] { return withWord(validModule().build(), peHeader, 0x12345678); }, "no PE header"},
    {"a 64-bit (PE32+) module",
     [] {
       PeBuilder module = validModule();
       module.machine = 0x8664;
       module.optionalMagic = 0x020B;
       return module.build();
     },
     "a 64-bit (PE32+) module"},
    {"a 32-bit ARM module",
     [] {
       PeBuilder module = validModule();
       module.machine = 0x01C4;
       return module.build();
     },
     "built for 32-bit ARM"},
    {"a program rather than a DLL",
     [] {
       PeBuilder module = validModule();
       module.dll = false;
       return module.build();
     },
     "a program, not a DLL"},

    // ---- Cut short: the message says inside which structure the file ends.
    {"cut inside the PE header", [] { return cut(validModule().build(), peHeader + 10); },
     "truncated (138 bytes): it ends inside the PE header"},
    {"cut inside the section table", [] { return cut(validModule().build(), sectionHeader(2)); },
     "truncated (456 bytes): it ends inside the section table"},
    {"cut inside the headers", [] { return cut(validModule().build(), 0x300); },
     "truncated (768 bytes): it ends inside the headers"},
    {"cut inside the code", [] { return cut(validModule().build(), 0x800); },
     "truncated (2048 bytes): it ends inside the raw data of section 1 (.text)"},
    {"cut inside the last section",
     [] { return cut(validModule().build(), fileOffset(PeBuilder::relocationStart) + 10); },
     "it ends inside the raw data of section 5 (.reloc)"},

    // ---- A complete file whose offsets point past its end: damaged, not cut.
    {"a PE header offset beyond the file", [] { return withWord(validModule().build(), 0x3C, 0x7FFFFFF0); },
     "the PE header at offset 0x7FFFFFF0 lies beyond the end of the file (21504 bytes)", "truncated"},
    {"a section's raw data beyond the file",
     [] { return withWord(validModule().build(), sectionHeader(1) + 20, 0x7FFFFFF0); },
     "the raw data of section 2 (.data) at offset 0x7FFFFFF0 lies beyond the end of the file", "truncated"},

    // ---- Sections that do not fit the image; sizes that would wrap in 32 bits.
    {"a section beyond the image size",
     [] {
       PeBuilder module = validModule();
       module.sizeOfImage = 0x3000;
       return module.build();
     },
     "section 3 (.idata) (at 0x3000, 0x1000 bytes in memory) lies outside the image (0x3000 bytes)"},
    {"a virtual size of 0xFFFFFFFF, which wraps to 0 when rounded in 32 bits",
     [] { return withWord(validModule().build(), sectionHeader(0) + 8, 0xFFFFFFFF); },
     "section 1 (.text) (at 0x1000, 0x100000000 bytes in memory) lies outside the image"},
    {"a raw size of 0xFFFFFFFF", [] { return withWord(validModule().build(), sectionHeader(4) + 16, 0xFFFFFFFF); },
     "section 5 (.reloc) (at 0x5000, 0x100000000 bytes in memory) lies outside the image"},
    {"a section address near 4 GiB", [] { return withWord(validModule().build(), sectionHeader(4) + 12, 0xFFFFF000); },
     "section 5 (.reloc) (at 0xFFFFF000, 0x1000 bytes in memory) lies outside the image"},
    {"a section name with control characters",
     [] {
       return withWord(withText(validModule().build(), sectionHeader(0), "\n\x1B[2J"), sectionHeader(0) + 12, 0x1100);
     },
     "section 1 (\\x0A\\x1B[2J) does not start on a page"},
    {"a section off its page", [] { return withWord(validModule().build(), sectionHeader(0) + 12, 0x1100); },
     "does not start on a page"},
    {"no sections", [] { return withHalfWord(validModule().build(), coffHeader + 2, 0); }, "it has no sections"},
    {"an entry point beyond the image", [] { return withWord(validModule().build(), optionalHeader + 16, 0x7FFF0000); },
     "the entry point lies outside the image"},

    // ---- Past a limit of the loader.
    {"a 4 GiB file", [] { return validModule().build(); },
     "exceeds the loader's limit on file size (16 MiB): the file has 4294967296 bytes", nullptr, 4ull << 30},
    {"an absurd image size", [] { return withWord(validModule().build(), optionalHeader + 56, 0xF0000000); },
     "exceeds the loader's limit on image size (64 MiB): the image size is 4026531840 bytes"},
    {"97 sections", [] { return withHalfWord(validModule().build(), coffHeader + 2, 97); },
     "exceeds the loader's limit on sections (96): 97 sections"},
    {"import descriptors that share one lookup table, for 6400 imports", [] { return sharedLookupTable(64, 100); },
     "exceeds the loader's limit on imports (4096)"},
    {"65 import descriptors", [] { return sharedLookupTable(65, 0); },
     "exceeds the loader's limit on imported DLLs (64)"},
    {"an imported name longer than any function's",
     [] {
       PeBuilder module = validModule();
       module.import("KERNEL32.dll", std::string(300, 'A'));
       return module.build();
     },
     "exceeds the loader's limit on name length (256 bytes): an imported name at 0x"},
    {"an export directory that counts 100000 functions",
     [] { return withWord(validModule().build(), fileOffset(PeBuilder::exportStart) + 20, 100000); },
     "exceeds the loader's limit on exported functions (4096): the export directory counts 100000"},
    {"an export directory that counts 100000 names",
     [] { return withWord(validModule().build(), fileOffset(PeBuilder::exportStart) + 24, 100000); },
     "exceeds the loader's limit on exported names (4096): the export directory counts 100000"},
    {"65 thread-local storage callbacks",
     [] {
       PeBuilder module;
       const uint32_t callback = module.code({0xB8, 1, 0, 0, 0, 0xC2, 0x0C, 0x00});
       module.threadStorage({}, 0, std::vector<uint32_t>(65, callback));
       return module.build();
     },
     "exceeds the loader's limit on thread-local storage callbacks (64)"},
    {"a thread-local storage zero fill of 2 GiB", [] { return threadStorageWith(ZeroFill, 0x80000000); },
     "exceeds the loader's limit on thread-local storage block (1 MiB): its thread-local storage block has "
     "2147483652 bytes"},

    // ---- Tables that point outside the image.
    {"an import directory beyond the image",
     [] {
       PeBuilder module = validModule();
       module.importDirectorySize = 0x7FFFFFFF;
       return module.build();
     },
     "the import directory (at 0x3200, 0x7FFFFFFF bytes) lies outside the image (0x6000 bytes)"},
    {"an import name beyond the image",
     [] { return withWord(validModule().build(), fileOffset(PeBuilder::importStart) + 0x200 + 12, 0x00FFFFFF); },
     "an imported DLL's name at 0xFFFFFF lies outside the image"},
    {"an import lookup table near 4 GiB",
     [] { return withWord(validModule().build(), fileOffset(PeBuilder::importStart) + 0x200, 0xFFFFFFFC); },
     "an import lookup entry at 0xFFFFFFFC lies outside the image"},
    {"an import name without an end",
     [] {
       std::vector<uint8_t> bytes = validModule().build();
       std::fill(bytes.end() - 16, bytes.end(), 'A');  // the last bytes of the image
       return withWord(std::move(bytes), fileOffset(PeBuilder::importStart) + 0x200 + 12, PeBuilder::imageSize - 16);
     },
     "an imported DLL's name at 0x5FF0 runs past the end of the image"},
    {"export tables beyond the image",
     [] { return withWord(validModule().build(), fileOffset(PeBuilder::exportStart) + 28, 0xFFFFFFF0); },
     "the export directory's tables lie outside the image"},
    {"export ordinals past 65535",
     [] { return withWord(validModule().build(), fileOffset(PeBuilder::exportStart) + 16, 0xFFFFFFFF); },
     "the export ordinals run past 65535"},
    {"a relocation block of size 2",
     [] { return withWord(validModule().build(), fileOffset(PeBuilder::relocationStart) + 4, 2); },
     "a relocation block has size 0x2"},
    {"a relocation of an unknown type",
     [] {
       auto bytes = validModule().build();
       bytes.at(fileOffset(PeBuilder::relocationStart) + 9) = 0xA0;  // type 10 (a 64-bit relocation)
       return bytes;
     },
     "a relocation of type 10"},
    {"a relocation of a word beyond the image",
     [] { return withWord(validModule().build(), fileOffset(PeBuilder::relocationStart), 0xFFFFF000); },
     "a relocated word at 0xFFFFF001 lies outside the image"},
    {"a thread-local storage index in the host's trap page", [] { return threadStorageWith(IndexAddress, 0x7FFE0000); },
     "its thread-local storage index at 0x7FFE0000 lies outside the image"},
    {"a thread-local storage template in the host's memory",
     [] {
       auto bytes = threadStorageWith(TemplateStart, 0x01000000);
       const size_t directory = findWord(bytes, distinctZeroFill) - ZeroFill;
       return withWord(std::move(bytes), directory + static_cast<size_t>(TemplateEnd), 0x01000010);
     },
     "its thread-local storage template (at 0x01000000, 16 bytes) lies outside the image"},
    {"a thread-local storage template that ends before it starts",
     [] { return threadStorageWith(TemplateEnd, 0x10000000); },
     "its thread-local storage template ends at 0x10000000, before it starts"},
    {"thread-local storage callbacks beyond the image", [] { return threadStorageWith(Callbacks, 0x7FFE0000); },
     "its thread-local storage callbacks at 0x7FFE0000 lie outside the image"},

    // ---- What the runtime lacks, and what the host cannot give.
    {"an import the runtime lacks, with a line break in its name",
     [] {
       PeBuilder module = validModule();
       module.import("KERNEL32.dll", "Create\nFileA");
       return module.build();
     },
     "imports what the emulator does not provide: KERNEL32.dll!Create\\x0AFileA"},
    {"a thread-local storage block that the host cannot allocate", [] { return threadStorageWith(ZeroFill, 64); },
     "its thread-local storage block of 68 bytes cannot be allocated", nullptr, 0, 1},
};

class RefusedFileTest : public ::testing::TestWithParam<RefusedFile> {};

TEST_P(RefusedFileTest, LoadingFailsWithOneLineThatNamesTheFileAndTheFault) {
  const RefusedFile& refused = GetParam();
  const std::string path = zol::testing::writeTemporaryFile("refused.sem", refused.bytes());
  if (refused.sparseSize != 0) std::filesystem::resize_file(path, refused.sparseSize);
  LoadOptions options;
  options.failingHostAllocation = refused.failingHostAllocation;
  try {
    LoadedImage::load(path, options);
    FAIL() << refused.description << " was loaded";
  } catch (const LoadError& error) {
    const std::string message = error.what();
    EXPECT_THAT(message, StartsWith("refused.sem: ")) << refused.description;
    EXPECT_THAT(message, HasSubstr(refused.expected)) << refused.description;
    if (refused.notExpected != nullptr) {
      EXPECT_THAT(message, Not(HasSubstr(refused.notExpected))) << refused.description;
    }
    EXPECT_EQ(message.find('\n'), std::string::npos) << refused.description;
  }
  std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest, ::testing::ValuesIn(refusedFiles));

TEST(PeImageTest, AFileThatCannotBeReadIsALoadErrorThatNamesThePath) {
  const std::pair<const char*, const char*> unreadable[] = {
      {"/nonexistent/zol_missing.sem", "cannot load /nonexistent/zol_missing.sem: no such file"},
      // A device would be read for ever, or to the end of memory.
      {"/dev/zero", "cannot load /dev/zero: not a regular file"},
      {"/tmp", "cannot load /tmp: not a regular file"},
  };
  for (const auto& [path, expected] : unreadable) {
    try {
      LoadedImage::load(path);
      FAIL() << path << " was loaded";
    } catch (const LoadError& error) {
      EXPECT_THAT(error.what(), HasSubstr(expected));
    }
  }
}

TEST(PeImageTest, ReadsSectionsImportsExportsAndRelocationsOfAGoodFile) {
  const PeImage image = PeImage::parse(validModule().build(), "good.sem");
  EXPECT_EQ(image.preferredBase(), 0x10000000u);
  EXPECT_EQ(image.size(), 0x6000u);
  ASSERT_EQ(image.sections().size(), 5u);
  EXPECT_EQ(image.sections()[0].name, ".text");
  EXPECT_EQ(image.sections()[0].protection, ProtectionRead | ProtectionExecute);
  EXPECT_EQ(image.sections()[1].protection, ProtectionRead | ProtectionWrite);
  EXPECT_EQ(image.sections()[3].protection, ProtectionRead);
  ASSERT_EQ(image.imports().size(), 1u);
  EXPECT_EQ(image.imports()[0].library, "KERNEL32.dll");
  EXPECT_EQ(image.imports()[0].function, "GetLastError");
  EXPECT_EQ(image.imports()[0].addressSlot, PeBuilder::importStart);
  EXPECT_EQ(image.exportAddress("answer"), PeBuilder::textStart);
  EXPECT_EQ(image.exportAddress(uint16_t{1}), PeBuilder::textStart);
  EXPECT_FALSE(image.exportAddress("question"));
  EXPECT_EQ(image.relocations(), std::vector<uint32_t>{PeBuilder::textStart + 1});
  EXPECT_TRUE(image.canMove());
  EXPECT_FALSE(image.tlsDirectory());
}

}  // namespace
}  // namespace zol::emulation
