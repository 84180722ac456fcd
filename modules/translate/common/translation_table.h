// The user-typed pair table 'A=B,A=B' of the same-type translation converters: built from two
// text fields joined with a comma, and looked up in one of three directions, earliest pair first.
// The table is rebuilt from scratch whenever its texts change and is constant in between, so
// everything a look-up compares is prepared at build time, indexes included: a look-up costs the
// same for ten pairs as for ten thousand. A new table is made whole beside the old one and only then
// replaces it, so that a build that stops half way (memory ran out) keeps the old.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "earliest_index.h"

namespace zol {

inline constexpr const char* interpretDirectionChoices = "A->B,A<-B,A<->B";

// The value of the "Interpret Direction" pin. Any value other than these three translates nothing.
enum class InterpretDirection : int32_t {
  AToB = 0,  // look up among the A sides, give the B side
  BToA = 1,  // look up among the B sides, give the A side
  Both = 2,  // pair by pair, A side before B side, give the other side
};

// A pair of numbers or truth values. A piece without a value part has b = 0, 0.0 or false.
template <class Value>
struct TranslationPair {
  Value a{};
  Value b{};
};

// A pair of texts: the sides as typed (returned with their case and blanks) and the keys they are
// compared by.
template <>
struct TranslationPair<std::string> {
  std::string a;
  std::string b;
  std::string aKey;  // matchKey(a)
  std::string bKey;  // matchKey(b)
};

// A table of numbers or truth values: Value is int32_t, float (equal as 32-bit floats, so a NaN
// matches nothing and -0 equals 0) or bool.
template <class Value>
class TranslationTable {
public:
  using Pair = TranslationPair<Value>;

  // Replaces the whole table by the pairs of conversions1 + "," + conversions2.
  void build(std::string_view conversions1, std::string_view conversions2);

  // The partner of the earliest matching pair in direction, or input itself when no pair matches,
  // the table is empty or direction is none of the three.
  Value translate(Value input, InterpretDirection direction) const;

  const std::vector<Pair>& pairs() const { return pairs_; }

private:
  std::vector<Pair> pairs_;
  EarliestIndex byA_;
  EarliestIndex byB_;
};

// A table of texts, compared by their matchKey.
template <>
class TranslationTable<std::string> {
public:
  using Pair = TranslationPair<std::string>;

  // Replaces the whole table by the pairs of conversions1 + "," + conversions2.
  void build(std::string_view conversions1, std::string_view conversions2);

  // The typed partner side of the earliest matching pair in direction, or input exactly as given
  // (not cleaned, case unchanged) when no pair matches, the table is empty or direction is none of
  // the three.
  std::string translate(const std::string& input, InterpretDirection direction) const;

  const std::vector<Pair>& pairs() const { return pairs_; }

private:
  std::vector<Pair> pairs_;
  EarliestIndex byA_;  // by aKey
  EarliestIndex byB_;  // by bKey
};

extern template class TranslationTable<int32_t>;
extern template class TranslationTable<float>;
extern template class TranslationTable<bool>;

// How one side of a number or truth-value pair is read: integers with automatic base and saturation,
// floats as decimals rounded to the nearest 32-bit float, truth values by truth word or non-zero number.
template <class Value>
Value readSide(std::string_view text);
template <>
int32_t readSide<int32_t>(std::string_view text);
template <>
float readSide<float>(std::string_view text);
template <>
bool readSide<bool>(std::string_view text);

}  // namespace zol
