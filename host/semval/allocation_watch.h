// The modules' allocations, as the program that loads them sees them: counted, the k-th one made to
// fail, and those still held when every module has closed. Natively the program's own replacement
// of operator new does this (a module on Linux takes operator new from the process); where nothing
// can see the modules' allocations (Windows modules carry their own C runtime) there is no watch.
#pragma once

#include <cstdint>

namespace zol::semval {

struct AllocationTally {
  uint64_t allocations = 0;  // made by modules since begin, the failed one included
  bool failed = false;       // the one chosen to fail did
  uint64_t blocksLeft = 0;   // made by modules since begin and not freed
  uint64_t bytesLeft = 0;
};

class AllocationWatch {
public:
  virtual ~AllocationWatch() = default;
  // From now on counts what modules allocate, and fails their failAt-th allocation (none when 0).
  virtual void begin(uint64_t failAt) = 0;
  // Fails nothing more, and goes on counting.
  virtual void stopFailing() = 0;
  virtual AllocationTally tally() const = 0;
  // Stops counting; the tally of everything since begin.
  virtual AllocationTally end() = 0;
};

// The program's watch, or null when it has none.
AllocationWatch* allocationWatch();
void useAllocationWatch(AllocationWatch* watch);

}  // namespace zol::semval
