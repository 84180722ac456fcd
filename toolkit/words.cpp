#include "words.h"

#include <array>
#include <string>

#include "text.h"

namespace zol {

namespace {

// There is deliberately no word for zero and none beyond twenty.
constexpr std::array<std::string_view, 20> numberWords = {
    "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",     "ten",
    "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};

constexpr std::array<std::string_view, 20> ordinalWords = {
    "first",     "second",    "third",       "fourth",     "fifth",      "sixth",      "seventh",
    "eighth",    "ninth",     "tenth",       "eleventh",   "twelfth",    "thirteenth", "fourteenth",
    "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth"};

constexpr std::array<std::string_view, 3> truthWords = {"true", "yes", "on"};

// 1 for the first word of words, and so on.
std::optional<int32_t> rankIn(const std::array<std::string_view, 20>& words, std::string_view key) {
  for (size_t index = 0; index < words.size(); ++index) {
    if (words[index] == key) return static_cast<int32_t>(index + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> numberWordValue(std::string_view key) { return rankIn(numberWords, key); }

std::optional<int32_t> ordinalRank(std::string_view key) { return rankIn(ordinalWords, key); }

bool isTruthWord(std::string_view text, bool fallback) {
  const std::string key = matchKey(text);
  for (const std::string_view word : truthWords) {
    if (key == word) return true;
  }
  return fallback;
}

}  // namespace zol
