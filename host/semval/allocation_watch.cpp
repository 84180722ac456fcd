#include "allocation_watch.h"

namespace zol::semval {
namespace {

AllocationWatch* installed = nullptr;

}  // namespace

AllocationWatch* allocationWatch() { return installed; }

void useAllocationWatch(AllocationWatch* watch) { installed = watch; }

}  // namespace zol::semval
