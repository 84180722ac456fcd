// What the tables of all value types share: the joining of the two fields.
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

}  // namespace zol
