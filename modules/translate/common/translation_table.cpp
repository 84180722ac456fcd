// What the tables of all value types share: the joining of the two fields and the sizing of the
// earliest-pair index.
#include "translation_table.h"

#include <string>
#include <string_view>

#include "translation_definitions.h"

namespace zol {

// The comma always goes in, so that the last piece of the first field never runs into the first
// piece of the second; an empty field only adds an empty piece.
std::string translation::joinConversions(std::string_view conversions1, std::string_view conversions2) {
  std::string joined;
  joined.reserve(conversions1.size() + 1 + conversions2.size());
  joined.append(conversions1);
  joined.push_back(',');
  joined.append(conversions2);
  return joined;
}

void EarliestPairIndex::reset(size_t pairCount) {
  // Fewer than half the slots are ever taken, which keeps runs of taken slots short and leaves a
  // free one to end every probe.
  unsigned bits = 1;
  while ((size_t{1} << bits) < 2 * pairCount + 1) ++bits;
  shift_ = 32 - bits;
  slots_.assign(size_t{1} << bits, Slot{});
}

}  // namespace zol
