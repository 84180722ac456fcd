// Heap allocations counted by this program's own operator new, which the modules call too: on Linux
// a .sem takes operator new from the C++ runtime that the process already has, and the program's
// replacement comes first in that search.
#pragma once

#include <cstdint>

namespace zol::bench {

// Allocations through any form of operator new since the program started, leaving out those made
// while an UncountedScope was alive.
uint64_t allocationCount();

// The host's own allocations are not the module's: they go uncounted while one of these lives.
class UncountedScope {
public:
  UncountedScope();
  ~UncountedScope();
  UncountedScope(const UncountedScope&) = delete;
  UncountedScope& operator=(const UncountedScope&) = delete;

private:
  bool wasCounting_;
};

}  // namespace zol::bench
