// The user-typed pair table 'A=B,A=B' of the same-type translation converters: built from two
// text fields joined with a comma, and looked up in one of three directions, earliest pair first.
// The table is rebuilt from scratch whenever its texts change and is constant in between, so
// everything a look-up compares is prepared at build time, indexes included: a look-up costs the
// same for ten pairs as for ten thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// For one side of a table, the position of the earliest pair holding each distinct key, so that a
// look-up finds the pair a scan in table order would find first, without the scan. A key is known by
// a 32-bit code: the value itself for numbers and truth values, a hash for texts, whose whole keys
// the caller then compares. Open addressing with linear probing in more than twice as many slots as
// pairs: building is linear in the pairs, a look-up a few probes.
class EarliestPairIndex {
public:
  static constexpr uint32_t none = UINT32_MAX;

  // Empties the index and sizes it for pairCount pairs.
  void reset(size_t pairCount);
  // Records position for code, unless a pair with the same key is recorded already: positions are
  // added in table order, so that one came earlier. sameKey(recorded) tells whether the pair at the
  // recorded position has the key of the pair being added.
  template <class SameKey>
  void add(uint32_t code, uint32_t position, SameKey sameKey);
  // The position recorded for a key of this code for which sameKey(position) holds, or none.
  template <class SameKey>
  uint32_t find(uint32_t code, SameKey sameKey) const;

private:
  struct Slot {
    uint32_t code = 0;
    uint32_t position = none;  // none: the slot is free
  };

  // Fibonacci hashing: the top bits of the code times 2^32 divided by the golden ratio, so that
  // neighbouring numbers land far apart.
  size_t home(uint32_t code) const { return (code * 2654435769u) >> shift_; }

  std::vector<Slot> slots_;
  unsigned shift_ = 32;  // 32 minus the number of bits of a slot number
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
  EarliestPairIndex byA_;
  EarliestPairIndex byB_;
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
  EarliestPairIndex byA_;  // by aKey
  EarliestPairIndex byB_;  // by bKey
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
