#include "guest_heap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "emulation_error.h"
#include "machine.h"
#include "message_format.h"

namespace zol::emulation {
namespace {

// The 32-bit Windows C runtime hands out 8-byte aligned blocks; code built for it relies on no more.
constexpr uint32_t alignment = 8;
constexpr uint32_t growth = 1u << 20;
constexpr uint32_t smallestRemainder = 16;  // a smaller rest stays with the block it was cut from

}  // namespace

GuestHeap::GuestHeap(Machine& machine, uint32_t base, uint32_t limit)
    : machine_(machine), limit_(limit), top_(base), mapped_(base) {}

bool GuestHeap::countRequest() {
  ++allocationCount_;
  return allocationCount_ != failingAllocation_;
}

void GuestHeap::addFree(uint32_t address, uint32_t size) {
  freeByAddress_.emplace(address, size);
  freeBySize_.emplace(size, address);
}

void GuestHeap::removeFree(uint32_t address, uint32_t size) {
  freeByAddress_.erase(address);
  freeBySize_.erase({size, address});
}

uint32_t GuestHeap::carve(uint32_t size) {
  if (size > limit_) return 0;
  const uint32_t reserved = std::max(alignment, (size + alignment - 1) / alignment * alignment);
  uint32_t address = 0;
  uint32_t taken = reserved;
  const auto fit = freeBySize_.lower_bound({reserved, 0});
  if (fit != freeBySize_.end()) {
    const auto [freeSize, freeAddress] = *fit;
    removeFree(freeAddress, freeSize);
    address = freeAddress;
    if (freeSize - reserved >= smallestRemainder) {
      addFree(freeAddress + reserved, freeSize - reserved);
    } else {
      taken = freeSize;
    }
  } else {
    if (uint64_t{top_} + reserved > limit_) return 0;
    if (top_ + reserved > mapped_) {
      const uint32_t needed = top_ + reserved - mapped_;
      const uint32_t more = std::min(limit_ - mapped_, std::max(growth, (needed + growth - 1) / growth * growth));
      // The host cannot give the memory: to the guest the heap is exhausted, as on Windows.
      try {
        machine_.map(mapped_, more, ProtectionRead | ProtectionWrite);
      } catch (const EmulationError&) {
        return 0;
      }
      mapped_ += more;
    }
    address = top_;
    top_ += reserved;
  }
  live_.emplace(address, Block{size, taken});
  liveBytes_ += size;
  return address;
}

uint32_t GuestHeap::carveOrNull(uint32_t size) {
  // Out of host memory for the books: the guest sees what it would see of an exhausted heap.
  try {
    return carve(size);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

uint32_t GuestHeap::allocate(uint32_t size) {
  if (!countRequest()) return 0;
  return carveOrNull(size);
}

uint32_t GuestHeap::allocateZeroed(uint32_t count, uint32_t size) {
  if (!countRequest()) return 0;
  const uint64_t total = uint64_t{count} * size;
  if (total > limit_) return 0;
  const uint32_t address = carveOrNull(static_cast<uint32_t>(total));
  if (address != 0 && total > 0) std::memset(machine_.writable(address, static_cast<uint32_t>(total)), 0, total);
  return address;
}

uint32_t GuestHeap::reallocate(uint32_t address, uint32_t size) {
  if (address == 0) return allocate(size);
  const auto found = live_.find(address);
  if (found == live_.end()) throw GuestProblem(hex(address) + " is no block of the heap (freed already?)");
  if (size == 0) {  // as the Windows C runtime: the block is freed and the result is null
    release(address);
    return 0;
  }
  if (!countRequest()) return 0;
  Block& block = found->second;
  if (size <= block.reserved) {
    liveBytes_ = liveBytes_ - block.size + size;
    block.size = size;
    return address;
  }
  const uint32_t oldSize = block.size;
  const uint32_t moved = carveOrNull(size);
  if (moved == 0) return 0;  // the old block stays as it was
  std::memmove(machine_.writable(moved, oldSize), machine_.readable(address, oldSize), oldSize);
  release(address);
  return moved;
}

void GuestHeap::release(uint32_t address) {
  if (address == 0) return;
  const auto found = live_.find(address);
  if (found == live_.end()) throw GuestProblem(hex(address) + " is no block of the heap (freed already?)");
  uint32_t start = address;
  uint32_t size = found->second.reserved;
  liveBytes_ -= found->second.size;
  live_.erase(found);
  // Join the free neighbours, so that space freed in small blocks serves large ones again.
  const auto next = freeByAddress_.find(start + size);
  if (next != freeByAddress_.end()) {
    const uint32_t nextSize = next->second;
    removeFree(start + size, nextSize);
    size += nextSize;
  }
  const auto after = freeByAddress_.lower_bound(start);
  if (after != freeByAddress_.begin()) {
    const auto previous = std::prev(after);
    if (previous->first + previous->second == start) {
      const auto [previousStart, previousSize] = *previous;
      removeFree(previousStart, previousSize);
      start = previousStart;
      size += previousSize;
    }
  }
  if (start + size == top_) {
    top_ = start;  // back to the untouched end
  } else {
    addFree(start, size);
  }
}

std::optional<uint32_t> GuestHeap::blockSize(uint32_t address) const {
  const auto found = live_.find(address);
  if (found == live_.end()) return std::nullopt;
  return found->second.size;
}

}  // namespace zol::emulation
