// The float table and converter (zol_gf2gf).
#include <string_view>

#include "numbers.h"
#include "translation_definitions.h"

namespace zol {

template <>
float readSide<float>(std::string_view text) {
  // Rounded once here, so that a typed 3.4 equals the 3.4 the host holds in 32 bits. Decimals beyond
  // the float range round to infinity, as the conversion does in IEEE arithmetic.
  return static_cast<float>(readReal(text));
}

template class TranslationTable<float>;
template class TranslationConverter<float>;

}  // namespace zol
