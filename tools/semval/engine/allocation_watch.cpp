#include "allocation_watch.h"

namespace zol::semval {
namespace {

AllocationWatch* installed = nullptr;

}  // namespace

AllocationWatch* allocationWatch() { return installed; }

void useAllocationWatch(AllocationWatch* watch) { installed = watch; }

ModuleHeapWatch::ModuleHeapWatch(const host::Library& library)
    : heap_(*library.heap()), probes_(host::probesOf(library)) {}

void ModuleHeapWatch::begin(uint64_t failAt) {
  countAtBegin_ = heap_.allocationCount();
  blocksAtBegin_ = heap_.liveBlocks();
  bytesAtBegin_ = heap_.liveBytes();
  failAt_ = failAt;
  failedEarlier_ = false;
  probes_.failAllocation(failAt == 0 ? 0 : countAtBegin_ + failAt);
}

bool ModuleHeapWatch::struck() const {
  return failedEarlier_ || (failAt_ != 0 && heap_.allocationCount() - countAtBegin_ >= failAt_);
}

void ModuleHeapWatch::stopFailing() {
  failedEarlier_ = struck();
  failAt_ = 0;
  probes_.failAllocation(0);
}

AllocationTally ModuleHeapWatch::tally() const {
  AllocationTally tally;
  tally.allocations = heap_.allocationCount() - countAtBegin_;
  tally.failed = struck();
  const uint64_t blocks = heap_.liveBlocks();
  const uint64_t bytes = heap_.liveBytes();
  tally.blocksLeft = blocks > blocksAtBegin_ ? blocks - blocksAtBegin_ : 0;
  tally.bytesLeft = bytes > bytesAtBegin_ ? bytes - bytesAtBegin_ : 0;
  return tally;
}

AllocationTally ModuleHeapWatch::end() {
  const AllocationTally result = tally();
  stopFailing();
  return result;
}

LibraryAllocationWatch::LibraryAllocationWatch(const host::Library& library, AllocationWatch* processWatch)
    : processWatch_(processWatch) {
  if (library.heap() != nullptr) heapWatch_.emplace(library);
}

}  // namespace zol::semval
