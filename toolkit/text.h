// The text primitives every comparison rests on, and the cut of a comma list into entries.
// Plain functions over narrow byte strings; no locale is ever consulted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zol {

// Deletes the bytes 7 to 13 wherever they stand, then blanks (byte 32 only) at both ends.
std::string cleanText(std::string_view text);

// 'A' to 'Z' become 'a' to 'z'; every other byte stays.
std::string lowerText(std::string_view text);

// The form in which typed words are compared: lowerText(cleanText(text)).
std::string matchKey(std::string_view text);

// The pieces between commas. Empty pieces are dropped; a piece of blanks is kept. Views into text.
std::vector<std::string_view> splitChoices(std::string_view text);

// A piece cut at its first "=" when that stands at position 1 or later.
struct EntryParts {
  std::string_view name;
  bool hasValue = false;
  std::string_view value;  // empty when hasValue is false
};
EntryParts splitEntry(std::string_view piece);

}  // namespace zol
