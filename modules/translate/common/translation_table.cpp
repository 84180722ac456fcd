#include "translation_table.h"

#include "numbers.h"
#include "text.h"
#include "words.h"

namespace zol {
namespace {

// The joined text of both fields. The comma always goes in, so that the last piece of the first
// field never runs into the first piece of the second; an empty field only adds an empty piece.
std::string joinConversions(std::string_view conversions1, std::string_view conversions2) {
  std::string joined;
  joined.reserve(conversions1.size() + 1 + conversions2.size());
  joined.append(conversions1);
  joined.push_back(',');
  joined.append(conversions2);
  return joined;
}

// The side given by the earliest pair whose looked-up side matches, or null. In both directions a
// pair's A side is tried before its B side, and an earlier pair wins over any later one.
template <class Pair, class MatchesA, class MatchesB>
auto findPartner(const std::vector<Pair>& pairs, InterpretDirection direction, MatchesA matchesA, MatchesB matchesB)
    -> decltype(&pairs.front().a) {
  switch (direction) {
    case InterpretDirection::AToB:
      for (const Pair& pair : pairs) {
        if (matchesA(pair)) return &pair.b;
      }
      break;
    case InterpretDirection::BToA:
      for (const Pair& pair : pairs) {
        if (matchesB(pair)) return &pair.a;
      }
      break;
    case InterpretDirection::Both:
      for (const Pair& pair : pairs) {
        if (matchesA(pair)) return &pair.b;
        if (matchesB(pair)) return &pair.a;
      }
      break;
  }
  return nullptr;
}

}  // namespace

template <>
int32_t readSide<int32_t>(std::string_view text) {
  return readInteger(text);
}

template <>
float readSide<float>(std::string_view text) {
  // Rounded once here, so that a typed 3.4 equals the 3.4 the host holds in 32 bits. Decimals beyond
  // the float range round to infinity, as the conversion does in IEEE arithmetic.
  return static_cast<float>(readReal(text));
}

template <>
bool readSide<bool>(std::string_view text) {
  return textToBool(text);
}

// Texts: the joined text is cleaned as a whole (a line break typed inside a field glues its
// neighbours together), never lower-cased; each side keeps its blanks, its key drops them.
void TranslationTable<std::string>::build(std::string_view conversions1, std::string_view conversions2) {
  const std::string text = cleanText(joinConversions(conversions1, conversions2));
  const std::vector<std::string_view> pieces = splitChoices(text);
  std::vector<Pair> pairs;
  pairs.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    const EntryParts parts = splitEntry(piece);
    Pair pair;
    pair.a = std::string(parts.name);
    pair.b = std::string(parts.value);
    pair.aKey = matchKey(pair.a);
    pair.bKey = matchKey(pair.b);
    pairs.push_back(std::move(pair));
  }
  pairs_ = std::move(pairs);
}

std::string TranslationTable<std::string>::translate(const std::string& input, InterpretDirection direction) const {
  const std::string key = matchKey(input);
  const std::string* partner = findPartner(
      pairs_, direction, [&key](const Pair& pair) { return pair.aKey == key; },
      [&key](const Pair& pair) { return pair.bKey == key; });
  return partner != nullptr ? *partner : input;
}

// Numbers and truth values: the joined text is not cleaned as a whole; each side is read as a value
// once, here, and a side without a value part reads as 0, 0.0 or false.
template <class Value>
void TranslationTable<Value>::build(std::string_view conversions1, std::string_view conversions2) {
  const std::string text = joinConversions(conversions1, conversions2);
  const std::vector<std::string_view> pieces = splitChoices(text);
  std::vector<Pair> pairs;
  pairs.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    const EntryParts parts = splitEntry(piece);
    Pair pair;
    pair.a = readSide<Value>(parts.name);
    if (parts.hasValue) pair.b = readSide<Value>(parts.value);
    pairs.push_back(pair);
  }
  pairs_ = std::move(pairs);
}

template <class Value>
Value TranslationTable<Value>::translate(Value input, InterpretDirection direction) const {
  // Built-in equality throughout: for floats that is what makes a NaN match nothing and -0 equal 0.
  const Value* partner = findPartner(
      pairs_, direction, [&input](const Pair& pair) { return pair.a == input; },
      [&input](const Pair& pair) { return pair.b == input; });
  return partner != nullptr ? *partner : input;
}

template class TranslationTable<int32_t>;
template class TranslationTable<float>;
template class TranslationTable<bool>;

}  // namespace zol
