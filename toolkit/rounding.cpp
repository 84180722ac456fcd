#include "rounding.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace zol {

double roundingOffset(int32_t roundingModeValue) {
  // Exact bit patterns: "Truncate" counts a float within about 9e-08 below an integer as that integer,
  // "Round Up" one within about 3e-08 above it.
  switch (roundingModeValue) {
    case 1: return std::bit_cast<double>(0xBE78000000000000ull);
    case 2: return std::bit_cast<double>(0xBFDFFFFFE0000000ull);
    default: return std::bit_cast<double>(0x3FDFFFFFA0000000ull);
  }
}

int32_t roundToInteger(float f, double offset) {
  const double shifted = static_cast<double>(f) - offset;
  if (std::isnan(shifted)) return 0;
  if (shifted >= 2147483647.0) return INT32_MAX;
  if (shifted <= -2147483648.0) return INT32_MIN;
  // Nearest with ties to even, whatever rounding mode the host process has set: the conversion to
  // an integer truncates in every mode, and one step down from it gives the floor. Strictly inside
  // the 32-bit range, so neither the floor nor the step up from it leaves that range.
  const auto truncated = static_cast<int32_t>(shifted);
  int32_t rounded = static_cast<double>(truncated) > shifted ? truncated - 1 : truncated;
  const double fraction = shifted - static_cast<double>(rounded);
  if (fraction > 0.5 || (fraction == 0.5 && (rounded & 1) != 0)) ++rounded;
  return rounded;
}

}  // namespace zol
