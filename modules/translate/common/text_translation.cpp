// The text table and the text converter (zol_gt2gt).
#include <string>
#include <string_view>
#include <utility>

#include "translation_definitions.h"

namespace zol {
// Texts: the joined text is cleaned as a whole (a line break typed inside a field glues its
// neighbours together), never lower-cased; each side keeps its blanks, its key drops them.
void TranslationTable<std::string>::build(std::string_view conversions1, std::string_view conversions2) {
  TranslationTable fresh;  // beside this one until whole
  const std::string text = cleanText(translation::joinConversions(conversions1, conversions2));
  const std::vector<std::string_view> pieces = splitChoices(text);
  fresh.pairs_.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    const EntryParts parts = splitEntry(piece);
    Pair pair;
    pair.a = std::string(parts.name);
    pair.b = std::string(parts.value);
    pair.aKey = matchKey(pair.a);
    pair.bKey = matchKey(pair.b);
    fresh.pairs_.push_back(std::move(pair));
  }
  fresh.byA_.reset(fresh.pairs_.size());
  fresh.byB_.reset(fresh.pairs_.size());
  for (uint32_t position = 0; position < fresh.pairs_.size(); ++position) {
    const Pair& pair = fresh.pairs_[position];
    fresh.byA_.add(textCode(pair.aKey), position,
                   [&fresh, &pair](uint32_t earlier) { return fresh.pairs_[earlier].aKey == pair.aKey; });
    fresh.byB_.add(textCode(pair.bKey), position,
                   [&fresh, &pair](uint32_t earlier) { return fresh.pairs_[earlier].bKey == pair.bKey; });
  }
  *this = std::move(fresh);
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
