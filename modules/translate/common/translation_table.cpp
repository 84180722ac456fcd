#include "translation_table.h"

#include <bit>
#include <cmath>
#include <type_traits>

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

// The key code of a number or truth value: the value itself. -0 and 0 are equal, so they share
// a code; a NaN equals nothing and gets none (hasCode false).
constexpr uint32_t codeOf(int32_t value) { return static_cast<uint32_t>(value); }
constexpr uint32_t codeOf(bool value) { return value ? 1u : 0u; }
uint32_t codeOf(float value) { return value == 0.0f ? 0u : std::bit_cast<uint32_t>(value); }

template <class Value>
bool hasCode(Value value) {
  if constexpr (std::is_same_v<Value, float>) {
    return !std::isnan(value);
  } else {
    return true;
  }
}

// FNV-1a over the bytes of a text key.
uint32_t codeOf(std::string_view key) {
  uint32_t hash = 2166136261u;
  for (const char byte : key) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 16777619u;
  }
  return hash;
}

// The side given by the earliest pair whose looked-up side matches, or null. In both directions a
// pair's A side is tried before its B side, and an earlier pair wins over any later one: with the
// earliest A hit and the earliest B hit known, the earlier of the two gives the other side, and
// when both are the same pair its A side wins.
template <class Pair, class FindA, class FindB>
auto findPartner(const std::vector<Pair>& pairs, InterpretDirection direction, FindA findA, FindB findB)
    -> decltype(&pairs.front().a) {
  constexpr uint32_t none = EarliestPairIndex::none;
  switch (direction) {
    case InterpretDirection::AToB: {
      const uint32_t a = findA();
      return a != none ? &pairs[a].b : nullptr;
    }
    case InterpretDirection::BToA: {
      const uint32_t b = findB();
      return b != none ? &pairs[b].a : nullptr;
    }
    case InterpretDirection::Both: {
      const uint32_t a = findA();
      const uint32_t b = findB();
      if (a != none && a <= b) return &pairs[a].b;
      return b != none ? &pairs[b].a : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

void EarliestPairIndex::reset(size_t pairCount) {
  // Fewer than half the slots are ever taken, which keeps runs of taken slots short and leaves a
  // free one to end every probe.
  unsigned bits = 1;
  while ((size_t{1} << bits) < 2 * pairCount + 1) ++bits;
  shift_ = 32 - bits;
  slots_.assign(size_t{1} << bits, Slot{});
}

// Fibonacci hashing: the top bits of the code times 2^32 divided by the golden ratio, so that
// neighbouring numbers land far apart.
size_t EarliestPairIndex::home(uint32_t code) const { return (code * 2654435769u) >> shift_; }

template <class SameKey>
void EarliestPairIndex::add(uint32_t code, uint32_t position, SameKey sameKey) {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = home(code);; slot = (slot + 1) & mask) {
    Slot& held = slots_[slot];
    if (held.position == none) {
      held = {code, position};
      return;
    }
    if (held.code == code && sameKey(held.position)) return;
  }
}

template <class SameKey>
uint32_t EarliestPairIndex::find(uint32_t code, SameKey sameKey) const {
  if (slots_.empty()) return none;
  const size_t mask = slots_.size() - 1;
  for (size_t slot = home(code);; slot = (slot + 1) & mask) {
    const Slot& held = slots_[slot];
    if (held.position == none) return none;
    if (held.code == code && sameKey(held.position)) return held.position;
  }
}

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
    byA_.add(codeOf(pair.aKey), position,
             [this, &pair](uint32_t earlier) { return pairs_[earlier].aKey == pair.aKey; });
    byB_.add(codeOf(pair.bKey), position,
             [this, &pair](uint32_t earlier) { return pairs_[earlier].bKey == pair.bKey; });
  }
}

std::string TranslationTable<std::string>::translate(const std::string& input, InterpretDirection direction) const {
  const std::string key = matchKey(input);
  const uint32_t code = codeOf(key);
  const std::string* partner = findPartner(
      pairs_, direction,
      [&] { return byA_.find(code, [&](uint32_t position) { return pairs_[position].aKey == key; }); },
      [&] { return byB_.find(code, [&](uint32_t position) { return pairs_[position].bKey == key; }); });
  return partner != nullptr ? *partner : input;
}

// Numbers and truth values: the joined text is not cleaned as a whole; each side is read as a value
// once, here, and a side without a value part reads as 0, 0.0 or false.
template <class Value>
void TranslationTable<Value>::build(std::string_view conversions1, std::string_view conversions2) {
  const std::string text = joinConversions(conversions1, conversions2);
  pairs_.clear();
  const std::vector<std::string_view> pieces = splitChoices(text);
  pairs_.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    const EntryParts parts = splitEntry(piece);
    Pair pair;
    pair.a = readSide<Value>(parts.name);
    if (parts.hasValue) pair.b = readSide<Value>(parts.value);
    pairs_.push_back(pair);
  }
  // The code is the whole value, so equal codes are equal keys.
  const auto sameValue = [](uint32_t) { return true; };
  byA_.reset(pairs_.size());
  byB_.reset(pairs_.size());
  for (uint32_t position = 0; position < pairs_.size(); ++position) {
    const Pair& pair = pairs_[position];
    if (hasCode(pair.a)) byA_.add(codeOf(pair.a), position, sameValue);
    if (hasCode(pair.b)) byB_.add(codeOf(pair.b), position, sameValue);
  }
}

template <class Value>
Value TranslationTable<Value>::translate(Value input, InterpretDirection direction) const {
  if (!hasCode(input)) return input;  // a NaN matches nothing
  const uint32_t code = codeOf(input);
  const auto sameValue = [](uint32_t) { return true; };
  const Value* partner = findPartner(
      pairs_, direction, [&] { return byA_.find(code, sameValue); }, [&] { return byB_.find(code, sameValue); });
  return partner != nullptr ? *partner : input;
}

template class TranslationTable<int32_t>;
template class TranslationTable<float>;
template class TranslationTable<bool>;

}  // namespace zol
