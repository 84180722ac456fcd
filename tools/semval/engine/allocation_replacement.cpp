// Every replaceable form of operator new and delete, so that no allocation of a module slips past.
// Each block carries a small header that says whether a module made it while the watch counted, so
// that what is still held after the modules closed can be told from what the host holds. malloc is
// left alone: the modules never call it themselves, and the sanitizers need it as their own.
#include "allocation_replacement.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "zol/host/module_calls.h"

namespace zol::semval {
namespace {

struct BlockHeader {
  uint64_t generation;  // the watch's generation when a module made the block; 0 for any other block
  uint64_t size;
  uint64_t offset;  // from the start of what malloc gave to the block
};

// Plain globals: valid before main and while static objects are built; the host is single-threaded.
uint64_t generation = 0;
bool counting = false;
uint64_t failAt = 0;
AllocationTally current;

constexpr size_t roundUp(size_t size, size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

void* allocate(size_t size, size_t alignment) {
  const bool byModule = counting && host::moduleRunning();
  if (byModule) {
    ++current.allocations;
    if (current.allocations == failAt) {
      current.failed = true;
      return nullptr;
    }
  }
  const size_t align = alignment > alignof(std::max_align_t) ? alignment : alignof(std::max_align_t);
  const size_t offset = roundUp(sizeof(BlockHeader), align);
  const size_t total = offset + (size == 0 ? 1 : size);
  void* raw =
      align == alignof(std::max_align_t) ? std::malloc(total) : std::aligned_alloc(align, roundUp(total, align));
  if (raw == nullptr) return nullptr;
  auto* block = static_cast<unsigned char*>(raw) + offset;
  auto* header = reinterpret_cast<BlockHeader*>(block - sizeof(BlockHeader));
  header->generation = byModule ? generation : 0;
  header->size = size;
  header->offset = offset;
  if (byModule) {
    ++current.blocksLeft;
    current.bytesLeft += size;
  }
  return block;
}

void release(void* pointer) {
  if (pointer == nullptr) return;
  auto* block = static_cast<unsigned char*>(pointer);
  const auto* header = reinterpret_cast<const BlockHeader*>(block - sizeof(BlockHeader));
  if (header->generation != 0 && header->generation == generation) {
    --current.blocksLeft;
    current.bytesLeft -= header->size;
  }
  std::free(block - header->offset);
}

void* allocateOrThrow(size_t size, size_t alignment) {
  if (void* block = allocate(size, alignment)) return block;
  throw std::bad_alloc();
}

class ReplacedWatch final : public AllocationWatch {
public:
  void begin(uint64_t failing) override {
    ++generation;
    current = AllocationTally{};
    failAt = failing;
    counting = true;
  }
  void stopFailing() override { failAt = 0; }
  AllocationTally tally() const override { return current; }
  AllocationTally end() override {
    counting = false;
    failAt = 0;
    return current;
  }
};

}  // namespace

AllocationWatch& replacedAllocationWatch() {
  static ReplacedWatch watch;
  return watch;
}

}  // namespace zol::semval

using zol::semval::allocate;
using zol::semval::allocateOrThrow;
using zol::semval::release;

void* operator new(std::size_t size) { return allocateOrThrow(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
