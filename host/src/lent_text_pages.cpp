#include "lent_text_pages.h"

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace zol::host {
namespace {

enum class Access { None, Read, ReadWrite };

#if defined(_WIN32)
char* reserve(size_t size) { return static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)); }
void unreserve(char* ring, size_t) { VirtualFree(ring, 0, MEM_RELEASE); }
size_t systemPageSize() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwPageSize;
}
bool allow(char* pages, size_t size, Access access) {
  if (access == Access::ReadWrite) return VirtualAlloc(pages, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
  DWORD previous = 0;
  return VirtualProtect(pages, size, access == Access::Read ? PAGE_READONLY : PAGE_NOACCESS, &previous) != 0;
}
#else
char* reserve(size_t size) {
  void* ring = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return ring == MAP_FAILED ? nullptr : static_cast<char*>(ring);
}
void unreserve(char* ring, size_t size) { munmap(ring, size); }
size_t systemPageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
bool allow(char* pages, size_t size, Access access) {
  const int protection = access == Access::None   ? PROT_NONE
                         : access == Access::Read ? PROT_READ
                                                  : PROT_READ | PROT_WRITE;
  return mprotect(pages, size, protection) == 0;
}
#endif

}  // namespace

LentTextPages::LentTextPages() : ring_(reserve(ringSize)), pageSize_(systemPageSize()) {}

LentTextPages::~LentTextPages() {
  if (ring_ != nullptr) unreserve(ring_, ringSize);
}

const char* LentTextPages::lend(const std::string& text) {
  expire();
  if (ring_ == nullptr || text.size() >= ringSize / 4) return nullptr;
  const size_t size = (text.size() + pageSize_) / pageSize_ * pageSize_;  // room for the terminator
  if (next_ + size > ringSize) next_ = 0;
  char* pages = ring_ + next_;
  if (!allow(pages, size, Access::ReadWrite)) return nullptr;
  std::memcpy(pages, text.c_str(), text.size() + 1);
  if (!allow(pages, size, Access::Read)) {
    allow(pages, size, Access::None);
    return nullptr;
  }
  lent_ = pages;
  lentSize_ = size;
  next_ += size + pageSize_;  // an inaccessible page between texts
  return lent_;
}

void LentTextPages::expire() {
  if (lent_ == nullptr) return;
  allow(lent_, lentSize_, Access::None);
  lent_ = nullptr;
}

}  // namespace zol::host
