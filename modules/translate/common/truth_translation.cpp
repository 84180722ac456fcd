// The truth-value table and converter (zol_gb2gb).
#include <string_view>

#include "translation_definitions.h"
#include "words.h"

namespace zol {

template <>
bool readSide<bool>(std::string_view text) {
  return textToBool(text);
}

template class TranslationTable<bool>;
template class TranslationConverter<bool>;

}  // namespace zol
