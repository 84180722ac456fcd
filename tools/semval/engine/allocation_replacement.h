// The semval program's own operator new, which the modules it loads call too (on Linux a module takes
// operator new from the process, and the program's comes first in that search).
#pragma once

#include "allocation_watch.h"

namespace zol::semval {

// The watch that the replacement keeps.
AllocationWatch& replacedAllocationWatch();

}  // namespace zol::semval
