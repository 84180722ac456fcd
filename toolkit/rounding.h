// The three rounding modes shared by the float-to-integer and float-to-list converters.
#pragma once

#include <cstdint>

namespace zol {

inline constexpr const char* roundingModeChoices = "Truncate=0,Round Off,Round Up";

enum class RoundingMode : int32_t { Truncate = 0, RoundOff = 1, RoundUp = 2 };

// The offset subtracted before rounding to nearest; any value other than 1 and 2 truncates.
double roundingOffset(int32_t roundingModeValue);

// f - offset in double precision, rounded to nearest with ties to even. Above the 32-bit range gives
// 2147483647, below it -2147483648, NaN 0.
int32_t roundToInteger(float f, double offset);

}  // namespace zol
