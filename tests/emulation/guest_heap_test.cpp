// The emulated heap: it really frees, counts what lives, and fails the allocation it is told to.
#include "guest_heap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "emulation_error.h"
#include "machine.h"

namespace zol::emulation {
namespace {

using ::testing::HasSubstr;

constexpr uint32_t heapBase = 0x20000000;

class GuestHeapTest : public ::testing::Test {
protected:
  Machine machine{"heap.dll"};
  GuestHeap heap{machine, heapBase, heapBase + 0x400000};
};

TEST_F(GuestHeapTest, BlocksAreDistinctAlignedWritableAndCounted) {
  std::set<uint32_t> blocks;
  for (uint32_t size : {0u, 1u, 7u, 8u, 100u, 5000u}) {
    const uint32_t block = heap.allocate(size);
    ASSERT_NE(block, 0u) << size;
    EXPECT_EQ(block % 8, 0u) << size;
    EXPECT_TRUE(blocks.insert(block).second) << "the same block twice";
    std::memset(machine.writable(block, size), 0xAB, size);
    EXPECT_EQ(heap.blockSize(block), size);
  }
  EXPECT_EQ(heap.liveBlocks(), 6u);
  EXPECT_EQ(heap.liveBytes(), 0u + 1 + 7 + 8 + 100 + 5000);
  EXPECT_EQ(heap.allocationCount(), 6u);
  for (const uint32_t block : blocks) heap.release(block);
  EXPECT_EQ(heap.liveBlocks(), 0u);
  EXPECT_EQ(heap.liveBytes(), 0u);
  heap.release(0);  // as free(NULL)
}

TEST_F(GuestHeapTest, FreedSpaceServesLaterAllocationsSoThatTheHeapDoesNotGrowForEver) {
  // Far more than the heap's 4 MiB in total, but never more than 64 KiB at once.
  for (int round = 0; round < 1000; ++round) {
    std::vector<uint32_t> blocks;
    for (uint32_t size = 16; size <= 4096; size *= 2)
      blocks.push_back(heap.allocate(size + static_cast<uint32_t>(round)));
    for (const uint32_t block : blocks) {
      ASSERT_NE(block, 0u) << "round " << round;
      heap.release(block);
    }
  }
  EXPECT_EQ(heap.liveBlocks(), 0u);
  // Small blocks freed next to each other join into one that serves a large request.
  std::vector<uint32_t> small;
  for (int i = 0; i < 64; ++i) small.push_back(heap.allocate(1000));
  const uint32_t first = small.front();
  for (const uint32_t block : small) heap.release(block);
  EXPECT_EQ(heap.allocate(60000), first);
}

TEST_F(GuestHeapTest, ReallocateKeepsTheContentAndCallocZeroes) {
  const uint32_t block = heap.allocate(10);
  machine.write(block, "0123456789", 10);
  const uint32_t other = heap.allocate(10);  // so that growing must move the block
  const uint32_t grown = heap.reallocate(block, 5000);
  ASSERT_NE(grown, 0u);
  EXPECT_EQ(std::memcmp(machine.readable(grown, 10), "0123456789", 10), 0);
  EXPECT_EQ(heap.blockSize(grown), 5000u);
  EXPECT_FALSE(heap.blockSize(block));
  const uint32_t shrunk = heap.reallocate(grown, 4);
  EXPECT_EQ(shrunk, grown);
  EXPECT_EQ(heap.liveBytes(), 4u + 10);
  EXPECT_EQ(heap.reallocate(shrunk, 0), 0u);  // frees, as the Windows runtime does
  EXPECT_EQ(heap.liveBlocks(), 1u);
  heap.release(other);

  const uint32_t dirty = heap.allocate(64);
  std::memset(machine.writable(dirty, 64), 0xFF, 64);
  heap.release(dirty);
  const uint32_t zeroed = heap.allocateZeroed(16, 4);
  ASSERT_NE(zeroed, 0u);
  EXPECT_EQ(std::vector<uint8_t>(machine.readable(zeroed, 64), machine.readable(zeroed, 64) + 64),
            std::vector<uint8_t>(64, 0));
  EXPECT_EQ(heap.allocateZeroed(0x10000, 0x10000), 0u);  // the product overflows 32 bits
}

TEST_F(GuestHeapTest, TheChosenAllocationFailsOnceAndTheOthersDoNot) {
  heap.allocate(8);
  heap.allocate(8);
  heap.failAllocation(heap.allocationCount() + 2);
  const uint32_t first = heap.allocate(8);
  const uint32_t failed = heap.allocate(8);
  const uint32_t after = heap.allocate(8);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(failed, 0u);
  EXPECT_NE(after, 0u);
  EXPECT_EQ(heap.allocationCount(), 5u);
  EXPECT_EQ(heap.liveBlocks(), 4u);

  // A failed reallocation leaves the block as it was.
  machine.writeWord(first, 0x600D);
  heap.failAllocation(heap.allocationCount() + 1);
  EXPECT_EQ(heap.reallocate(first, 100000), 0u);
  EXPECT_EQ(heap.blockSize(first), 8u);
  EXPECT_EQ(machine.readWord(first), 0x600Du);
  heap.failAllocation(heap.allocationCount() + 1);
  EXPECT_EQ(heap.allocateZeroed(1, 8), 0u);
}

TEST_F(GuestHeapTest, AnExhaustedHeapAnswersNull) {
  EXPECT_EQ(heap.allocate(0x500000), 0u);
  std::vector<uint32_t> blocks;
  for (uint32_t block = heap.allocate(0x100000); block != 0; block = heap.allocate(0x100000)) blocks.push_back(block);
  EXPECT_EQ(blocks.size(), 4u);  // 4 MiB of room
  for (const uint32_t block : blocks) heap.release(block);
  EXPECT_NE(heap.allocate(0x300000), 0u);
}

// The host cannot map more of the heap (here a page in the way stands for memory the host cannot
// give): malloc, calloc and realloc answer null, as on Windows, and what the heap has stays usable.
TEST_F(GuestHeapTest, AHeapThatTheHostCannotGrowAnswersNullAndKeepsItsBlocks) {
  const uint32_t first = heap.allocate(0x80000);
  ASSERT_NE(first, 0u);
  machine.writeWord(first, 0x600D);
  machine.map(heapBase + 0x100000, Machine::pageSize, ProtectionRead);
  EXPECT_EQ(heap.allocate(0x100000), 0u);
  EXPECT_EQ(heap.allocateZeroed(0x100, 0x1000), 0u);
  EXPECT_EQ(heap.reallocate(first, 0x100000), 0u);
  EXPECT_EQ(heap.blockSize(first), 0x80000u);
  EXPECT_EQ(machine.readWord(first), 0x600Du);
  EXPECT_EQ(heap.liveBlocks(), 1u);
  const uint32_t small = heap.allocate(64);  // from the part that is mapped
  EXPECT_NE(small, 0u);
  machine.writeWord(small, 1);
}

TEST_F(GuestHeapTest, FreeingWhatIsNoLiveBlockIsAProblem) {
  const uint32_t block = heap.allocate(16);
  heap.release(block);
  for (const uint32_t address : {block, block + 8, 0x1234u}) {
    try {
      heap.release(address);
      FAIL() << std::hex << address << " was freed";
    } catch (const GuestProblem& problem) {
      EXPECT_THAT(problem.what(), HasSubstr("is no block of the heap"));
    }
    EXPECT_THROW(heap.reallocate(address, 8), GuestProblem);
  }
  EXPECT_EQ(heap.liveBlocks(), 0u);
}

}  // namespace
}  // namespace zol::emulation
