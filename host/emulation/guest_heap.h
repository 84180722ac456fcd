// The heap that malloc, calloc, realloc and free of the emulated C runtime work on: blocks in a range
// of guest memory that grows as needed, bookkept on the host side where the guest cannot damage the
// books. It really frees (freed space is used again), counts live blocks and bytes so that leaks show,
// and can be told to fail one chosen allocation so that tests can see what a module does then.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

namespace zol::emulation {

class Machine;

class GuestHeap {
public:
  // Blocks come from [base, limit) of the machine's address space, which must be free.
  GuestHeap(Machine& machine, uint32_t base, uint32_t limit);
  GuestHeap(const GuestHeap&) = delete;
  GuestHeap& operator=(const GuestHeap&) = delete;

  // As the C runtime's functions: 0 when the heap is exhausted, the host cannot map more of it, or
  // this allocation was chosen to fail; never an exception for want of memory. release and reallocate throw
  // GuestProblem for an address that is no live block.
  uint32_t allocate(uint32_t size);
  uint32_t allocateZeroed(uint32_t count, uint32_t size);
  uint32_t reallocate(uint32_t address, uint32_t size);
  void release(uint32_t address);
  // The size asked for when the block at address was allocated, if it is a live block.
  std::optional<uint32_t> blockSize(uint32_t address) const;

  size_t liveBlocks() const { return live_.size(); }
  uint64_t liveBytes() const { return liveBytes_; }
  // Every request for memory so far (malloc, calloc, realloc to a size above 0), failed ones included.
  uint64_t allocationCount() const { return allocationCount_; }
  // Makes the request that will bring allocationCount() to number fail; 0 fails none.
  void failAllocation(uint64_t number) { failingAllocation_ = number; }

private:
  struct Block {
    uint32_t size = 0;      // as asked for
    uint32_t reserved = 0;  // as carved out, a multiple of the alignment
  };

  // A new request: false when it is the one chosen to fail.
  bool countRequest();
  // A block of the heap, or 0 when it is exhausted or the host cannot give it the memory.
  uint32_t carve(uint32_t size);
  uint32_t carveOrNull(uint32_t size);
  void addFree(uint32_t address, uint32_t size);
  void removeFree(uint32_t address, uint32_t size);

  Machine& machine_;
  uint32_t limit_;
  uint32_t top_;     // below: carved at some time; above: never used
  uint32_t mapped_;  // end of the mapped part
  std::unordered_map<uint32_t, Block> live_;
  std::map<uint32_t, uint32_t> freeByAddress_;
  std::set<std::pair<uint32_t, uint32_t>> freeBySize_;  // (size, address): the best fit is the first large enough
  uint64_t liveBytes_ = 0;
  uint64_t allocationCount_ = 0;
  uint64_t failingAllocation_ = 0;
};

}  // namespace zol::emulation
