// Positions that arrive on a pin, bounded to a list at their full 32-bit width.
#pragma once

#include <cstdint>

#include "choice_list.h"

namespace zol {

// Below 0 the first entry, at or beyond the count the last. Unlike ChoiceList::clampPosition the
// position is not first cut to 16 bits, so 65536 or a saturated 2147483647 selects the last entry,
// not the first. choices must not be empty.
inline int32_t boundedPosition(const ChoiceList& choices, int32_t position) {
  if (position < 0) return 0;
  return position >= choices.count() ? choices.count() - 1 : position;
}

}  // namespace zol
