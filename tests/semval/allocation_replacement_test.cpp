// The program's replaced allocation functions, as a module calls them: every entry of the C library's
// allocator and operator new counted while a module runs, each one made to fail in turn as the C
// library fails, and the blocks a module still holds seen; what the host allocates is never counted.
#include "allocation_replacement.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "zol/host/module_calls.h"

namespace zol::semval {
namespace {

// Called through pointers the compiler cannot see through, so that no allocation is optimised away.
void* (*volatile callMalloc)(size_t) = &malloc;
void* (*volatile callCalloc)(size_t, size_t) = &calloc;
void* (*volatile callRealloc)(void*, size_t) = &realloc;
void* (*volatile callReallocarray)(void*, size_t, size_t) = &reallocarray;
void* (*volatile callAlignedAlloc)(size_t, size_t) = &aligned_alloc;
void* (*volatile callMemalign)(size_t, size_t) = &memalign;
void* (*volatile callValloc)(size_t) = &valloc;
void* (*volatile callPvalloc)(size_t) = &pvalloc;
int (*volatile callPosixMemalign)(void**, size_t, size_t) = &posix_memalign;
char* (*volatile callStrdup)(const char*) = &strdup;
void (*volatile callFree)(void*) = &free;

void* newBlock(size_t size) { return ::operator new(size, std::nothrow); }

// One way a module asks for memory; the block is freed with free() unless freeWith says otherwise.
struct Entry {
  const char* name;
  std::function<void*()> allocate;
  size_t alignment = alignof(std::max_align_t);
  void (*freeWith)(void*) = nullptr;
};

std::vector<Entry> entries() {
  return {
      {"malloc", [] { return callMalloc(40); }},
      {"calloc", [] { return callCalloc(5, 8); }},
      {"realloc of null", [] { return callRealloc(nullptr, 40); }},
      {"reallocarray of null", [] { return callReallocarray(nullptr, 5, 8); }},
      {"aligned_alloc", [] { return callAlignedAlloc(256, 512); }, 256},
      {"memalign", [] { return callMemalign(64, 40); }, 64},
      {"posix_memalign",
       [] {
         void* block = nullptr;
         return callPosixMemalign(&block, 128, 40) == 0 ? block : nullptr;
       },
       128},
      {"valloc", [] { return callValloc(40); }, 4096},
      {"pvalloc", [] { return callPvalloc(40); }, 4096},
      {"strdup, inside the C library", [] { return static_cast<void*>(callStrdup("a text")); }},
      {"operator new", [] { return newBlock(40); }, alignof(std::max_align_t),
       [](void* block) { ::operator delete(block); }},
  };
}

void release(const Entry& entry, void* block) {
  if (entry.freeWith != nullptr) {
    entry.freeWith(block);
  } else {
    callFree(block);
  }
}

// The watch counting, as while a module runs.
class ModuleAllocations : public ::testing::Test {
protected:
  void SetUp() override {
    if (!replacedAllocationSeesC()) GTEST_SKIP() << "the sanitizer owns malloc in this build";
  }
  void TearDown() override { watch().end(); }
  AllocationWatch& watch() { return replacedAllocationWatch(); }
};

// A library of the process (the emulator, a module) finds the program's functions, not the C
// library's: a block from the C library's own posix_memalign would otherwise reach the program's free.
TEST_F(ModuleAllocations, EveryLibraryOfTheProcessFindsTheReplacements) {
  const std::vector<std::pair<const char*, void*>> replaced = {
      {"malloc", reinterpret_cast<void*>(&malloc)},
      {"free", reinterpret_cast<void*>(&free)},
      {"calloc", reinterpret_cast<void*>(&calloc)},
      {"realloc", reinterpret_cast<void*>(&realloc)},
      {"reallocarray", reinterpret_cast<void*>(&reallocarray)},
      {"memalign", reinterpret_cast<void*>(&memalign)},
      {"aligned_alloc", reinterpret_cast<void*>(&aligned_alloc)},
      {"posix_memalign", reinterpret_cast<void*>(&posix_memalign)},
      {"valloc", reinterpret_cast<void*>(&valloc)},
      {"pvalloc", reinterpret_cast<void*>(&pvalloc)},
      {"malloc_usable_size", reinterpret_cast<void*>(&malloc_usable_size)},
      {"_Znwm", reinterpret_cast<void*>(static_cast<void* (*)(size_t)>(&::operator new))},
      {"_ZdlPv", reinterpret_cast<void*>(static_cast<void (*)(void*) noexcept>(&::operator delete))},
  };
  for (const auto& [name, definition] : replaced) {
    EXPECT_EQ(dlsym(RTLD_DEFAULT, name), definition) << name;
  }
}

TEST_F(ModuleAllocations, EveryEntryCountsOnceAndIsSeenUntilFreed) {
  for (const Entry& entry : entries()) {
    watch().begin(0);
    void* block = nullptr;
    {
      const host::ModuleCall module;
      block = entry.allocate();
    }
    ASSERT_NE(block, nullptr) << entry.name;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % entry.alignment, 0u) << entry.name;
    EXPECT_GE(malloc_usable_size(block), 7u) << entry.name;
    AllocationTally tally = watch().tally();
    EXPECT_EQ(tally.allocations, 1u) << entry.name;
    EXPECT_EQ(tally.blocksLeft, 1u) << entry.name;
    // The host frees what a module allocated (a block handed over): it is no longer the module's.
    release(entry, block);
    tally = watch().end();
    EXPECT_EQ(tally.blocksLeft, 0u) << entry.name;
    EXPECT_EQ(tally.bytesLeft, 0u) << entry.name;
  }
}

TEST_F(ModuleAllocations, WhatTheHostAllocatesIsNeverCounted) {
  watch().begin(1);
  std::vector<void*> blocks;
  for (const Entry& entry : entries()) blocks.push_back(entry.allocate());
  const AllocationTally tally = watch().end();
  EXPECT_EQ(tally.allocations, 0u);
  EXPECT_EQ(tally.blocksLeft, 0u);
  EXPECT_FALSE(tally.failed);
  const auto all = entries();
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_NE(blocks[i], nullptr) << all[i].name;
    release(all[i], blocks[i]);
  }
}

TEST_F(ModuleAllocations, EachEntryFailsAsTheCLibraryFails) {
  for (const Entry& entry : entries()) {
    watch().begin(2);
    void* first = nullptr;
    void* second = nullptr;
    int error = 0;
    {
      const host::ModuleCall module;
      first = entry.allocate();
      errno = 0;
      second = entry.allocate();
      error = errno;
    }
    const AllocationTally tally = watch().end();
    EXPECT_NE(first, nullptr) << entry.name;
    EXPECT_EQ(second, nullptr) << entry.name;
    EXPECT_TRUE(tally.failed) << entry.name;
    EXPECT_EQ(tally.allocations, 2u) << entry.name;
    // posix_memalign tells its failure by its answer and leaves errno; the others set ENOMEM.
    if (std::string(entry.name) != "posix_memalign" && entry.freeWith == nullptr) {
      EXPECT_EQ(error, ENOMEM) << entry.name;
    }
    release(entry, first);
  }
}

TEST_F(ModuleAllocations, ReallocKeepsTheBlockWhenItFailsAndItsAlignmentWhenItMoves) {
  struct Case {
    const char* what;
    size_t alignment;
  };
  for (const Case test : {Case{"a malloc block", 0}, Case{"a block aligned to 256", 256}}) {
    watch().begin(2);
    const host::ModuleCall module;
    auto* block = static_cast<char*>(test.alignment == 0 ? callMalloc(16) : callAlignedAlloc(test.alignment, 16));
    ASSERT_NE(block, nullptr) << test.what;
    std::memcpy(block, "fifteen letters", 16);
    // The second request fails: the block stays as it was, still the module's.
    EXPECT_EQ(callRealloc(block, 100000), nullptr) << test.what;
    EXPECT_STREQ(block, "fifteen letters") << test.what;
    EXPECT_EQ(watch().tally().blocksLeft, 1u) << test.what;
    watch().stopFailing();
    auto* grown = static_cast<char*>(callRealloc(block, 100000));
    ASSERT_NE(grown, nullptr) << test.what;
    EXPECT_STREQ(grown, "fifteen letters") << test.what;
    if (test.alignment != 0) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % test.alignment, 0u) << test.what;
    }
    AllocationTally tally = watch().tally();
    EXPECT_EQ(tally.allocations, 3u) << test.what;
    EXPECT_EQ(tally.blocksLeft, 1u) << test.what;
    EXPECT_EQ(tally.bytesLeft, 100000u) << test.what;
    // Size 0 frees the block, as glibc's realloc does.
    EXPECT_EQ(callRealloc(grown, 0), nullptr) << test.what;
    tally = watch().end();
    EXPECT_EQ(tally.blocksLeft, 0u) << test.what;
  }
}

TEST_F(ModuleAllocations, AbsurdRequestsFailWithoutHarm) {
  watch().begin(0);
  const host::ModuleCall module;
  errno = 0;
  EXPECT_EQ(callCalloc(SIZE_MAX / 2, 4), nullptr);
  EXPECT_EQ(errno, ENOMEM);
  EXPECT_EQ(callMalloc(SIZE_MAX - 8), nullptr);
  EXPECT_EQ(callReallocarray(nullptr, SIZE_MAX / 2, 4), nullptr);
  void* block = nullptr;
  EXPECT_EQ(callPosixMemalign(&block, 24, 16), EINVAL);  // not a power of two
  EXPECT_EQ(callAlignedAlloc(24, 16), nullptr);
  EXPECT_EQ(callMemalign(size_t{1} << 40, 16), nullptr);
  const AllocationTally tally = watch().end();
  EXPECT_EQ(tally.blocksLeft, 0u);
  // free keeps errno, and takes null.
  errno = ERANGE;
  callFree(nullptr);
  callFree(callMalloc(8));
  EXPECT_EQ(errno, ERANGE);
}

TEST_F(ModuleAllocations, CallocGivesZeroedMemoryEvenWhereABlockWasUsedBefore) {
  for (int round = 0; round < 3; ++round) {
    auto* dirty = static_cast<unsigned char*>(callMalloc(4000));
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xAB, 4000);
    callFree(dirty);
    auto* clean = static_cast<unsigned char*>(callCalloc(1000, 4));
    ASSERT_NE(clean, nullptr);
    for (size_t i = 0; i < 4000; ++i) ASSERT_EQ(clean[i], 0u) << "byte " << i;
    callFree(clean);
  }
}

}  // namespace
}  // namespace zol::semval
