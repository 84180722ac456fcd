#include "choice_list.h"

#include <algorithm>

#include "numbers.h"
#include "text.h"

namespace zol {

namespace {

// The low 16 bits read as a signed 16-bit number, as a 16-bit list holds its values.
constexpr int32_t lowSixteenBits(int32_t n) { return static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF)); }

constexpr int32_t atWidth(int32_t n, ValueWidth width) { return width == ValueWidth::Bits16 ? lowSixteenBits(n) : n; }

}  // namespace

ChoiceList ChoiceList::placeholder(std::string_view name, ValueWidth width) {
  ChoiceList list(width);
  ChoiceEntry entry;
  entry.name = std::string(name);
  entry.key = std::string(name);
  // Built from a count and a character: GCC 12 at -O3 warns falsely (-Wrestrict) on assigning "0".
  entry.valueText = std::string(1, '0');
  entry.valueKey = entry.valueText;
  entry.valueNumber = 0;
  list.append(std::move(entry));
  return list;
}

int32_t ChoiceList::findKey(std::string_view text) const { return findMatchKey(matchKey(text)); }

int32_t ChoiceList::findValueKey(std::string_view text) const { return findValueMatchKey(matchKey(text)); }

const EarliestIndex& ChoiceList::keyIndex() const {
  if (!indexes_.byKeyBuilt) {
    indexes_.byKey.reset(entries_.size());
    for (uint32_t position = 0; position < entries_.size(); ++position) {
      const std::string& key = entries_[position].key;
      indexes_.byKey.add(textCode(key), position,
                         [this, &key](uint32_t earlier) { return entries_[earlier].key == key; });
    }
    indexes_.byKeyBuilt = true;
  }
  return indexes_.byKey;
}

const EarliestIndex& ChoiceList::valueKeyIndex() const {
  if (!indexes_.byValueKeyBuilt) {
    indexes_.byValueKey.reset(entries_.size());
    for (uint32_t position = 0; position < entries_.size(); ++position) {
      const std::string& key = entries_[position].valueKey;
      indexes_.byValueKey.add(textCode(key), position,
                              [this, &key](uint32_t earlier) { return entries_[earlier].valueKey == key; });
    }
    indexes_.byValueKeyBuilt = true;
  }
  return indexes_.byValueKey;
}

const std::vector<ChoiceList::ValuePosition>& ChoiceList::valuesInOrder() const {
  if (!indexes_.valuesBuilt) {
    std::vector<ValuePosition>& values = indexes_.values;
    values.clear();
    values.reserve(entries_.size());
    for (size_t position = 0; position < entries_.size(); ++position) {
      values.push_back({entries_[position].valueNumber, static_cast<int32_t>(position)});
    }
    // By value, equal values by position; then only the earliest of each value stays.
    std::sort(values.begin(), values.end(), [](const ValuePosition& a, const ValuePosition& b) {
      return a.value != b.value ? a.value < b.value : a.position < b.position;
    });
    values.erase(std::unique(values.begin(), values.end(),
                             [](const ValuePosition& a, const ValuePosition& b) { return a.value == b.value; }),
                 values.end());
    indexes_.valuesBuilt = true;
  }
  return indexes_.values;
}

namespace {

int32_t positionOrMinusOne(uint32_t position) {
  return position == EarliestIndex::none ? -1 : static_cast<int32_t>(position);
}

}  // namespace

int32_t ChoiceList::findMatchKey(std::string_view key) const {
  return positionOrMinusOne(
      keyIndex().find(textCode(key), [this, key](uint32_t position) { return entries_[position].key == key; }));
}

int32_t ChoiceList::findValueMatchKey(std::string_view key) const {
  return positionOrMinusOne(valueKeyIndex().find(
      textCode(key), [this, key](uint32_t position) { return entries_[position].valueKey == key; }));
}

int32_t ChoiceList::findNumber(int32_t n) const {
  const int32_t wanted = atWidth(n, width_);
  const std::vector<ValuePosition>& values = valuesInOrder();
  const auto found = std::lower_bound(values.begin(), values.end(), wanted,
                                      [](const ValuePosition& entry, int32_t value) { return entry.value < value; });
  return found != values.end() && found->value == wanted ? found->position : -1;
}

int32_t ChoiceList::nearestChoiceValue(int32_t n) const {
  if (entries_.empty()) return -1;
  // The nearest value is the smallest at or above n or the largest below it. In 64 bits:
  // 2147483647 and -2147483648 are 4294967295 apart, which no 32-bit type holds.
  const int64_t wanted = atWidth(n, width_);
  const std::vector<ValuePosition>& values = valuesInOrder();
  const auto above = std::lower_bound(values.begin(), values.end(), wanted,
                                      [](const ValuePosition& entry, int64_t value) { return entry.value < value; });
  if (above == values.begin()) return above->position;
  const auto below = above - 1;
  if (above == values.end()) return below->position;
  const int64_t distanceAbove = above->value - wanted;
  const int64_t distanceBelow = wanted - below->value;
  // On equal distances the earlier entry wins.
  if (distanceAbove != distanceBelow) return distanceAbove < distanceBelow ? above->position : below->position;
  return std::min(above->position, below->position);
}

int32_t ChoiceList::clampPosition(int32_t p) const {
  if (entries_.empty()) return -1;
  const int32_t position = lowSixteenBits(p);
  if (position < 0) return 0;
  return position >= count() ? count() - 1 : position;
}

std::string ChoiceList::joinNames() const {
  size_t length = 0;
  for (const ChoiceEntry& entry : entries_) length += entry.name.size() + 1;
  std::string joined;
  joined.reserve(length);
  for (size_t position = 0; position < entries_.size(); ++position) {
    if (position > 0) joined.push_back(',');
    joined.append(entries_[position].name);
  }
  return joined;
}

ChoiceList parseTextChoices(std::string_view text, TextChoicesOptions options) {
  std::string lowered;
  if (options.lowerWhole) {
    lowered = lowerText(text);
    text = lowered;
  }
  ChoiceList list(ValueWidth::Bits32);
  for (const std::string_view piece : splitChoices(text)) {
    const EntryParts parts = splitEntry(piece);
    ChoiceEntry entry;
    entry.name = cleanText(parts.name);
    entry.key = lowerText(entry.name);
    // Without "=" the entry is its own value, taken as typed: 'Foo' is 'Foo=Foo'.
    const std::string_view value = parts.hasValue ? parts.value : piece;
    entry.valueText = options.cleanValues ? cleanText(value) : std::string(value);
    entry.valueKey = lowerText(entry.valueText);
    list.append(std::move(entry));
  }
  return list;
}

ChoiceList parseNumberedChoices(std::string_view text, NumberedChoicesOptions options) {
  std::string prepared;
  if (options.cleanWhole) {
    prepared = options.lowerWhole ? matchKey(text) : cleanText(text);
    text = prepared;
  } else if (options.lowerWhole) {
    prepared = lowerText(text);
    text = prepared;
  }
  const ValueWidth width = options.width;
  ChoiceList list(width);
  // Unsigned so that the step past 2147483647 wraps to -2147483648 without undefined behaviour.
  uint32_t running = 0;
  for (const std::string_view piece : splitChoices(text)) {
    const EntryParts parts = splitEntry(piece);
    if (parts.hasValue) running = static_cast<uint32_t>(readInteger(parts.value));
    ChoiceEntry entry;
    entry.name = options.cleanNames ? cleanText(parts.name) : std::string(parts.name);
    entry.key = lowerText(entry.name);
    entry.valueNumber = atWidth(static_cast<int32_t>(running), width);
    list.append(std::move(entry));
    ++running;
  }
  return list;
}

}  // namespace zol
