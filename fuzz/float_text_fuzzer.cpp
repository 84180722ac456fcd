// floatToText for every float of the input (4 bytes each): the text reads back to the same float, and
// it equals a text built independently from glibc's digits wherever glibc's rounding (to even) and
// ours (away from zero) cannot differ.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "numbers.h"

namespace {

// True when the exact value has exactly eleven significant digits, the last of them a 5.
bool isTie(double magnitude) {
  char exact[200];
  std::snprintf(exact, sizeof exact, "%.120e", magnitude);  // glibc prints the exact expansion
  const char* digits = exact + 2;                           // after "d."
  if (digits[9] != '5') return false;
  for (const char* rest = digits + 10; *rest != 'e'; ++rest) {
    if (*rest != '0') return false;
  }
  return true;
}

std::string withoutTrailingZeros(std::string digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

std::string referenceText(float value) {
  std::string text = std::signbit(value) ? "-" : "";
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude == 0.0) return text + "0.";
  char rounded[64];
  std::snprintf(rounded, sizeof rounded, "%.9e", magnitude);  // "d.ddddddddde+XX"
  const std::string digits = std::string(1, rounded[0]) + std::string(rounded + 2, 9);
  const int exponent = std::atoi(rounded + 12);
  if (exponent < -1 || exponent > 9) {
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + digits[0] + "." + withoutTrailingZeros(digits.substr(1)) + exponentText;
  }
  const auto integerDigits = static_cast<size_t>(exponent + 1);
  if (integerDigits == 0) return text + "0." + withoutTrailingZeros(digits);
  if (integerDigits == 10) return text + digits;
  return text + digits.substr(0, integerDigits) + "." + withoutTrailingZeros(digits.substr(integerDigits));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t offset = 0; offset + 4 <= size; offset += 4) {
    uint32_t bits = 0;
    std::memcpy(&bits, data + offset, 4);
    const auto value = std::bit_cast<float>(bits);
    const std::string text = zol::floatToText(value);
    if (!std::isfinite(value)) {
      zol::fuzz::check(text == "nan" || text == "inf" || text == "-inf", "non-finite float text");
      continue;
    }
    const auto back = static_cast<float>(zol::readReal(text));
    zol::fuzz::check(std::bit_cast<uint32_t>(back) == bits, "floatToText does not read back to the same float");
    if (!isTie(std::fabs(static_cast<double>(value)))) {
      zol::fuzz::check(text == referenceText(value), "floatToText differs from the text built from glibc digits");
    }
  }
  return 0;
}
