// Code page 1252 (Western European), the narrow texts of the host on Western systems: one byte per
// character. Shared by the framework's stand-in for the system conversion and by the stand-in host's
// tools, so that both agree on every byte.
#pragma once

#include <optional>

namespace zol::windows1252 {

// The bytes 0x80 to 0x9F that stand for other characters; the five bytes that the code page leaves
// unassigned keep the control character of their own number, as the system's conversion does.
inline constexpr char32_t highBlock[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The character (Unicode code point) that byte stands for.
constexpr char32_t toCodePoint(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? highBlock[byte - 0x80] : static_cast<char32_t>(byte);
}

// The byte that stands for codePoint, or nothing when the code page lacks the character.
constexpr std::optional<char> fromCodePoint(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  for (unsigned byte = 0; byte < 32; ++byte) {
    if (highBlock[byte] == codePoint) return static_cast<char>(0x80 + byte);
  }
  return std::nullopt;
}

}  // namespace zol::windows1252
