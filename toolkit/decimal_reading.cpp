// The decimal reading of numbers, and the truth reading that falls back on it. The reading is exact and
// carries its own correct rounding: the C++ runtime's from_chars would add about 42 KiB to every
// Windows module that reads decimals.
#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string_view>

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

// A non-negative integer of up to 264 32-bit limbs, least significant first: room for every
// comparison that nearestDouble makes (at most about 6000 bits).
class BigInteger {
public:
  explicit BigInteger(uint32_t value = 0) {
    limbs_[0] = value;
    size_ = value != 0 ? 1 : 0;
  }

  void multiplyAdd(uint32_t factor, uint32_t addend) {
    uint64_t carry = addend;
    for (size_t index = 0; index < size_; ++index) {
      const uint64_t product = uint64_t{limbs_[index]} * factor + carry;
      limbs_[index] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<uint32_t>(carry);
  }

  void multiplyByPowerOfFive(int64_t exponent) {
    constexpr uint32_t fiveToTheThirteenth = 1220703125;
    for (; exponent >= 13; exponent -= 13) multiplyAdd(fiveToTheThirteenth, 0);
    uint32_t rest = 1;
    for (; exponent > 0; --exponent) rest *= 5;
    multiplyAdd(rest, 0);
  }

  // this times factor, which may need 64 bits.
  BigInteger times(uint64_t factor) const {
    const std::array<uint32_t, 2> parts = {static_cast<uint32_t>(factor), static_cast<uint32_t>(factor >> 32)};
    BigInteger product;
    for (size_t index = 0; index < size_; ++index) {
      uint64_t carry = 0;
      for (size_t part = 0; part < parts.size(); ++part) {
        const uint64_t sum = uint64_t{product.limbs_[index + part]} + uint64_t{limbs_[index]} * parts[part] + carry;
        product.limbs_[index + part] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
      }
      product.limbs_[index + parts.size()] = static_cast<uint32_t>(carry);
    }
    product.size_ = size_ + parts.size();
    product.trim();
    return product;
  }

  void shiftLeft(int64_t bits) {
    if (size_ == 0 || bits <= 0) return;
    const auto limbShift = static_cast<size_t>(bits / 32);
    const auto bitShift = static_cast<unsigned>(bits % 32);
    limbs_[size_ + limbShift] = 0;
    for (size_t index = size_; index-- > 0;) {
      const uint64_t moved = uint64_t{limbs_[index]} << bitShift;
      limbs_[index + limbShift + 1] |= static_cast<uint32_t>(moved >> 32);
      limbs_[index + limbShift] = static_cast<uint32_t>(moved);
    }
    for (size_t index = 0; index < limbShift; ++index) limbs_[index] = 0;
    size_ += limbShift + 1;
    trim();
  }

  // Below 0, 0 or above 0 as a is less than, equal to or greater than b.
  static int compare(const BigInteger& a, const BigInteger& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (size_t index = a.size_; index-- > 0;) {
      if (a.limbs_[index] != b.limbs_[index]) return a.limbs_[index] < b.limbs_[index] ? -1 : 1;
    }
    return 0;
  }

private:
  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<uint32_t, 264> limbs_{};
  size_t size_ = 0;
};

constexpr uint64_t infinityPattern = 0x7FF0000000000000u;

// The exact value digits * 10^power, taken apart as left / right * 2^power with both sides integers:
// left holds the digits and the fives of a positive power, right the fives of a negative one.
struct ExactDecimal {
  BigInteger left;
  BigInteger right;
  int64_t power;
};

// Compares the exact value with the point halfway between the double of bit pattern b and the next
// one up, (2m + 1) * 2^(k - 1) for b = m * 2^k; above the largest double that is where rounding
// reaches infinity.
int compareWithMidpoint(const ExactDecimal& exact, uint64_t pattern) {
  const uint64_t biasedExponent = pattern >> 52;
  const uint64_t fraction = pattern & ((uint64_t{1} << 52) - 1);
  const uint64_t mantissa = biasedExponent == 0 ? fraction : fraction | (uint64_t{1} << 52);
  const int64_t binaryExponent = biasedExponent == 0 ? -1074 : static_cast<int64_t>(biasedExponent) - 1075;
  BigInteger value = exact.left;
  BigInteger midpoint = exact.right.times(2 * mantissa + 1);
  const int64_t twos = exact.power - (binaryExponent - 1);
  if (twos > 0) {
    value.shiftLeft(twos);
  } else {
    midpoint.shiftLeft(-twos);
  }
  return BigInteger::compare(value, midpoint);
}

// A double near digits * 10^power, within a few dozen units in the last place: a start for the
// exact search. Scaled in steps with the binary exponent kept apart, so that nothing overflows or
// underflows on the way.
uint64_t approximatePattern(std::string_view digits, int64_t power) {
  const size_t used = std::min<size_t>(digits.size(), 19);
  uint64_t leading = 0;
  for (size_t index = 0; index < used; ++index) leading = leading * 10 + static_cast<uint64_t>(digits[index] - '0');
  int64_t remaining = power + static_cast<int64_t>(digits.size() - used);
  int binaryExponent = 0;
  double scaled = std::frexp(static_cast<double>(leading), &binaryExponent);
  while (remaining != 0) {
    const int64_t step = std::clamp<int64_t>(remaining, -maxQuickPower, maxQuickPower);
    const double factor = exactPowersOfTen[static_cast<size_t>(step < 0 ? -step : step)];
    scaled = step < 0 ? scaled / factor : scaled * factor;
    int stepExponent = 0;
    scaled = std::frexp(scaled, &stepExponent);
    binaryExponent += stepExponent;
    remaining -= step;
  }
  if (binaryExponent > 1100) return infinityPattern;
  if (binaryExponent < -1100) return 0;
  return std::bit_cast<uint64_t>(std::ldexp(scaled, binaryExponent));
}

// The double nearest to 0.digits * 10^decimalExponent, ties to even: the approximation, moved one
// double at a time until the exact value lies between the midpoints on either side. Infinity when
// the value rounds beyond the largest double, zero below half the smallest.
double nearestDouble(std::string_view digits, int64_t decimalExponent) {
  const int64_t power = decimalExponent - static_cast<int64_t>(digits.size());
  ExactDecimal exact{BigInteger(0), BigInteger(1), power};
  for (const char digit : digits) exact.left.multiplyAdd(10, static_cast<uint32_t>(digit - '0'));
  if (power > 0) exact.left.multiplyByPowerOfFive(power);
  if (power < 0) exact.right.multiplyByPowerOfFive(-power);

  uint64_t pattern = approximatePattern(digits, power);
  for (;;) {
    if (pattern >= infinityPattern) {
      pattern = infinityPattern;
      if (compareWithMidpoint(exact, infinityPattern - 1) > 0) break;
      --pattern;
      continue;
    }
    const int above = compareWithMidpoint(exact, pattern);
    if (above > 0 || (above == 0 && pattern % 2 == 1)) {
      ++pattern;
      continue;
    }
    if (pattern > 0) {
      const int belowLower = compareWithMidpoint(exact, pattern - 1);
      if (belowLower < 0 || (belowLower == 0 && (pattern - 1) % 2 == 0)) {
        --pattern;
        continue;
      }
    }
    break;
  }
  return pattern == infinityPattern ? HUGE_VAL : std::bit_cast<double>(pattern);
}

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
  const double magnitude = nearestDouble(std::string_view(buffer.data(), digitCount), decimalExponent);
  return negative ? -magnitude : magnitude;
}

bool textToBool(std::string_view text) { return isTruthWord(text, readReal(text) != 0.0); }

}  // namespace zol
