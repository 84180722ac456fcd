// For a sequence of keys that is built once and looked up often (the pairs of a translation table,
// the entries of a choice list), the position of the earliest item holding each distinct key: a
// look-up finds the item that a scan in order would find first, without the scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zol {

// A key is known by a 32-bit code: the value itself for numbers, textCode for texts, whose whole keys
// the caller then compares. Open addressing with linear probing in more than twice as many slots as
// items: building is linear in the items, a look-up a few probes.
class EarliestIndex {
public:
  static constexpr uint32_t none = UINT32_MAX;

  // Empties the index and sizes it for count items.
  void reset(size_t count) {
    // Fewer than half the slots are ever taken, which keeps runs of taken slots short and leaves a
    // free one to end every probe.
    unsigned bits = 1;
    while ((size_t{1} << bits) < 2 * count + 1) ++bits;
    shift_ = 32 - bits;
    slots_.assign(size_t{1} << bits, Slot{});
  }

  // Records position for code, unless an item with the same key is recorded already: positions are
  // added in order, so that one came earlier. sameKey(recorded) tells whether the item at the
  // recorded position has the key of the item being added.
  template <class SameKey>
  void add(uint32_t code, uint32_t position, SameKey sameKey) {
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

  // The position recorded for a key of this code for which sameKey(position) holds, or none.
  template <class SameKey>
  uint32_t find(uint32_t code, SameKey sameKey) const {
    if (slots_.empty()) return none;
    const size_t mask = slots_.size() - 1;
    for (size_t slot = home(code);; slot = (slot + 1) & mask) {
      const Slot& held = slots_[slot];
      if (held.position == none) return none;
      if (held.code == code && sameKey(held.position)) return held.position;
    }
  }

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

// The code of a text key: FNV-1a over its bytes.
inline uint32_t textCode(std::string_view key) {
  uint32_t hash = 2166136261u;
  for (const char byte : key) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace zol
