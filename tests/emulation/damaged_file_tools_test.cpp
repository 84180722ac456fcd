// semhost and semval given a module file that does not load: each ends with one line on standard
// error that names the file and the cause, prints nothing else, and exits with a failing status.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pe_builder.h"
#include "test_support.h"

extern char** environ;

namespace zol {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using zol::testing::PeBuilder;

struct ProgramRun {
  int exitStatus = -1;  // -1: it did not exit (a signal)
  std::string output;
  std::string errors;
};

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

ProgramRun run(std::vector<std::string> arguments) {
  const std::string outputPath = ::testing::TempDir() + "tool_output.txt";
  const std::string errorsPath = ::testing::TempDir() + "tool_errors.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ProgramRun result;
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.output = fileText(outputPath);
  result.errors = fileText(errorsPath);
  return result;
}

std::vector<uint8_t> goodModule() {
  PeBuilder module;
  const uint32_t returnZero = module.code({0x31, 0xC0, 0xC3});  // xor eax, eax; ret
  module.exportFunction("getModuleProperties", returnZero);
  module.exportFunction("makeModule", returnZero);
  return module.build();
}

std::vector<uint8_t> withWord(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

constexpr size_t firstSectionHeader = 0x80 + 24 + 0xE0;

struct DamagedFile {
  const char* description;
  std::function<std::vector<uint8_t>()> bytes;
  const char* cause;
  uint64_t sparseSize = 0;  // made this long without writing it; 0: as long as its bytes
};

const DamagedFile damagedFiles[] = {
    {"a text file", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'}; },
     "not a module: neither a 32-bit Windows module (PE32) nor an ELF shared object"},
    {"a module whose MZ is damaged",
     [] {
       std::vector<uint8_t> bytes = goodModule();
       bytes[0] = 'N';
       return bytes;
     },
     "not a module: neither a 32-bit Windows module (PE32) nor an ELF shared object"},
    {"a cut module",
     [] {
       std::vector<uint8_t> bytes = goodModule();
       bytes.resize(0x300);
       return bytes;
     },
     "the file is truncated (768 bytes): it ends inside the headers"},
    {"a section whose virtual size wraps", [] { return withWord(goodModule(), firstSectionHeader + 8, 0xFFFFFFFF); },
     "the file is damaged: section 1 (.text) (at 0x1000, 0x100000000 bytes in memory) lies outside the image"},
    {"a PE header beyond the file", [] { return withWord(goodModule(), 0x3C, 0x7FFFFFF0); },
     "the file is damaged: the PE header at offset 0x7FFFFFF0 lies beyond the end of the file"},
    {"a module with many imports that the runtime lacks",
     [] {
       PeBuilder module;
       for (int i = 1; i <= 30; ++i) module.import("USER32.dll", "Function" + std::to_string(i));
       return module.build();
     },
     "imports what the emulator does not provide: USER32.dll!Function1, USER32.dll!Function2, "
     "USER32.dll!Function3, USER32.dll!Function4, USER32.dll!Function5 and 25 more"},
    {"a 4 GiB file", goodModule, "exceeds the loader's limit on file size (16 MiB)", 4ull << 30},
    {"an ELF file cut after its header's first bytes", [] { return std::vector<uint8_t>{0x7F, 'E', 'L', 'F', 1, 1}; },
     "file too short"},
};

TEST(DamagedFileTools, SemhostAndSemvalEndWithOneLineThatNamesTheFileAndTheCause) {
  const std::string directory = zol::testing::programDirectory();
  for (const DamagedFile& damaged : damagedFiles) {
    const std::string path = zol::testing::writeTemporaryFile("damaged.sem", damaged.bytes());
    if (damaged.sparseSize != 0) std::filesystem::resize_file(path, damaged.sparseSize);
    for (const char* tool : {"semhost", "semval"}) {
      const ProgramRun result = run({directory + tool, path});
      const std::string context = std::string(tool) + " on " + damaged.description;
      EXPECT_EQ(result.exitStatus, 1) << context;
      EXPECT_EQ(result.output, "") << context;
      EXPECT_THAT(result.errors, StartsWith(std::string(tool) + ": cannot load " + path + ": ")) << context;
      EXPECT_THAT(result.errors, HasSubstr(damaged.cause)) << context;
      EXPECT_THAT(result.errors, EndsWith("\n")) << context;
      EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << context << ":\n" << result.errors;
    }
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace zol
