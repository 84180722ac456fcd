// The numbers that break careless code: integers at and around their limits, and floats that are
// not numbers, infinite, denormal or beyond the integer range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zol::semval {

// Hostile numbers.
const std::vector<int32_t>& hostileIntegers();
const std::vector<uint32_t>& hostileFloatBits();
std::string describeFloatBits(uint32_t bits);

}  // namespace zol::semval
