#include "heap_usage.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOL_SEMVAL_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZOL_SEMVAL_ASAN 1
#endif

#if defined(ZOL_SEMVAL_ASAN)
#include <sanitizer/lsan_interface.h>

#include <cstddef>
// The sanitizer runtime's allocation count; not every compiler ships the header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
#include <malloc.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zol::semval {

int64_t heapBytesInUse() {
#if defined(ZOL_SEMVAL_ASAN)
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(_WIN32)
  // The modules and this program share the C runtime's heap; walking it sums what is in use.
  _HEAPINFO entry{};
  int64_t total = 0;
  int status = 0;
  while ((status = _heapwalk(&entry)) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) total += static_cast<int64_t>(entry._size);
  }
  return status == _HEAPEND || status == _HEAPEMPTY ? total : -1;
#elif defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);
#else
  return -1;
#endif
}

int64_t heapMeasureNoise() {
#if !defined(ZOL_SEMVAL_ASAN) && !defined(_WIN32) && defined(__GLIBC__)
  return 16384;  // glibc's per-thread cache holds up to 7 freed blocks of each small size
#else
  return 512;
#endif
}

bool leakCheckerAvailable() {
#if defined(ZOL_SEMVAL_ASAN)
  return true;
#else
  return false;
#endif
}

bool leakCheckFindsLeaks() {
#if defined(ZOL_SEMVAL_ASAN)
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

std::string heapMeasureName() {
#if defined(ZOL_SEMVAL_ASAN)
  return "the sanitizer's allocation count";
#elif defined(_WIN32)
  return "a walk of the C runtime heap";
#elif defined(__GLIBC__)
  return "mallinfo2";
#else
  return "nothing";
#endif
}

int64_t heapBytesInUse(const host::Library& library) {
  const host::ModuleHeap* heap = library.heap();
  return heap != nullptr ? static_cast<int64_t>(heap->liveBytes()) : heapBytesInUse();
}

int64_t heapMeasureNoise(const host::Library& library) { return library.heap() != nullptr ? 0 : heapMeasureNoise(); }

std::string heapMeasureName(const host::Library& library) {
  return library.heap() != nullptr ? "the emulated module's heap" : heapMeasureName();
}

}  // namespace zol::semval
