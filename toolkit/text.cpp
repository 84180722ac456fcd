#include "text.h"

namespace zol {

namespace {

// BEL, BS, TAB, LF, VT, FF and CR: the bytes that copy and paste leave inside typed words.
constexpr bool isDeletedControl(char byte) { return byte >= 7 && byte <= 13; }

constexpr char lowerByte(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

// The control bytes removed and, with Lower, the letters lowered, in one pass and one allocation:
// these run on every GUI event, so the bytes go straight into the result's own storage.
template <bool Lower>
std::string cleanTextInto(std::string_view text) {
  std::string result(text.size(), '\0');
  char* const first = result.data();
  char* out = first;
  for (const char byte : text) {
    if (isDeletedControl(byte)) continue;
    // Leading blanks never make it in; trailing ones are cut below.
    if (byte == ' ' && out == first) continue;
    *out++ = Lower ? lowerByte(byte) : byte;
  }
  while (out != first && out[-1] == ' ') --out;
  result.resize(static_cast<size_t>(out - first));
  return result;
}

}  // namespace

std::string cleanText(std::string_view text) { return cleanTextInto<false>(text); }

std::string lowerText(std::string_view text) {
  std::string result(text);
  for (char& byte : result) byte = lowerByte(byte);
  return result;
}

std::string matchKey(std::string_view text) { return cleanTextInto<true>(text); }

std::vector<std::string_view> splitChoices(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    // Only a piece with no byte at all is dropped: a piece of blanks is an entry with an empty name.
    if (end > start) pieces.push_back(text.substr(start, end - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return pieces;
}

EntryParts splitEntry(std::string_view piece) {
  const size_t equals = piece.find('=');
  // An "=" in front is part of the name, so '=5' stays a word rather than an entry without a name.
  if (equals == std::string_view::npos || equals == 0) return {piece, false, {}};
  return {piece.substr(0, equals), true, piece.substr(equals + 1)};
}

}  // namespace zol
