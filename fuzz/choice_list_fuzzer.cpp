// Both list readings of an arbitrary text, then every look-up with an arbitrary word and number,
// each checked against a plain reference over the entries.
#include <cstdint>
#include <cstring>
#include <string>

#include "choice_list.h"
#include "fuzz_check.h"
#include "numbers.h"
#include "text.h"

namespace {

using zol::fuzz::check;

int32_t atWidth(int32_t n, zol::ValueWidth width) {
  return width == zol::ValueWidth::Bits16 ? static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF)) : n;
}

void checkTextPrimitives(std::string_view text) {
  const std::string cleaned = zol::cleanText(text);
  for (const char byte : cleaned) check(byte < 7 || byte > 13, "cleanText left a control byte");
  check(cleaned.empty() || (cleaned.front() != ' ' && cleaned.back() != ' '), "cleanText left an outer blank");
  check(zol::matchKey(text) == zol::lowerText(cleaned), "matchKey is not lowerText(cleanText)");
  check(cleaned.size() <= text.size(), "cleanText grew the text");
}

void checkLookups(const zol::ChoiceList& list, std::string_view word, int32_t n) {
  const std::string key = zol::matchKey(word);
  int32_t firstKey = -1;
  int32_t firstValueKey = -1;
  int32_t firstNumber = -1;
  for (int32_t position = 0; position < list.count(); ++position) {
    const zol::ChoiceEntry& entry = list[position];
    check(entry.key == zol::lowerText(entry.name), "key is not lowerText(name)");
    if (firstKey < 0 && entry.key == key) firstKey = position;
    if (firstValueKey < 0 && entry.valueKey == key) firstValueKey = position;
    if (firstNumber < 0 && entry.valueNumber == atWidth(n, list.width())) firstNumber = position;
  }
  check(list.findKey(word) == firstKey, "findKey");
  check(list.findMatchKey(key) == firstKey, "findMatchKey");
  check(list.findValueKey(word) == firstValueKey, "findValueKey");
  check(list.findNumber(n) == firstNumber, "findNumber");

  const std::string joined = list.joinNames();
  size_t joinedLength = list.empty() ? 0 : static_cast<size_t>(list.count() - 1);
  for (const zol::ChoiceEntry& entry : list.entries()) joinedLength += entry.name.size();
  check(joined.size() == joinedLength, "joinNames length");

  if (list.empty()) {
    check(list.nearestChoiceValue(n) == -1 && list.clampPosition(n) == -1, "look-ups on an empty list");
    return;
  }
  const int32_t nearest = list.nearestChoiceValue(n);
  check(nearest >= 0 && nearest < list.count(), "nearestChoiceValue out of range");
  const int64_t wanted = atWidth(n, list.width());
  const auto distance = [wanted](const zol::ChoiceEntry& entry) {
    const int64_t difference = wanted - int64_t{entry.valueNumber};
    return difference < 0 ? -difference : difference;
  };
  for (int32_t position = 0; position < list.count(); ++position) {
    const int64_t candidate = distance(list[position]);
    check(candidate > distance(list[nearest]) || (candidate == distance(list[nearest]) && position >= nearest),
          "nearestChoiceValue is not the earliest nearest");
  }
  const int32_t clamped = list.clampPosition(n);
  const int32_t reduced = atWidth(n, zol::ValueWidth::Bits16);
  check(clamped == (reduced < 0 ? 0 : reduced >= list.count() ? list.count() - 1 : reduced), "clampPosition");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  // One byte of options, four of a number, then the list text and a look-up word after a zero byte.
  const uint8_t options = data[0];
  uint32_t rawNumber = 0;
  std::memcpy(&rawNumber, data + 1, 4);
  const std::string_view rest = zol::fuzz::textOf(data + 5, size - 5);
  const size_t separator = rest.find('\0');
  const std::string_view listText = rest.substr(0, separator);
  const std::string_view word = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
  const auto width = (options & 8) != 0 ? zol::ValueWidth::Bits16 : zol::ValueWidth::Bits32;

  checkTextPrimitives(listText);
  checkTextPrimitives(word);

  const zol::ChoiceList textList =
      zol::parseTextChoices(listText, {.lowerWhole = (options & 16) != 0, .cleanValues = (options & 32) != 0});
  check(static_cast<size_t>(textList.count()) == zol::splitChoices(listText).size(), "text list entry count");
  for (const zol::ChoiceEntry& entry : textList.entries()) {
    check(entry.valueKey == zol::lowerText(entry.valueText), "valueKey is not lowerText(valueText)");
  }
  checkLookups(textList, word, static_cast<int32_t>(rawNumber));

  const zol::ChoiceList numberedList = zol::parseNumberedChoices(listText, {.cleanWhole = (options & 1) != 0,
                                                                            .lowerWhole = (options & 2) != 0,
                                                                            .cleanNames = (options & 4) != 0,
                                                                            .width = width});
  check(numberedList.width() == width, "numbered list width");
  for (const zol::ChoiceEntry& entry : numberedList.entries()) {
    check(entry.valueNumber == atWidth(entry.valueNumber, width), "value wider than the list");
  }
  checkLookups(numberedList, word, static_cast<int32_t>(rawNumber));
  checkLookups(numberedList, word, zol::readInteger(word));
  return 0;
}
