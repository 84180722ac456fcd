// How much the process heap holds, to see what module objects leave behind after they are closed.
#pragma once

#include <cstdint>
#include <string>

#include "zol/host/library.h"

namespace zol::semval {

// Bytes held by live heap allocations, or -1 when this build cannot tell.
int64_t heapBytesInUse();

// How far heapBytesInUse() may drift without anything leaking: allocators that cache freed blocks
// per thread count them as in use.
int64_t heapMeasureNoise();

// The build's leak checker, where there is one (LeakSanitizer in sanitizer builds).
bool leakCheckerAvailable();
// Runs it now; true when it found leaks, which it reports on the standard error stream.
bool leakCheckFindsLeaks();

// Where heapBytesInUse() gets its numbers, for reports.
std::string heapMeasureName();

// The same for the heap a library's modules allocate from: the module's own heap where the host
// sees it (an emulated module, counted exactly), else the process heap.
int64_t heapBytesInUse(const host::Library& library);
int64_t heapMeasureNoise(const host::Library& library);
std::string heapMeasureName(const host::Library& library);

}  // namespace zol::semval
