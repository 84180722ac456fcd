// What a 32-bit Windows module file may ask of the loader. A module file is input from outside: a
// damaged download or a file made to hurt whoever loads it. Each limit lies far above what any real
// module needs (a converter module is a file of about 100 KiB with a few dozen imports, two exports
// and a few thousand relocations), so that no real module meets one; a file past a limit is refused
// with the limit's name before the loader holds more memory or spends more time on it.
//
// Memory: loading any file, good, damaged or hostile, holds at most 32 MiB of the host's memory
// beyond its image (the image itself is at most 64 MiB):
//   - the file's bytes while they are read, at most largestFileSize (16 MiB), released after reading;
//   - the tables read from it, kept while the module is loaded, at most about 9 MiB:
//       imports      4096 x (72-byte entry + two names of at most 256 bytes)  ~2.4 MiB
//       exports      4096 names x (96-byte map node + 256) + 4096 ordinals    ~1.6 MiB
//       relocations  1 Mi x 4 bytes                                             4 MiB
//       thread-local storage block in the machine                               1 MiB
//   - a message that lists at most missingImportsListed imports.
// Besides this, the emulated machine of every module has a fixed cost of its own that no file
// changes (its page table, stack and the emulator's code cache). The loader benchmark
// (bench/loader_memory_benchmark.cpp) measures the peak on files made to reach every limit.
#pragma once

#include <cstdint>
#include <string>

#include "message_format.h"

namespace zol::emulation {

struct LoadLimit {
  const char* name;  // what is limited, as a message names it: "imports", "file size"
  uint64_t value;
  bool inBytes;  // a size, shown as "16 MiB"; otherwise a count
};

inline constexpr LoadLimit largestFileSize{"file size", 16u << 20, true};
inline constexpr LoadLimit largestImageSize{"image size", 64u << 20, true};
inline constexpr LoadLimit largestSectionCount{"sections", 96, false};
inline constexpr LoadLimit largestImportedDllCount{"imported DLLs", 64, false};
inline constexpr LoadLimit largestImportCount{"imports", 4096, false};
inline constexpr LoadLimit largestExportCount{"exported functions", 4096, false};
inline constexpr LoadLimit largestExportNameCount{"exported names", 4096, false};
inline constexpr LoadLimit longestName{"name length", 256, true};
inline constexpr LoadLimit largestRelocationCount{"relocations", 1u << 20, false};
inline constexpr LoadLimit largestThreadStorageBlock{"thread-local storage block", 1u << 20, true};
inline constexpr LoadLimit largestThreadStorageCallbackCount{"thread-local storage callbacks", 64, false};

// How many of the imports that the runtime lacks a refusal names; it counts the rest.
inline constexpr size_t missingImportsListed = 5;

// "exceeds the loader's limit on imports (4096)"; what, if given, says what the file asks instead.
inline std::string limitExceeded(const LoadLimit& limit, const std::string& what = std::string()) {
  std::string message = std::string("exceeds the loader's limit on ") + limit.name + " (" +
                        (limit.inBytes ? byteCount(limit.value) : std::to_string(limit.value)) + ")";
  if (!what.empty()) message += ": " + what;
  return message;
}

}  // namespace zol::emulation
