// The text table and the text converter (zol_gt2gt).
#include <string>
#include <string_view>

#include "translation_definitions.h"

namespace zol {
// Texts: the joined text is cleaned as a whole (a line break typed inside a field glues its
// neighbours together), never lower-cased; each side keeps its blanks, its key drops them.
void TranslationTable<std::string>::build(std::string_view conversions1, std::string_view conversions2) {
  const std::string text = cleanText(translation::joinConversions(conversions1, conversions2));
  pairs_.clear();
  const std::vector<std::string_view> pieces = splitChoices(text);
  pairs_.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    const EntryParts parts = splitEntry(piece);
    Pair pair;
    pair.a = std::string(parts.name);
    pair.b = std::string(parts.value);
    pair.aKey = matchKey(pair.a);
    pair.bKey = matchKey(pair.b);
    pairs_.push_back(std::move(pair));
  }
  byA_.reset(pairs_.size());
  byB_.reset(pairs_.size());
  for (uint32_t position = 0; position < pairs_.size(); ++position) {
    const Pair& pair = pairs_[position];
    byA_.add(textCode(pair.aKey), position,
             [this, &pair](uint32_t earlier) { return pairs_[earlier].aKey == pair.aKey; });
    byB_.add(textCode(pair.bKey), position,
             [this, &pair](uint32_t earlier) { return pairs_[earlier].bKey == pair.bKey; });
  }
}

std::string TranslationTable<std::string>::translate(const std::string& input, InterpretDirection direction) const {
  const std::string key = matchKey(input);
  const uint32_t code = textCode(key);
  const std::string* partner = translation::findPartner(
      pairs_, direction,
      [&] { return byA_.find(code, [&](uint32_t position) { return pairs_[position].aKey == key; }); },
      [&] { return byB_.find(code, [&](uint32_t position) { return pairs_[position].bKey == key; }); });
  return partner != nullptr ? *partner : input;
}

template class TranslationConverter<std::string>;

}  // namespace zol
