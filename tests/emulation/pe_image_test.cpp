// Files the loader must refuse, each with a message that names the file and says what is wrong,
// and what it reads from a good one.
#include "pe_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loaded_image.h"
#include "emulation_error.h"
#include "pe_builder.h"

namespace zol::emulation {
namespace {

using ::testing::HasSubstr;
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
};

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<uint8_t> withWord(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

// Offsets in the files that PeBuilder writes.
constexpr size_t peHeader = 0x80;
constexpr size_t optionalHeader = peHeader + 24;
constexpr size_t firstSectionHeader = optionalHeader + 0xE0;

const RefusedFile refusedFiles[] = {
    {"an empty file", [] { return std::vector<uint8_t>(); }, "truncated (0 bytes)"},
    {"a text file", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'}; }, "no MZ header"},
    {"a DOS header only", [] { return cut(validModule().build(), 0x40); }, "truncated (64 bytes)"},
    {"no PE signature", [] { return withWord(validModule().build(), peHeader, 0x12345678); }, "no PE header"},
    {"a PE header beyond the end", [] { return withWord(validModule().build(), 0x3C, 0x7FFFFFF0); }, "truncated"},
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
    {"cut inside the headers", [] { return cut(validModule().build(), 0x300); }, "truncated (768 bytes)"},
    {"cut inside the code", [] { return cut(validModule().build(), 0x800); }, "truncated (2048 bytes)"},
    {"cut inside the last section", [] { return cut(validModule().build(), 0x400 + 4 * 0x1000 + 10); }, "truncated"},
    {"a section beyond the image size",
     [] {
       PeBuilder module = validModule();
       module.sizeOfImage = 0x3000;
       return module.build();
     },
     "section 3 (.idata) lies outside the image"},
    {"an absurd image size", [] { return withWord(validModule().build(), optionalHeader + 56, 0xF0000000); },
     "the file is damaged: image size"},
    {"a section off its page", [] { return withWord(validModule().build(), firstSectionHeader + 12, 0x1100); },
     "does not start on a page"},
    {"an import directory beyond the image",
     [] {
       PeBuilder module = validModule();
       module.importDirectorySize = 0x7FFFFFFF;
       return module.build();
     },
     "the import directory lies outside the image"},
    {"an import name beyond the image",
     [] { return withWord(validModule().build(), 0x400 + 2 * 0x1000 + 0x200 + 12, 0x00FFFFFF); },
     "an imported DLL's name at 0xFFFFFF lies outside the image"},
    {"a relocation block of size 2", [] { return withWord(validModule().build(), 0x400 + 4 * 0x1000 + 4, 2); },
     "a relocation block has size 0x2"},
    {"a relocation of an unknown type",
     [] {
       auto bytes = validModule().build();
       bytes.at(0x400 + 4 * 0x1000 + 9) = 0xA0;  // type 10 (a 64-bit relocation)
       return bytes;
     },
     "a relocation of type 10"},
};

class RefusedFileTest : public ::testing::TestWithParam<RefusedFile> {};

TEST_P(RefusedFileTest, LoadingFailsWithAMessageThatNamesTheFileAndTheFault) {
  const RefusedFile& refused = GetParam();
  const std::string path = zol::testing::writeTemporaryFile("refused.sem", refused.bytes());
  try {
    LoadedImage::load(path);
    FAIL() << refused.description << " was loaded";
  } catch (const LoadError& error) {
    EXPECT_THAT(error.what(), HasSubstr("refused.sem: ")) << refused.description;
    EXPECT_THAT(error.what(), HasSubstr(refused.expected)) << refused.description;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest, ::testing::ValuesIn(refusedFiles));

TEST(PeImageTest, AMissingFileIsALoadErrorThatNamesThePath) {
  try {
    LoadedImage::load("/nonexistent/zol_missing.sem");
    FAIL() << "a missing file was loaded";
  } catch (const LoadError& error) {
    EXPECT_THAT(error.what(), HasSubstr("cannot load /nonexistent/zol_missing.sem: no such file"));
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
