// The bytes of the host's heap that this program's own operator new hands out: live now, and the most
// live at once since the last mark. For measuring what a piece of host code holds; a program that
// links heap_meter.cpp replaces every form of operator new and delete.
#pragma once

#include <cstddef>

namespace zol::bench {

size_t heapBytesLive();
// The most bytes live at once since markHeapPeak() was last called.
size_t heapBytesPeak();
void markHeapPeak();

}  // namespace zol::bench
