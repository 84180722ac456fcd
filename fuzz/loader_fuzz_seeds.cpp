// Writes the seeds of the loader's fuzz targets: small 32-bit modules with each structure the loader
// reads (sections, imports by name and by ordinal, exports, relocations, thread-local storage with a
// callback, an entry point that calls the runtime), made by the loader tests' builder.
// Usage: loader_fuzz_seeds FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pe_builder.h"

namespace {

using zol::testing::PeBuilder;

// Exports, an import and a relocated load of data.
PeBuilder plainModule() {
  PeBuilder module;
  const uint32_t value = module.word(7);
  const uint32_t answer = module.code({0xA1});  // mov eax, [value]
  module.absolute(value);
  module.code({0xC3});
  module.exportFunction("answer", answer);
  module.exportFunction("getModuleProperties", module.code({0x31, 0xC0, 0xC3}));  // xor eax, eax; ret
  module.import("KERNEL32.dll", "GetLastError");
  module.importByOrdinal("msvcrt.dll", 17);
  return module;
}

// An entry point that calls an import and accepts, a TLS callback, thread-local data.
PeBuilder startingModule() {
  PeBuilder module;
  const uint32_t getLastError = module.import("KERNEL32.dll", "GetLastError");
  const uint32_t malloc = module.import("msvcrt.dll", "malloc");
  module.import("msvcrt.dll", "_iob");
  const uint32_t callback = module.code({0xB8, 1, 0, 0, 0, 0xC2, 0x0C, 0x00});  // mov eax, 1; ret 12
  module.threadStorage({0x34, 0x12, 0xED, 0x5E}, 16, {callback});
  const uint32_t entry = module.here();
  module.callImport(getLastError);
  module.code({0x6A, 0x20});  // push 32
  module.callImport(malloc);
  module.code({0x83, 0xC4, 0x04});                    // add esp, 4
  module.code({0xB8, 1, 0, 0, 0, 0xC2, 0x0C, 0x00});  // mov eax, 1; ret 12
  module.entryPoint(entry);
  module.exportFunction("makeModule", entry);
  return module;
}

// Preferred at a base the machine keeps for itself, so that it must be moved.
PeBuilder movedModule() {
  PeBuilder module(0x00100000);
  const uint32_t table = module.word(0);
  module.pointTo(table, module.word(0x11223344));
  module.exportFunction("readThroughTable", module.code({0xA1}));  // mov eax, [table]; mov eax, [eax]
  module.absolute(table);
  module.code({0x8B, 0x00, 0xC3});
  return module;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: loader_fuzz_seeds FOLDER\n");
    return 2;
  }
  const std::pair<const char*, PeBuilder> seeds[] = {
      {"plain.sem", plainModule()}, {"starting.sem", startingModule()}, {"moved.sem", movedModule()}};
  for (const auto& [name, module] : seeds) {
    const std::string path = std::string(argv[1]) + "/" + name;
    const std::vector<uint8_t> bytes = module.build();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "loader_fuzz_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
