// The modules' allocations, as the program that loads them sees them: counted, the k-th one made to
// fail, and those still held when every module has closed. Natively the program's own replacement
// of operator new and of malloc and its kin does this (a module on Linux takes them from the
// process); for a module that runs in the host's emulator, the emulated heap it allocates from. Where nothing can see
// the modules' allocations (Windows modules under Wine carry their own C runtime) there is no watch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zol/host/library.h"
#include "zol/host/library_probes.h"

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
  // Which allocations it sees, for reports: "the emulated module's heap".
  virtual std::string sees() const = 0;
};

// The program's watch, or null when it has none.
AllocationWatch* allocationWatch();
void useAllocationWatch(AllocationWatch* watch);

// A watch on the heap of one library's modules, where the host sees it (an emulated module). Only
// the modules allocate from it, so every request counts; leaks are the live blocks and bytes beyond
// those held when the watch began. The library must offer a heap and probes.
class ModuleHeapWatch final : public AllocationWatch {
public:
  explicit ModuleHeapWatch(const host::Library& library);
  ~ModuleHeapWatch() override { probes_.failAllocation(0); }
  ModuleHeapWatch(const ModuleHeapWatch&) = delete;
  ModuleHeapWatch& operator=(const ModuleHeapWatch&) = delete;

  void begin(uint64_t failAt) override;
  void stopFailing() override;
  AllocationTally tally() const override;
  AllocationTally end() override;
  std::string sees() const override { return "every allocation of the emulated module's C runtime"; }

private:
  bool struck() const;

  const host::ModuleHeap& heap_;
  host::LibraryProbes& probes_;
  uint64_t countAtBegin_ = 0;
  uint64_t blocksAtBegin_ = 0;
  uint64_t bytesAtBegin_ = 0;
  uint64_t failAt_ = 0;         // counted from begin; 0 for none
  bool failedEarlier_ = false;  // the chosen allocation failed before failing stopped
};

// The watch that sees the allocations of one library's modules: the watch on its own heap where the
// host sees that heap (an emulated module, which the process's watch does not see), else the
// process's watch.
class LibraryAllocationWatch {
public:
  LibraryAllocationWatch(const host::Library& library, AllocationWatch* processWatch);
  // Null when nothing sees the allocations.
  AllocationWatch* watch() { return heapWatch_ ? &*heapWatch_ : processWatch_; }

private:
  std::optional<ModuleHeapWatch> heapWatch_;
  AllocationWatch* processWatch_;
};

}  // namespace zol::semval
