// The program's own allocation functions, so that no allocation of a module slips past, whether it
// comes from C++ or from C: every replaceable form of operator new and delete and, where the C
// library lets a program replace them (glibc, by symbol interposition: a module loaded by the program
// takes malloc from the program like any other symbol), malloc, free, calloc, realloc and every other
// entry of glibc's allocator. glibc calls only the four first itself, but a block from any entry may
// reach free, so all of them are replaced together, with one kind of block.
//
// Each block carries a small header that says whether a module made it while the watch counted, so
// that what is still held after the modules closed can be told from what the host holds. The memory
// itself comes from glibc's own allocator under its internal names.
//
// Sanitizer builds keep their sanitizer's malloc: it must own every block to find overflows and
// leaks. There operator new alone is replaced, taking its blocks from that malloc; the modules' malloc
// calls are not counted and cannot be made to fail, though LeakSanitizer still finds what they leak.
#include "allocation_replacement.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "zol/host/module_calls.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define ZOL_SANITIZER_OWNS_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZOL_SANITIZER_OWNS_MALLOC 1
#endif
#if !defined(ZOL_SANITIZER_OWNS_MALLOC) && defined(__GLIBC__)
#define ZOL_REPLACES_C_ALLOCATION 1
#include <unistd.h>
// glibc's allocator under the names that no replacement takes.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}
#endif

namespace zol::semval {
namespace {

// Lies just before each block.
struct BlockHeader {
  uint64_t generation;  // the watch's generation when a module made the block; 0 for any other block
  uint64_t size;        // as asked for
  uint64_t alignment;   // of the block, at least the base alignment
};

// The alignment every block has at least: that of malloc.
constexpr size_t baseAlignment = alignof(std::max_align_t);
// Above this an alignment is no request a module can mean; it fails as if memory had run out.
constexpr size_t largestAlignment = size_t{1} << 30;

constexpr size_t roundUp(size_t size, size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

// Where a block of the alignment lies in its underlying memory: after the room for its header.
constexpr size_t offsetFor(size_t alignment) { return roundUp(sizeof(BlockHeader), alignment); }

// Plain globals: valid before main and while static objects are built; the host is single-threaded.
uint64_t generation = 0;
bool counting = false;
uint64_t failAt = 0;
AllocationTally current;

// ---- The underlying memory ------------------------------------------------------------------------

#if defined(ZOL_REPLACES_C_ALLOCATION)
void* underlying(size_t size, size_t alignment) {
  return alignment == baseAlignment ? __libc_malloc(size) : __libc_memalign(alignment, size);
}
void releaseUnderlying(void* memory) { __libc_free(memory); }
#else
void* underlying(size_t size, size_t alignment) {
  return alignment == baseAlignment ? std::malloc(size) : std::aligned_alloc(alignment, roundUp(size, alignment));
}
void releaseUnderlying(void* memory) { std::free(memory); }
#endif

// ---- Blocks ---------------------------------------------------------------------------------------

BlockHeader* headerOf(void* block) {
  return reinterpret_cast<BlockHeader*>(static_cast<unsigned char*>(block) - sizeof(BlockHeader));
}

// What an allocation starting now is: the host's, a module's, or the module's one chosen to fail.
enum class Maker { Host, Module, FailingModule };

Maker nextMaker() {
  if (!counting || !host::moduleRunning()) return Maker::Host;
  ++current.allocations;
  if (current.allocations == failAt) {
    current.failed = true;
    return Maker::FailingModule;
  }
  return Maker::Module;
}

void account(BlockHeader& header, Maker maker, uint64_t size) {
  header.generation = maker == Maker::Module ? generation : 0;
  header.size = size;
  if (maker == Maker::Module) {
    ++current.blocksLeft;
    current.bytesLeft += size;
  }
}

// A block that goes away no longer counts as left by a module.
void forget(const BlockHeader& header) {
  if (header.generation != 0 && header.generation == generation) {
    --current.blocksLeft;
    current.bytesLeft -= header.size;
  }
}

// alignment: a power of two. Null, with errno ENOMEM, when the block is the one chosen to fail or
// there is no memory.
void* allocate(size_t size, size_t alignment) {
  const Maker maker = nextMaker();
  const size_t align = alignment > baseAlignment ? alignment : baseAlignment;
  const size_t offset = offsetFor(align);
  if (maker == Maker::FailingModule || align > largestAlignment || size > SIZE_MAX - offset - align) {
    errno = ENOMEM;
    return nullptr;
  }
  void* memory = underlying(offset + (size == 0 ? 1 : size), align);
  if (memory == nullptr) return nullptr;
  auto* block = static_cast<unsigned char*>(memory) + offset;
  BlockHeader& header = *headerOf(block);
  header.alignment = align;
  account(header, maker, size);
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  const BlockHeader& header = *headerOf(block);
  forget(header);
  releaseUnderlying(static_cast<unsigned char*>(block) - offsetFor(header.alignment));
}

void* allocateOrThrow(size_t size, size_t alignment) {
  if (void* block = allocate(size, alignment)) return block;
  throw std::bad_alloc();
}

#if defined(ZOL_REPLACES_C_ALLOCATION)

bool isPowerOfTwo(size_t value) { return value != 0 && (value & (value - 1)) == 0; }

// memalign's alignment: below the base one is the base one, other values go up to a power of two.
size_t usableAlignment(size_t alignment) {
  size_t align = baseAlignment;
  while (align < alignment && align <= SIZE_MAX / 2) align *= 2;
  return align;
}

size_t pageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// As glibc's realloc: a null block is a new one, size 0 frees the block and gives null, a failure
// leaves the block as it was. A module's request for memory counts as an allocation whether or not
// the block moves.
void* reallocate(void* block, size_t size) {
  if (block == nullptr) return allocate(size, baseAlignment);
  if (size == 0) {
    release(block);
    return nullptr;
  }
  const Maker maker = nextMaker();
  const BlockHeader old = *headerOf(block);
  const size_t offset = offsetFor(old.alignment);
  if (maker == Maker::FailingModule || size > SIZE_MAX - offset - old.alignment) {
    errno = ENOMEM;
    return nullptr;
  }
  unsigned char* target = nullptr;
  if (old.alignment == baseAlignment) {
    void* memory = __libc_realloc(static_cast<unsigned char*>(block) - offset, offset + size);
    if (memory == nullptr) return nullptr;
    target = static_cast<unsigned char*>(memory) + offset;
  } else {
    // An aligned block keeps its alignment: a new one of the same, the contents copied.
    void* memory = underlying(offset + size, old.alignment);
    if (memory == nullptr) return nullptr;
    target = static_cast<unsigned char*>(memory) + offset;
    std::memcpy(target, block, old.size < size ? old.size : size);
    releaseUnderlying(static_cast<unsigned char*>(block) - offset);
  }
  forget(old);
  BlockHeader& header = *headerOf(target);
  header.alignment = old.alignment;
  account(header, maker, size);
  return target;
}

#endif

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
  std::string sees() const override {
#if defined(ZOL_REPLACES_C_ALLOCATION)
    return "operator new and malloc, calloc, realloc and their kin";
#else
    return "operator new only (the sanitizer owns malloc)";
#endif
  }
};

}  // namespace

AllocationWatch& replacedAllocationWatch() {
  static ReplacedWatch watch;
  return watch;
}

bool replacedAllocationSeesC() {
#if defined(ZOL_REPLACES_C_ALLOCATION)
  return true;
#else
  return false;
#endif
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

#if defined(ZOL_REPLACES_C_ALLOCATION)

using zol::semval::isPowerOfTwo;
using zol::semval::pageSize;
using zol::semval::reallocate;
using zol::semval::usableAlignment;

// Declared by the C library's headers as not throwing; defined the same way, and seen by every
// library of the process (allocation_replacement.dynamic-list puts them in its dynamic symbol table).
#define ZOL_REPLACEMENT __attribute__((visibility("default")))
extern "C" {

ZOL_REPLACEMENT void* malloc(size_t size) noexcept { return allocate(size, alignof(std::max_align_t)); }

ZOL_REPLACEMENT void free(void* block) noexcept {
  const int error = errno;  // free keeps errno, as glibc's does
  release(block);
  errno = error;
}

ZOL_REPLACEMENT void* calloc(size_t count, size_t size) noexcept {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  void* block = allocate(count * size, alignof(std::max_align_t));
  if (block != nullptr) std::memset(block, 0, count * size);
  return block;
}

ZOL_REPLACEMENT void* realloc(void* block, size_t size) noexcept { return reallocate(block, size); }

ZOL_REPLACEMENT void* reallocarray(void* block, size_t count, size_t size) noexcept {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  return reallocate(block, count * size);
}

ZOL_REPLACEMENT void* memalign(size_t alignment, size_t size) noexcept {
  return allocate(size, usableAlignment(alignment));
}

ZOL_REPLACEMENT void* aligned_alloc(size_t alignment, size_t size) noexcept {
  if (!isPowerOfTwo(alignment)) {
    errno = EINVAL;
    return nullptr;
  }
  return allocate(size, alignment);
}

ZOL_REPLACEMENT int posix_memalign(void** result, size_t alignment, size_t size) noexcept {
  if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  const int error = errno;  // the answer tells the failure; errno stays
  void* block = allocate(size, alignment);
  errno = error;
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

ZOL_REPLACEMENT void* valloc(size_t size) noexcept { return allocate(size, pageSize()); }

ZOL_REPLACEMENT void* pvalloc(size_t size) noexcept {
  const size_t page = pageSize();
  if (size > SIZE_MAX - page) {
    errno = ENOMEM;
    return nullptr;
  }
  return allocate(size == 0 ? page : (size + page - 1) / page * page, page);
}

ZOL_REPLACEMENT size_t malloc_usable_size(void* block) noexcept {
  return block == nullptr ? 0 : zol::semval::headerOf(block)->size;
}

}  // extern "C"

#endif
