// User-typed lists: 'word=value,word=value'. A list is always rebuilt from its text, never edited.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zol {

enum class ValueWidth { Bits16, Bits32 };

struct ChoiceEntry {
  std::string name;         // as shown to the user
  std::string key;          // lowerText(name); every name look-up compares against it
  std::string valueText;    // text-valued lists only
  std::string valueKey;     // text-valued lists only: lowerText(valueText)
  int32_t valueNumber = 0;  // numbered lists only, already reduced to the list's width
};

class ChoiceList {
public:
  ChoiceList() = default;
  explicit ChoiceList(ValueWidth width) : width_(width) {}

  // The single-entry list that stands in for a list without entries: name and key as given (not
  // lower-cased), value text "0", value number 0.
  static ChoiceList placeholder(std::string_view name, ValueWidth width = ValueWidth::Bits32);

  ValueWidth width() const { return width_; }
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  const ChoiceEntry& operator[](int32_t position) const { return entries_[static_cast<size_t>(position)]; }
  const std::vector<ChoiceEntry>& entries() const { return entries_; }
  void append(ChoiceEntry entry) { entries_.push_back(std::move(entry)); }

  // Earliest position whose key equals matchKey(text), or -1.
  int32_t findKey(std::string_view text) const;
  // Earliest position whose valueKey equals matchKey(text), or -1.
  int32_t findValueKey(std::string_view text) const;
  // As findKey and findValueKey for a key already in its final form: compared byte for byte as given,
  // neither cleaned nor lower-cased again.
  int32_t findMatchKey(std::string_view key) const;
  int32_t findValueMatchKey(std::string_view key) const;
  // Earliest position whose valueNumber equals n at the list's width, or -1.
  int32_t findNumber(int32_t n) const;
  // Position of the value nearest to n (earlier entry on ties); -1 for an empty list.
  int32_t nearestChoiceValue(int32_t n) const;
  // p reduced to 16 bits, then bounded to 0 .. count - 1; -1 for an empty list.
  int32_t clampPosition(int32_t p) const;
  // The names joined with ",".
  std::string joinNames() const;

private:
  ValueWidth width_ = ValueWidth::Bits32;
  std::vector<ChoiceEntry> entries_;
};

// How a text-valued list is read; every option is off unless named.
struct TextChoicesOptions {
  bool lowerWhole = false;   // the whole text lower-cased before it is split
  bool cleanValues = false;  // each value text cleaned
};

// Text-valued list: an entry without "=" is its own value.
ChoiceList parseTextChoices(std::string_view text, TextChoicesOptions options);

// How a numbered list is read; every option is off unless named, 32-bit values unless told.
struct NumberedChoicesOptions {
  bool cleanWhole = false;  // the whole text cleaned before it is split (with lowerWhole: as a match key)
  bool lowerWhole = false;  // the whole text lower-cased before it is split
  bool cleanNames = false;  // each name cleaned
  ValueWidth width = ValueWidth::Bits32;
};

// Numbered list: a value after "=" restarts the running number, which grows by one per entry.
ChoiceList parseNumberedChoices(std::string_view text, NumberedChoicesOptions options);

}  // namespace zol
