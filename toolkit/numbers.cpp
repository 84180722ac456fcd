#include "numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zol {

namespace {

// The white space of the C locale. Never isspace: that would consult the process locale.
constexpr bool isWhiteSpace(char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

constexpr bool isDecimalDigit(char byte) { return byte >= '0' && byte <= '9'; }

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

size_t skipWhiteSpace(std::string_view text) {
  size_t index = 0;
  while (index < text.size() && isWhiteSpace(text[index])) ++index;
  return index;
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
  std::array<char, keptDigitCount + 16> buffer{};
  size_t digitCount = 0;
  bool droppedNonZero = false;
  int64_t decimalExponent = 0;
  bool anyDigit = false;
  const auto keepDigit = [&](char digit) {
    if (digitCount < keptDigitCount) {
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

std::string integerToText(int32_t n) {
  std::array<char, 12> buffer{};
  size_t start = buffer.size();
  // Through the unsigned magnitude so that -2147483648 needs no special case.
  uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  do {
    buffer[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) buffer[--start] = '-';
  return std::string(buffer.data() + start, buffer.size() - start);
}

namespace {

// A non-negative integer in base 10^9, least significant limb first, large enough for the exact
// value of any float scaled to an integer: below 2^24 * 5^149, about 2.4e111, so 13 limbs.
class DecimalInteger {
public:
  explicit DecimalInteger(uint32_t value) {
    limbs_[0] = value % limbBase;
    limbs_[1] = value / limbBase;
    size_ = limbs_[1] != 0 ? 2 : 1;
  }

  void multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (size_t index = 0; index < size_; ++index) {
      const uint64_t product = uint64_t{limbs_[index]} * factor + carry;
      limbs_[index] = static_cast<uint32_t>(product % limbBase);
      carry = product / limbBase;
    }
    while (carry != 0) {
      limbs_[size_++] = static_cast<uint32_t>(carry % limbBase);
      carry /= limbBase;
    }
  }

  // The decimal digits, most significant first, without leading zeros; returns their count.
  size_t writeDigits(char* out) const {
    size_t count = 0;
    std::array<char, 9> chunk{};
    uint32_t top = limbs_[size_ - 1];
    size_t topLength = 0;
    do {
      chunk[topLength++] = static_cast<char>('0' + top % 10);
      top /= 10;
    } while (top != 0);
    while (topLength > 0) out[count++] = chunk[--topLength];
    for (size_t index = size_ - 1; index-- > 0;) {
      uint32_t limb = limbs_[index];
      for (size_t position = 9; position-- > 0;) {
        out[count + position] = static_cast<char>('0' + limb % 10);
        limb /= 10;
      }
      count += 9;
    }
    return count;
  }

  static constexpr size_t maxDigits = 16 * 9;

private:
  static constexpr uint32_t limbBase = 1'000'000'000;
  std::array<uint32_t, 16> limbs_{};
  size_t size_ = 1;
};

constexpr size_t significantDigits = 10;

}  // namespace

std::string decimalDigitsToText(bool negative, std::string_view digits, int decimalPoint) {
  while (!digits.empty() && digits.front() == '0') {
    digits.remove_prefix(1);
    --decimalPoint;
  }
  if (digits.empty()) decimalPoint = 1;  // zero is written as 0.000000000 before trimming

  // Rounded to 10 significant digits, ties away from zero: the Windows C runtime that the modules'
  // texts have always come from rounds its decimal digits that way (1.0009765625 gives
  // 1.000976563, where glibc would give ...562).
  std::array<char, significantDigits> rounded{};
  for (size_t index = 0; index < significantDigits; ++index)
    rounded[index] = index < digits.size() ? digits[index] : '0';
  if (digits.size() > significantDigits && digits[significantDigits] >= '5') {
    size_t index = significantDigits;
    while (index > 0 && rounded[index - 1] == '9') rounded[--index] = '0';
    if (index == 0) {
      // 9999999999|5 became 10000000000: one digit more before the point, which can change the form.
      rounded[0] = '1';
      ++decimalPoint;
    } else {
      ++rounded[index - 1];
    }
  }

  std::string text;
  text.reserve(24);
  if (negative) text.push_back('-');
  const auto appendWithoutTrailingZeros = [&text](const char* first, const char* last) {
    while (last != first && last[-1] == '0') --last;
    text.append(first, last);
  };
  const int64_t exponent = int64_t{decimalPoint} - 1;
  if (exponent < -1 || exponent > static_cast<int64_t>(significantDigits) - 1) {
    text.push_back(rounded[0]);
    text.push_back('.');
    appendWithoutTrailingZeros(rounded.data() + 1, rounded.data() + significantDigits);
    text.push_back('e');
    text.push_back(exponent < 0 ? '-' : '+');
    // At least three exponent digits on every target, as the Windows C runtime writes them.
    std::array<char, 24> exponentDigits{};
    const char* exponentEnd = std::to_chars(exponentDigits.data(), exponentDigits.data() + exponentDigits.size(),
                                            exponent < 0 ? -exponent : exponent)
                                  .ptr;
    const auto exponentLength = static_cast<size_t>(exponentEnd - exponentDigits.data());
    if (exponentLength < 3) text.append(3 - exponentLength, '0');
    text.append(exponentDigits.data(), exponentLength);
  } else {
    const auto integerDigits = static_cast<size_t>(decimalPoint);  // 0 to 10 here
    if (integerDigits == 0) {
      text.push_back('0');
    } else {
      text.append(rounded.data(), integerDigits);
    }
    // With all 10 digits before the point there is no fraction and no point at all.
    if (integerDigits < significantDigits) {
      text.push_back('.');
      appendWithoutTrailingZeros(rounded.data() + integerDigits, rounded.data() + significantDigits);
    }
  }
  return text;
}

std::string floatToText(float f) {
  // Not reached by the converters, whose floats come from arithmetic on finite values; still a
  // readable text rather than digits of a bit pattern.
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f < 0 ? "-inf" : "inf";

  // The exact value: a float is mantissa * 2^exponent, and for a negative exponent that equals
  // mantissa * 5^-exponent * 10^exponent, an integer times a power of ten. Writing its digits
  // ourselves keeps the text the same on every C runtime.
  const auto bits = std::bit_cast<uint32_t>(f);
  const bool negative = (bits >> 31) != 0;  // also for -0.0, which the C runtime writes as '-0.'
  const uint32_t biasedExponent = (bits >> 23) & 0xFFu;
  const uint32_t fraction = bits & 0x7FFFFFu;
  const uint32_t mantissa = biasedExponent == 0 ? fraction : (fraction | 0x800000u);
  int binaryExponent = biasedExponent == 0 ? -149 : static_cast<int>(biasedExponent) - 150;
  if (mantissa == 0) return decimalDigitsToText(negative, {}, 1);

  DecimalInteger scaled(mantissa);
  int powerOfTen = 0;
  if (binaryExponent >= 0) {
    for (; binaryExponent > 0; binaryExponent -= std::min(binaryExponent, 29)) {
      scaled.multiply(uint32_t{1} << std::min(binaryExponent, 29));
    }
  } else {
    powerOfTen = binaryExponent;
    for (int fives = -binaryExponent; fives > 0; fives -= std::min(fives, 13)) {
      uint32_t factor = 1;
      for (int index = std::min(fives, 13); index > 0; --index) factor *= 5;
      scaled.multiply(factor);
    }
  }
  std::array<char, DecimalInteger::maxDigits> digits{};
  const size_t digitCount = scaled.writeDigits(digits.data());
  return decimalDigitsToText(negative, std::string_view(digits.data(), digitCount),
                             static_cast<int>(digitCount) + powerOfTen);
}

}  // namespace zol
