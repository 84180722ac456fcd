// The character classes and white-space skipping that the number readings share, in the C locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace zol {

// The white space of the C locale. Never isspace: that would consult the process locale.
inline constexpr bool isWhiteSpace(char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

inline constexpr bool isDecimalDigit(char byte) { return byte >= '0' && byte <= '9'; }

inline size_t skipWhiteSpace(std::string_view text) {
  size_t index = 0;
  while (index < text.size() && isWhiteSpace(text[index])) ++index;
  return index;
}

}  // namespace zol
