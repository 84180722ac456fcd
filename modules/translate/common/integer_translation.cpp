// The integer table and converter (zol_gi2gi).
#include <cstdint>
#include <string_view>

#include "numbers.h"
#include "translation_definitions.h"

namespace zol {

template <>
int32_t readSide<int32_t>(std::string_view text) {
  return readInteger(text);
}

template class TranslationTable<int32_t>;
template class TranslationConverter<int32_t>;

}  // namespace zol
