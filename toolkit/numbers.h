// Numbers read from and written as text, the same on every target and in every locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zol {

// The C library's integer reading with automatic base: white space, sign, "0x" hexadecimal, a leading
// "0" octal, otherwise decimal; stops at the first byte that is no digit; no digits give 0; values
// beyond the signed 32-bit range saturate.
int32_t readInteger(std::string_view text);

// A decimal reading in the manner of strtod in the C locale, with "d" or "D" accepted as the exponent
// letter; no hexadecimal, infinity or not-a-number forms; a text that starts with no number gives 0.
// Correctly rounded; beyond the double range gives +-infinity (as strtod's HUGE_VAL), below half the
// smallest denormal a zero of the number's sign ("-0" gives -0.0). Texts of any length are read in
// one scan without allocating.
double readReal(std::string_view text);

// Decimal digits of n, "-" before negative numbers.
std::string integerToText(int32_t n);

// A 32-bit float with 10 significant digits: fixed form from 0.1 up to below 1e10, exponent form
// ("1.e+010", "5.000000075e-002") outside it; trailing zeros dropped, the decimal point kept, except
// that a value with all ten digits before the point has none ("1000000000"). Exact ties at the
// eleventh digit round away from zero, as the Windows C runtime does; -0.0 gives "-0."; infinities
// and NaN give "inf", "-inf" and "nan".
std::string floatToText(float f);

// A finite float rounded to the ten significant digits of its text, ties away from zero: the value
// 0.d1d2...d10 times ten to the power decimalPoint, where digits holds d1 to d10 as one integer
// from 10^9 to below 10^10, or 0 for zero (then decimalPoint is 1).
struct FloatDigits {
  bool negative = false;  // also for -0.0
  uint64_t digits = 0;
  int decimalPoint = 1;
};

// The rounded digits of a finite float (floatToText's text is floatDigitsToText of them).
FloatDigits floatDigits(float f);

// The text floatToText writes for a finite float with these digits.
std::string floatDigitsToText(const FloatDigits& digits);

// readReal of that text: the double nearest to the value the digits stand for, without writing
// the text where one multiplication or division gives it.
double floatDigitsValue(const FloatDigits& digits);

// The text floatToText writes for the value 0.d1d2d3... times ten to the power decimalPoint, where
// digits holds the exact decimal digits d1 d2 d3 ... of the magnitude (empty for zero). Separate
// so that values no float reaches, such as 9999999999.5 which rounds to 1.e+010, can be tried.
std::string decimalDigitsToText(bool negative, std::string_view digits, int decimalPoint);

}  // namespace zol
