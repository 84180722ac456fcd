// The fixed vocabularies users may type: number words, ordinal words and truth words.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zol {

// "one" to "twenty": 1 to 20. key is compared byte for byte (callers pass a matchKey).
std::optional<int32_t> numberWordValue(std::string_view key);

// "first" to "twentieth": 1 to 20. key is compared byte for byte (callers pass a matchKey).
std::optional<int32_t> ordinalRank(std::string_view key);

// True when matchKey(text) is "true", "yes" or "on"; otherwise fallback.
bool isTruthWord(std::string_view text, bool fallback);

// isTruthWord(text, readReal(text) != 0).
bool textToBool(std::string_view text);

}  // namespace zol
