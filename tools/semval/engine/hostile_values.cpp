#include "hostile_values.h"

#include <bit>
#include <cfloat>
#include <climits>
#include <cstdio>

#include "pin_values.h"

namespace zol::semval {

const std::vector<int32_t>& hostileIntegers() {
  static const std::vector<int32_t> values = {
      0,    1,    -1,    2,     3,     5,        10,      255,         256,     999,         1000,      1001,
      4999, 5000, 65535, 65536, -1000, 16777217, INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1, 2000000000};
  return values;
}

const std::vector<uint32_t>& hostileFloatBits() {
  static const std::vector<uint32_t> bits = {std::bit_cast<uint32_t>(0.0f),
                                             std::bit_cast<uint32_t>(-0.0f),
                                             std::bit_cast<uint32_t>(1.0f),
                                             std::bit_cast<uint32_t>(-1.0f),
                                             std::bit_cast<uint32_t>(0.5f),
                                             std::bit_cast<uint32_t>(-0.5f),
                                             std::bit_cast<uint32_t>(2.5f),
                                             std::bit_cast<uint32_t>(-2.5f),
                                             std::bit_cast<uint32_t>(0.49999997f),
                                             0x7FC00000u /* quiet NaN */,
                                             0xFFC00000u /* negative NaN */,
                                             0x7F800001u /* signalling NaN */,
                                             0x7FFFFFFFu /* NaN, all payload */,
                                             0x7F800000u /* +inf */,
                                             0xFF800000u /* -inf */,
                                             0x00000001u /* smallest denormal */,
                                             0x007FFFFFu /* largest denormal */,
                                             0x80000001u /* -smallest denormal */,
                                             std::bit_cast<uint32_t>(FLT_MIN),
                                             std::bit_cast<uint32_t>(FLT_MAX),
                                             std::bit_cast<uint32_t>(-FLT_MAX),
                                             std::bit_cast<uint32_t>(1e-30f),
                                             std::bit_cast<uint32_t>(1e30f),
                                             std::bit_cast<uint32_t>(-1e30f),
                                             std::bit_cast<uint32_t>(2147483520.0f),
                                             std::bit_cast<uint32_t>(2147483648.0f),
                                             std::bit_cast<uint32_t>(-2147483648.0f),
                                             std::bit_cast<uint32_t>(-2147483904.0f),
                                             std::bit_cast<uint32_t>(4294967296.0f),
                                             std::bit_cast<uint32_t>(16777216.0f),
                                             std::bit_cast<uint32_t>(1e10f),
                                             std::bit_cast<uint32_t>(0.1f),
                                             std::bit_cast<uint32_t>(99999.5f)};
  return bits;
}

std::string describeFloatBits(uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  char hex[16];
  std::snprintf(hex, sizeof(hex), "0x%08x", static_cast<unsigned>(bits));
  if (value != value) return std::string("NaN (bits ") + hex + ")";
  const bool denormal = (bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0;
  const bool unusual = denormal || bits == 0x80000000u || (bits & 0x7F800000u) == 0x7F800000u;
  return host::formatFloat(value) + (unusual ? std::string(" (bits ") + hex + ")" : std::string());
}
}  // namespace zol::semval
