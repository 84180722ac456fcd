// What the module loader holds of the host's memory for files made to reach its limits (those of
// host/emulation/load_limits.h): the most imports with the longest names, the most exports with the
// longest names, the most relocations, the largest file, and a small good module for comparison.
//
// For each file, two measurements:
//   read/<file>  reads and parses the file (PeImage::read). Counters: heapPeakMiB, the most of the
//                host's heap live at once while reading (the file's bytes, the image, the tables), and
//                beyondImageMiB, that peak less the image; keptMiB, what stays for the module's
//                lifetime less the image (the tables).
//   load/<file>  the whole load into an emulated machine, start-up included, or its refusal.
//                Counter: residentGrowthMiB, how much the process's resident memory grew while the
//                module stayed loaded (the machine's fixed cost and the mapped image included).
// The heap is counted by this program's own operator new; the emulator's C allocations and its
// mappings show only in the resident memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "emulation_error.h"
#include "heap_meter.h"
#include "load_limits.h"
#include "loaded_image.h"
#include "pe_image.h"

namespace {

using namespace zol::emulation;

constexpr double mebibyte = 1024.0 * 1024.0;

// A DLL with one section, readable, writable and executable, at 0x1000, whose bytes the file makers
// fill: tables at relative addresses of their choosing.
class FlatModule {
public:
  static constexpr uint32_t sectionStart = 0x1000;
  static constexpr uint32_t headerSize = 0x400;

  explicit FlatModule(uint32_t sectionSize) : section_(sectionSize, 0) {}

  void putWord(uint32_t address, uint32_t value) { std::memcpy(&section_.at(address - sectionStart), &value, 4); }
  void putHalfWord(uint32_t address, uint16_t value) { std::memcpy(&section_.at(address - sectionStart), &value, 2); }
  void putText(uint32_t address, const std::string& text) {
    const size_t at = address - sectionStart;
    if (at + text.size() + 1 > section_.size()) throw std::length_error("the module's section is full");
    std::memcpy(&section_[at], text.data(), text.size());
  }
  void directory(int index, uint32_t address, uint32_t size) { directories_[index] = {address, size}; }

  std::vector<uint8_t> build() const {
    const auto sectionSize = static_cast<uint32_t>(section_.size());
    std::vector<uint8_t> file(headerSize + sectionSize, 0);
    auto put16 = [&](size_t at, uint32_t value) { std::memcpy(&file.at(at), &value, 2); };
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&file.at(at), &value, 4); };
    file[0] = 'M';
    file[1] = 'Z';
    put32(0x3C, 0x80);
    put32(0x80, 0x00004550);
    put16(0x84, 0x014C);  // i386
    put16(0x86, 1);       // one section
    put16(0x94, 0xE0);
    put16(0x96, 0x2102);  // an executable DLL
    const size_t optional = 0x98;
    put16(optional, 0x010B);
    put32(optional + 28, 0x10000000);
    put32(optional + 32, 0x1000);
    put32(optional + 36, 0x200);
    put32(optional + 56, sectionStart + (sectionSize + 0xFFF) / 0x1000 * 0x1000);
    put32(optional + 60, headerSize);
    put32(optional + 92, 16);
    for (int i = 0; i < 16; ++i) {
      put32(optional + 96 + 8 * static_cast<size_t>(i), directories_[i].address);
      put32(optional + 100 + 8 * static_cast<size_t>(i), directories_[i].size);
    }
    const size_t header = optional + 0xE0;
    std::memcpy(&file[header], ".flat", 5);
    put32(header + 8, sectionSize);
    put32(header + 12, sectionStart);
    put32(header + 16, sectionSize);
    put32(header + 20, headerSize);
    put32(header + 36, 0xE0000060);
    std::memcpy(&file[headerSize], section_.data(), sectionSize);
    return file;
  }

private:
  struct Range {
    uint32_t address = 0;
    uint32_t size = 0;
  };
  std::vector<uint8_t> section_;
  Range directories_[16];
};

std::string longestNameEndingIn(const std::string& end) {
  return std::string(longestName.value - end.size(), 'N') + end;
}

// Every descriptor that the limits allow, all sharing one lookup table: as many imports as the
// limits allow, each with the longest names. The runtime provides none of them.
std::vector<uint8_t> mostImports() {
  const auto descriptors = static_cast<uint32_t>(largestImportedDllCount.value);
  const auto entries = static_cast<uint32_t>(largestImportCount.value / largestImportedDllCount.value);
  FlatModule module(0x4000);
  const uint32_t table = 0x1000;
  const uint32_t dllName = 0x1400;
  const uint32_t functionName = 0x1600;
  const uint32_t first = 0x2000;
  module.putText(dllName, longestNameEndingIn(".dll"));
  module.putText(functionName + 2, longestNameEndingIn("F"));
  for (uint32_t i = 0; i < entries; ++i) module.putWord(table + 4 * i, functionName);
  for (uint32_t i = 0; i < descriptors; ++i) {
    module.putWord(first + 20 * i, table);
    module.putWord(first + 20 * i + 12, dllName);
    module.putWord(first + 20 * i + 16, table);
  }
  module.directory(1, first, 20 * (descriptors + 1));
  return module.build();
}

// As many exported functions and names as the limits allow, each name of the longest and distinct.
std::vector<uint8_t> mostExports() {
  const auto count = static_cast<uint32_t>(largestExportNameCount.value);
  const uint32_t directory = 0x1000;
  const uint32_t functions = 0x1100;
  const uint32_t names = functions + 4 * count;
  const uint32_t ordinals = names + 4 * count;
  const uint32_t texts = ordinals + 2 * count;
  const auto nameRoom = static_cast<uint32_t>(longestName.value + 1);
  FlatModule module(texts - FlatModule::sectionStart + count * nameRoom);
  module.putWord(directory + 16, 1);
  module.putWord(directory + 20, count);
  module.putWord(directory + 24, count);
  module.putWord(directory + 28, functions);
  module.putWord(directory + 32, names);
  module.putWord(directory + 36, ordinals);
  for (uint32_t i = 0; i < count; ++i) {
    module.putWord(functions + 4 * i, functions);  // any address of the image but the directory's
    module.putWord(names + 4 * i, texts + i * nameRoom);
    module.putHalfWord(ordinals + 2 * i, static_cast<uint16_t>(i));
    module.putText(texts + i * nameRoom, longestNameEndingIn(std::to_string(i)));
  }
  module.directory(0, directory, 40);
  return module.build();
}

// As many relocations as the limits allow, in blocks of 2048, each moving a word of the first page.
std::vector<uint8_t> mostRelocations() {
  constexpr uint32_t perBlock = 2048;
  const auto blocks = static_cast<uint32_t>(largestRelocationCount.value / perBlock);
  const uint32_t blockSize = 8 + 2 * perBlock;
  const uint32_t first = 0x2000;
  FlatModule module(first - FlatModule::sectionStart + blocks * blockSize);
  for (uint32_t block = 0; block < blocks; ++block) {
    const uint32_t at = first + block * blockSize;
    module.putWord(at, FlatModule::sectionStart);
    module.putWord(at + 4, blockSize);
    for (uint32_t entry = 0; entry < perBlock; ++entry) {
      module.putHalfWord(at + 8 + 2 * entry, static_cast<uint16_t>(0x3000u | ((4 * entry) & 0xFFFu)));
    }
  }
  module.directory(5, first, blocks * blockSize);
  return module.build();
}

// The largest file the loader reads, nearly all of it one section.
std::vector<uint8_t> largestFile() {
  return FlatModule(static_cast<uint32_t>(largestFileSize.value - FlatModule::headerSize)).build();
}

// A small good module: a few hundred bytes of tables.
std::vector<uint8_t> smallModule() {
  FlatModule module(0x1000);
  module.putWord(0x1000, 0x000001B8);  // mov eax, 1; ret 12: an entry point that accepts
  module.putWord(0x1004, 0x000CC200);
  return module.build();
}

struct ModuleFile {
  const char* name;
  std::vector<uint8_t> (*make)();
};

const ModuleFile moduleFiles[] = {
    {"small_module", smallModule},         {"most_imports", mostImports}, {"most_exports", mostExports},
    {"most_relocations", mostRelocations}, {"largest_file", largestFile},
};

std::string writeFile(const ModuleFile& file) {
  const std::string path = (std::filesystem::temp_directory_path() / (std::string("zol_bench_") + file.name + ".sem"));
  const std::vector<uint8_t> bytes = file.make();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0;
  uint64_t resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE))) / mebibyte;
}

void readImage(benchmark::State& state, const ModuleFile& file) {
  const std::string path = writeFile(file);
  size_t heapPeak = 0;
  size_t kept = 0;
  size_t image = 0;
  for (auto _ : state) {
    const size_t before = zol::bench::heapBytesLive();
    zol::bench::markHeapPeak();
    try {
      const PeImage parsed = PeImage::read(path);
      image = parsed.image().capacity();
      kept = zol::bench::heapBytesLive() - before - image;
    } catch (const LoadError& error) {
      state.SkipWithError(error.what());
      break;
    }
    heapPeak = zol::bench::heapBytesPeak() - before;
  }
  state.counters["heapPeakMiB"] = static_cast<double>(heapPeak) / mebibyte;
  state.counters["beyondImageMiB"] = static_cast<double>(heapPeak - image) / mebibyte;
  state.counters["keptMiB"] = static_cast<double>(kept) / mebibyte;
  std::filesystem::remove(path);
}

void loadModule(benchmark::State& state, const ModuleFile& file) {
  const std::string path = writeFile(file);
  double growth = 0;
  std::string refusal;
  LoadOptions options;
  options.echoOutput = false;
  for (auto _ : state) {
    const double before = residentMiB();
    try {
      const auto library = LoadedImage::load(path, options);
      growth = residentMiB() - before;
    } catch (const LoadError& error) {
      growth = residentMiB() - before;
      refusal = error.what();
    }
  }
  state.counters["residentGrowthMiB"] = growth;
  if (!refusal.empty()) state.SetLabel("refused: " + refusal.substr(0, 80));
  std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  for (const ModuleFile& file : moduleFiles) {
    benchmark::RegisterBenchmark((std::string("read/") + file.name).c_str(), readImage, file)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("load/") + file.name).c_str(), loadModule, file)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
