// Float texts: the ten significant digits of a float, worked out exactly and the same on every C
// runtime, the text made of them, and the value that text reads back as. Apart from the integer
// texts, so that only the modules that write floats as text carry this.
#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "digit_pairs.h"
#include "numbers.h"

namespace zol {

namespace {

// Every power of ten that a 64-bit unsigned integer holds.
constexpr std::array<uint64_t, 20> powersOfTen = {1u,
                                                  10u,
                                                  100u,
                                                  1'000u,
                                                  10'000u,
                                                  100'000u,
                                                  1'000'000u,
                                                  10'000'000u,
                                                  100'000'000u,
                                                  1'000'000'000u,
                                                  10'000'000'000u,
                                                  100'000'000'000u,
                                                  1'000'000'000'000u,
                                                  10'000'000'000'000u,
                                                  100'000'000'000'000u,
                                                  1'000'000'000'000'000u,
                                                  10'000'000'000'000'000u,
                                                  100'000'000'000'000'000u,
                                                  1'000'000'000'000'000'000u,
                                                  10'000'000'000'000'000'000u};

// The leading decimal digits of a value, as one integer, and where the decimal point stands.
struct LeadingDigits {
  uint64_t value;      // the first valueDigits digits of the whole value
  size_t valueDigits;  // at least 11 when the value has that many, at most 20
  size_t allDigits;    // the digits of the whole value
};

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

  // Never the long tail of a small float's exact value: a text shows eleven digits at most.
  LeadingDigits leadingDigits() const {
    const uint32_t top = limbs_[size_ - 1];
    size_t digits = 1;
    while (digits < 9 && top >= powersOfTen[digits]) ++digits;
    // With fewer than 11 digits another limb still fits: below 10^10 * 10^9 + 10^9, under 2^64.
    uint64_t value = top;
    size_t below = size_ - 1;
    while (below > 0 && digits < 11) {
      value = value * limbBase + limbs_[--below];
      digits += 9;
    }
    return {value, digits, digits + 9 * below};
  }

private:
  static constexpr uint32_t limbBase = 1'000'000'000;
  std::array<uint32_t, 16> limbs_{};
  size_t size_ = 1;
};

constexpr size_t significantDigits = 10;
using RoundedDigits = std::array<char, significantDigits>;

// The powers of five up to the largest that fits in 32 bits: the factors that scale a float with a
// negative binary exponent to an integer.
constexpr std::array<uint32_t, 14> powersOfFive = {1,     5,      25,      125,     625,      3125,      15625,
                                                   78125, 390625, 1953125, 9765625, 48828125, 244140625, 1220703125};
constexpr int largestPowerOfFive = 13;

// The text of 0.d1d2...d10 times ten to the power decimalPoint, d1 not zero unless all are.
std::string roundedDigitsToText(bool negative, const RoundedDigits& rounded, int decimalPoint) {
  // Built in place: the longest text, "-1.234567891e-1234567890", fits, and what is returned is
  // mostly short enough to need no heap allocation.
  std::array<char, 32> text;
  size_t length = 0;
  const auto append = [&text, &length](const char* first, const char* last) {
    const auto count = static_cast<size_t>(last - first);
    std::copy_n(first, count, text.data() + length);
    length += count;
  };
  const auto appendWithoutTrailingZeros = [&append](const char* first, const char* last) {
    while (last != first && last[-1] == '0') --last;
    append(first, last);
  };
  if (negative) text[length++] = '-';
  const int64_t exponent = int64_t{decimalPoint} - 1;
  if (exponent < -1 || exponent > static_cast<int64_t>(significantDigits) - 1) {
    text[length++] = rounded[0];
    text[length++] = '.';
    appendWithoutTrailingZeros(rounded.data() + 1, rounded.data() + significantDigits);
    text[length++] = 'e';
    text[length++] = exponent < 0 ? '-' : '+';
    // At least three exponent digits on every target, as the Windows C runtime writes them.
    std::array<char, 24> exponentDigits;
    char* exponentEnd = std::to_chars(exponentDigits.data(), exponentDigits.data() + exponentDigits.size(),
                                      exponent < 0 ? -exponent : exponent)
                            .ptr;
    const auto exponentLength = static_cast<size_t>(exponentEnd - exponentDigits.data());
    for (size_t padding = exponentLength; padding < 3; ++padding) text[length++] = '0';
    append(exponentDigits.data(), exponentEnd);
  } else {
    const auto integerDigits = static_cast<size_t>(decimalPoint);  // 0 to 10 here
    if (integerDigits == 0) {
      text[length++] = '0';
    } else {
      append(rounded.data(), rounded.data() + integerDigits);
    }
    // With all 10 digits before the point there is no fraction and no point at all.
    if (integerDigits < significantDigits) {
      text[length++] = '.';
      appendWithoutTrailingZeros(rounded.data() + integerDigits, rounded.data() + significantDigits);
    }
  }
  return std::string(text.data(), length);
}

}  // namespace

// Rounded to 10 significant digits, ties away from zero: the Windows C runtime that the modules'
// texts have always come from rounds its decimal digits that way (1.0009765625 gives 1.000976563,
// where glibc would give ...562).
std::string decimalDigitsToText(bool negative, std::string_view digits, int decimalPoint) {
  while (!digits.empty() && digits.front() == '0') {
    digits.remove_prefix(1);
    --decimalPoint;
  }
  if (digits.empty()) decimalPoint = 1;  // zero is written as 0.000000000 before trimming

  RoundedDigits rounded;
  const size_t given = std::min(digits.size(), significantDigits);
  std::copy_n(digits.data(), given, rounded.data());
  std::fill(rounded.begin() + static_cast<std::ptrdiff_t>(given), rounded.end(), '0');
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
  return roundedDigitsToText(negative, rounded, decimalPoint);
}

namespace {

// The powers of five that fit in 64 bits.
constexpr std::array<uint64_t, 28> powersOfFive64 = [] {
  std::array<uint64_t, 28> powers{};
  uint64_t power = 1;
  for (uint64_t& entry : powers) {
    entry = power;
    power *= 5;
  }
  return powers;
}();

// The first eleven digits of mantissa * 2^binaryExponent as an integer (from 10^10 to below
// 10^11), and the power of ten of the first digit, in 64-bit integer arithmetic: exact, like the
// expansion below, but for the values from about 10^-17 to 1.8 * 10^19 only. False for the others.
bool leadingElevenDigits(uint32_t mantissa, int binaryExponent, uint64_t& eleven, int& firstDigitPower) {
  // 2^highestBit <= value < 2^(highestBit + 1), so the value's power of ten is
  // floor(highestBit * log10(2)) or one more; 78913 / 2^18 is log10(2) close enough for every float.
  const int highestBit = binaryExponent + static_cast<int>(std::bit_width(mantissa)) - 1;
  int power = (highestBit * 78913) >> 18;
  // value * 10^scale has eleven or twelve digits before the point; their integer is wanted.
  const int scale = 10 - power;
  uint64_t scaled = 0;
  if (scale >= 0) {
    if (scale >= static_cast<int>(powersOfFive64.size())) return false;
    // value * 10^scale = mantissa * 5^scale * 2^(binaryExponent + scale); the product of mantissa
    // and 5^scale, up to 88 bits, is held as high * 2^32 + low.
    const uint64_t five = powersOfFive64[static_cast<size_t>(scale)];
    const uint64_t lowProduct = uint64_t{mantissa} * (five & 0xFFFFFFFFu);
    const uint64_t high = uint64_t{mantissa} * (five >> 32) + (lowProduct >> 32);
    const auto low = static_cast<uint32_t>(lowProduct);
    const int shift = binaryExponent + scale;
    // Whichever way it shifts, the result is below 10^12, so nothing is lost at the top.
    if (shift >= 0) {
      scaled = ((high << 32) | low) << shift;
    } else if (shift > -32) {
      scaled = (high << (32 + shift)) | (low >> -shift);
    } else if (shift > -96) {
      scaled = high >> (-shift - 32);
    } else {
      return false;
    }
  } else {
    // An integer of up to 64 bits, divided by a power of ten.
    if (binaryExponent > 40) return false;
    scaled = (uint64_t{mantissa} << binaryExponent) / powersOfTen[static_cast<size_t>(-scale)];
  }
  if (scaled >= powersOfTen[significantDigits + 1]) {
    scaled /= 10;
    ++power;
  }
  eleven = scaled;
  firstDigitPower = power;
  return true;
}

}  // namespace

FloatDigits floatDigits(float f) {
  // The exact value: a float is mantissa * 2^exponent, and for a negative exponent that equals
  // mantissa * 5^-exponent * 10^exponent, an integer times a power of ten. Working out its digits
  // ourselves keeps the text the same on every C runtime.
  const auto bits = std::bit_cast<uint32_t>(f);
  FloatDigits result;
  result.negative = (bits >> 31) != 0;  // also for -0.0, which the C runtime writes as '-0.'
  const uint32_t biasedExponent = (bits >> 23) & 0xFFu;
  const uint32_t fraction = bits & 0x7FFFFFu;
  const uint32_t mantissa = biasedExponent == 0 ? fraction : (fraction | 0x800000u);
  int binaryExponent = biasedExponent == 0 ? -149 : static_cast<int>(biasedExponent) - 150;
  if (mantissa == 0) return result;

  // The first eleven digits as an integer. Ties at the eleventh digit go away from zero, so that
  // digit alone decides the rounding of the other ten, as decimalDigitsToText rounds them.
  uint64_t eleven = 0;
  int firstDigitPower = 0;
  if (!leadingElevenDigits(mantissa, binaryExponent, eleven, firstDigitPower)) {
    DecimalInteger scaled(mantissa);
    int powerOfTen = 0;
    if (binaryExponent >= 0) {
      for (; binaryExponent > 0; binaryExponent -= std::min(binaryExponent, 29)) {
        scaled.multiply(uint32_t{1} << std::min(binaryExponent, 29));
      }
    } else {
      powerOfTen = binaryExponent;
      for (int fives = -binaryExponent; fives > 0; fives -= largestPowerOfFive) {
        scaled.multiply(powersOfFive[static_cast<size_t>(std::min(fives, largestPowerOfFive))]);
      }
    }
    // A value with fewer than eleven digits gets zeros after them.
    const LeadingDigits leading = scaled.leadingDigits();
    eleven = leading.valueDigits >= significantDigits + 1
                 ? leading.value / powersOfTen[leading.valueDigits - significantDigits - 1]
                 : leading.value * powersOfTen[significantDigits + 1 - leading.valueDigits];
    firstDigitPower = static_cast<int>(leading.allDigits) + powerOfTen - 1;
  }
  result.digits = eleven / 10 + (eleven % 10 >= 5 ? 1 : 0);
  result.decimalPoint = firstDigitPower + 1;
  if (result.digits == powersOfTen[significantDigits]) {
    // 9999999999|5 became 10000000000: one digit more before the point.
    result.digits = powersOfTen[significantDigits - 1];
    ++result.decimalPoint;
  }
  return result;
}

namespace {

// The five digits of a number below 100000, leading zeros included.
void writeFiveDigits(uint32_t number, char* out) {
  const uint32_t firstTwo = number / 1000;
  const uint32_t lastThree = number % 1000;
  std::copy_n(digitPairs.data() + 2 * firstTwo, 2, out);
  std::copy_n(digitPairs.data() + 2 * (lastThree / 10), 2, out + 2);
  out[4] = static_cast<char>('0' + lastThree % 10);
}

}  // namespace

std::string floatDigitsToText(const FloatDigits& digits) {
  // Two halves of five digits each, so that the digits come from 32-bit arithmetic.
  RoundedDigits rounded;
  writeFiveDigits(static_cast<uint32_t>(digits.digits / 100'000), rounded.data());
  writeFiveDigits(static_cast<uint32_t>(digits.digits % 100'000), rounded.data() + significantDigits / 2);
  return roundedDigitsToText(digits.negative, rounded, digits.decimalPoint);
}

std::string floatToText(float f) {
  // Not reached by the converters, whose floats come from arithmetic on finite values; still a
  // readable text rather than digits of a bit pattern.
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
  return floatDigitsToText(floatDigits(f));
}

namespace {

// Every power of ten up to 10^22: all exact doubles.
constexpr std::array<double, 23> exactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double floatDigitsValue(const FloatDigits& digits) {
  // The digits (below 2^34) and a power of ten up to 10^22 are exact doubles: one multiplication or
  // division, rounded once, is readReal's correctly rounded value of the text, as on its quick path.
  const int power = digits.decimalPoint - static_cast<int>(significantDigits);
  constexpr auto largestExactPower = static_cast<int>(exactPowersOfTen.size()) - 1;
  if (power >= -largestExactPower && power <= largestExactPower && std::fegetround() == FE_TONEAREST) {
    const auto exact = static_cast<double>(digits.digits);
    const double scale = exactPowersOfTen[static_cast<size_t>(power < 0 ? -power : power)];
    const double magnitude = power < 0 ? exact / scale : exact * scale;
    return digits.negative ? -magnitude : magnitude;
  }
  return readReal(floatDigitsToText(digits));
}

}  // namespace zol
