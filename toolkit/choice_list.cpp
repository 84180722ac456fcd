#include "choice_list.h"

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

int32_t ChoiceList::findMatchKey(std::string_view key) const {
  for (size_t position = 0; position < entries_.size(); ++position) {
    if (entries_[position].key == key) return static_cast<int32_t>(position);
  }
  return -1;
}

int32_t ChoiceList::findValueMatchKey(std::string_view key) const {
  for (size_t position = 0; position < entries_.size(); ++position) {
    if (entries_[position].valueKey == key) return static_cast<int32_t>(position);
  }
  return -1;
}

int32_t ChoiceList::findNumber(int32_t n) const {
  const int32_t wanted = atWidth(n, width_);
  for (size_t position = 0; position < entries_.size(); ++position) {
    if (entries_[position].valueNumber == wanted) return static_cast<int32_t>(position);
  }
  return -1;
}

int32_t ChoiceList::nearestChoiceValue(int32_t n) const {
  if (entries_.empty()) return -1;
  // In 64 bits: 2147483647 and -2147483648 are 4294967295 apart, which no 32-bit type holds.
  const int64_t wanted = atWidth(n, width_);
  const auto distance = [wanted](const ChoiceEntry& entry) {
    const int64_t value = entry.valueNumber;
    return wanted > value ? wanted - value : value - wanted;
  };
  size_t nearest = 0;
  int64_t nearestDistance = distance(entries_[0]);
  for (size_t position = 1; position < entries_.size(); ++position) {
    const int64_t candidate = distance(entries_[position]);
    // Strictly smaller only: the earlier entry keeps a tie.
    if (candidate < nearestDistance) {
      nearest = position;
      nearestDistance = candidate;
    }
  }
  return static_cast<int32_t>(nearest);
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
