// The program's own allocation functions, which the modules it loads call too (on Linux a module takes
// operator new and, with glibc, malloc and its kin from the process, and the program's come first in
// that search).
#pragma once

#include "allocation_watch.h"

namespace zol::semval {

// The watch that the replacement keeps.
AllocationWatch& replacedAllocationWatch();

// Whether the replacement sees the C allocation functions as well as operator new: not in sanitizer
// builds, whose sanitizer owns malloc.
bool replacedAllocationSeesC();

}  // namespace zol::semval
