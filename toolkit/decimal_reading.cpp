// The decimal reading of numbers, and the truth reading that falls back on it, in a file of their own:
// they bring the C++ runtime's from_chars, which is large, into a Windows module only when the module
// reads decimals.
#include <algorithm>
#include <array>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "number_scanning.h"
#include "numbers.h"
#include "words.h"

namespace zol {
namespace {

// Significands of up to 15 digits are below 2^53, and powers of ten up to 10^22 are exact doubles.
constexpr size_t maxQuickDigits = 15;
constexpr int64_t maxQuickPower = 22;
constexpr std::array<double, 23> exactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double readReal(std::string_view text) {
  size_t index = skipWhiteSpace(text);
  bool negative = false;
  if (index < text.size() && (text[index] == '+' || text[index] == '-')) {
    negative = text[index] == '-';
    ++index;
  }

  // The value is collected as 0.d1d2d3... times ten to the power decimalExponent, with leading zeros
  // dropped. A double's rounding is decided within its first 768 significant digits; later digits
  // only matter by being zero or not, so they are folded into one sticky digit and a text of any
  // length costs one scan and no allocation.
  constexpr size_t keptDigitCount = 800;
  std::array<char, keptDigitCount + 16> buffer;  // only the part written below is read
  size_t digitCount = 0;
  bool droppedNonZero = false;
  int64_t decimalExponent = 0;
  bool anyDigit = false;
  // The digits as an integer too, while they are few enough for the quick path below.
  uint64_t significand = 0;
  const auto keepDigit = [&](char digit) {
    if (digitCount < keptDigitCount) {
      if (digitCount < maxQuickDigits) significand = significand * 10 + static_cast<uint64_t>(digit - '0');
      buffer[digitCount++] = digit;
    } else if (digit != '0') {
      droppedNonZero = true;
    }
  };
  for (; index < text.size() && isDecimalDigit(text[index]); ++index) {
    anyDigit = true;
    if (digitCount == 0 && text[index] == '0') continue;
    keepDigit(text[index]);
    ++decimalExponent;
  }
  if (index < text.size() && text[index] == '.') {
    ++index;
    for (; index < text.size() && isDecimalDigit(text[index]); ++index) {
      anyDigit = true;
      if (digitCount == 0 && text[index] == '0') {
        --decimalExponent;
        continue;
      }
      keepDigit(text[index]);
    }
  }
  if (!anyDigit) return 0.0;  // no number at all, so no sign either

  // The exponent counts only when at least one digit follows its letter and optional sign; 'd' and
  // 'D' are the exponent letters of FORTRAN-style numbers.
  if (index < text.size() && (text[index] == 'e' || text[index] == 'E' || text[index] == 'd' || text[index] == 'D')) {
    size_t exponentIndex = index + 1;
    bool exponentNegative = false;
    if (exponentIndex < text.size() && (text[exponentIndex] == '+' || text[exponentIndex] == '-')) {
      exponentNegative = text[exponentIndex] == '-';
      ++exponentIndex;
    }
    if (exponentIndex < text.size() && isDecimalDigit(text[exponentIndex])) {
      // Far beyond any double, yet far from overflowing when added to decimalExponent.
      constexpr int64_t exponentLimit = 1'000'000'000;
      int64_t exponent = 0;
      for (; exponentIndex < text.size() && isDecimalDigit(text[exponentIndex]); ++exponentIndex) {
        exponent = std::min(exponent * 10 + (text[exponentIndex] - '0'), exponentLimit);
      }
      decimalExponent += exponentNegative ? -exponent : exponent;
    }
  }

  const double zero = negative ? -0.0 : 0.0;
  const double infinity = negative ? -HUGE_VAL : HUGE_VAL;
  if (digitCount == 0) return zero;
  // 0.1e310 is already beyond the largest double and 0.9e-324 below half the smallest one.
  if (decimalExponent > 310) return infinity;
  if (decimalExponent < -324) return zero;

  // Most typed numbers are short: a significand below 2^53 and a power of ten up to 10^22 are both
  // exact doubles, so one multiplication or division, rounded once, is the correctly rounded value.
  // Only while the process rounds to nearest: a host may have set another rounding mode.
  const int64_t quickPower = decimalExponent - static_cast<int64_t>(digitCount);
  if (digitCount <= maxQuickDigits && quickPower >= -maxQuickPower && quickPower <= maxQuickPower &&
      std::fegetround() == FE_TONEAREST) {
    const auto exact = static_cast<double>(significand);
    const double power = exactPowersOfTen[static_cast<size_t>(quickPower < 0 ? -quickPower : quickPower)];
    const double magnitude = quickPower < 0 ? exact / power : exact * power;
    return negative ? -magnitude : magnitude;
  }

  if (droppedNonZero) buffer[digitCount++] = '1';
  const int64_t shift = decimalExponent - static_cast<int64_t>(digitCount);
  char* end = buffer.data() + digitCount;
  *end++ = 'e';
  end = std::to_chars(end, buffer.data() + buffer.size(), shift).ptr;

  // from_chars is correctly rounded and never consults the locale, unlike strtod.
  double magnitude = 0.0;
  const std::from_chars_result result = std::from_chars(buffer.data(), end, magnitude);
  if (result.ec == std::errc::result_out_of_range) return decimalExponent > 0 ? infinity : zero;
  return negative ? -magnitude : magnitude;
}

bool textToBool(std::string_view text) { return isTruthWord(text, readReal(text) != 0.0); }

}  // namespace zol
