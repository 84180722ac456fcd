// The integers read from and written as text.
#include "numbers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "digit_pairs.h"
#include "number_scanning.h"

namespace zol {

namespace {

// The value of byte as a digit of base, or -1.
constexpr int digitValue(char byte, int base) {
  int value = -1;
  if (byte >= '0' && byte <= '9') {
    value = byte - '0';
  } else if (byte >= 'a' && byte <= 'z') {
    value = byte - 'a' + 10;
  } else if (byte >= 'A' && byte <= 'Z') {
    value = byte - 'A' + 10;
  }
  return value >= 0 && value < base ? value : -1;
}

}  // namespace

int32_t readInteger(std::string_view text) {
  size_t index = skipWhiteSpace(text);
  bool negative = false;
  if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
    negative = text[index] == '-';
    ++index;
  }
  int base = 10;
  if (index < text.size() && text[index] == '0') {
    if (index + 1 < text.size() && (text[index + 1] == 'x' || text[index + 1] == 'X')) {
      // '0x' followed by no hexadecimal digit reads no digit here, which gives 0 just as the C
      // library's reading of the lone '0' does.
      base = 16;
      index += 2;
    } else {
      base = 8;
    }
  }
  // One past the largest magnitude, 2147483648, is where both directions saturate; counting stops
  // there so that any number of digits costs no more than a scan.
  constexpr uint64_t saturation = uint64_t{1} << 31;
  uint64_t magnitude = 0;
  for (; index < text.size(); ++index) {
    const int digit = digitValue(text[index], base);
    if (digit < 0) break;
    if (magnitude < saturation) {
      magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
      if (magnitude > saturation) magnitude = saturation;
    }
  }
  if (negative) return magnitude >= saturation ? INT32_MIN : -static_cast<int32_t>(magnitude);
  return magnitude >= saturation ? INT32_MAX : static_cast<int32_t>(magnitude);
}

std::string integerToText(int32_t n) {
  // Written from the end, two digits at a time; eleven bytes hold "-2147483648".
  std::array<char, 11> buffer;
  char* const end = buffer.data() + buffer.size();
  char* first = end;
  uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  while (magnitude >= 100) {
    first -= 2;
    std::copy_n(digitPairs.data() + 2 * (magnitude % 100), 2, first);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    first -= 2;
    std::copy_n(digitPairs.data() + 2 * magnitude, 2, first);
  } else {
    *--first = static_cast<char>('0' + magnitude);
  }
  if (n < 0) *--first = '-';
  return std::string(first, end);
}

}  // namespace zol
