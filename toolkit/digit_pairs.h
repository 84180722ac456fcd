// The digits of the numbers 0 to 99, two bytes each, for writing numbers two digits at a time.
#pragma once

#include <array>
#include <cstddef>

namespace zol {

// "00", "01", ... "99".
inline constexpr std::array<char, 200> digitPairs = [] {
  std::array<char, 200> pairs{};
  for (size_t number = 0; number < 100; ++number) {
    pairs[2 * number] = static_cast<char>('0' + number / 10);
    pairs[2 * number + 1] = static_cast<char>('0' + number % 10);
  }
  return pairs;
}();

}  // namespace zol
