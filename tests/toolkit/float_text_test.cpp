#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "numbers.h"

namespace zol {
namespace {

struct FloatCase {
  float value;
  std::string expected;
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.expected; }

class FloatToTextTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatToTextTest, WritesTenSignificantDigits) {
  EXPECT_EQ(floatToText(GetParam().value), GetParam().expected)
      << "bits 0x" << std::hex << std::bit_cast<uint32_t>(GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Examples, FloatToTextTest,
                         ::testing::Values(FloatCase{0.5f, "0.5"}, FloatCase{1.0f, "1."}, FloatCase{100.0f, "100."},
                                           FloatCase{0.0f, "0."}, FloatCase{-2.5f, "-2.5"},
                                           FloatCase{0.1f, "0.1000000015"}, FloatCase{123.456f, "123.4560013"},
                                           FloatCase{0.05f, "5.000000075e-002"}, FloatCase{0.001f, "1.000000047e-003"},
                                           FloatCase{1e10f, "1.e+010"}, FloatCase{0.099f, "9.899999946e-002"},
                                           FloatCase{440.0f, "440."}, FloatCase{1.0f / 3.0f, "0.3333333433"}));

INSTANTIATE_TEST_SUITE_P(FixedAndExponentForms, FloatToTextTest,
                         ::testing::Values(
                             // The float just below 0.1 is below the fixed range.
                             FloatCase{0x1.999998p-4f, "9.999999404e-002"}, FloatCase{-0.1f, "-0.1000000015"},
                             // With all ten digits before the point the fixed form has no point at all.
                             FloatCase{1e9f, "1000000000"}, FloatCase{999999999.0f, "1000000000"},
                             FloatCase{-1e9f, "-1000000000"}, FloatCase{9999998976.0f, "9999998976"},
                             FloatCase{123456789.0f, "123456792."}, FloatCase{16777216.0f, "16777216."},
                             FloatCase{10000001024.0f, "1.000000102e+010"}, FloatCase{1e38f, "9.99999968e+037"},
                             FloatCase{1e-10f, "1.000000013e-010"}, FloatCase{-1e-10f, "-1.000000013e-010"},
                             FloatCase{0.25f, "0.25"}, FloatCase{1.5e-5f, "1.499999962e-005"}, FloatCase{2.0f, "2."},
                             FloatCase{1024.0f, "1024."}, FloatCase{1e20f, "1.00000002e+020"}));

INSTANTIATE_TEST_SUITE_P(Rounding, FloatToTextTest,
                         ::testing::Values(
                             // Exactly halfway at the eleventh digit: away from zero, as the Windows C runtime rounds.
                             FloatCase{1.0009765625f, "1.000976563"}, FloatCase{-1.0009765625f, "-1.000976563"},
                             FloatCase{0.50048828125f, "0.5004882813"},
                             // Below and above halfway.
                             FloatCase{0x1.000ca6p+0f, "1.000193"}, FloatCase{0x1.5bb1cp+0f, "1.358181"},
                             FloatCase{2.0f / 3.0f, "0.6666666865"}));

INSTANTIATE_TEST_SUITE_P(Limits, FloatToTextTest,
                         ::testing::Values(FloatCase{-0.0f, "-0."},
                                           FloatCase{std::numeric_limits<float>::max(), "3.402823466e+038"},
                                           FloatCase{std::numeric_limits<float>::lowest(), "-3.402823466e+038"},
                                           FloatCase{std::numeric_limits<float>::min(), "1.175494351e-038"},
                                           FloatCase{std::numeric_limits<float>::denorm_min(), "1.401298464e-045"},
                                           FloatCase{-std::numeric_limits<float>::denorm_min(), "-1.401298464e-045"},
                                           FloatCase{std::bit_cast<float>(0x007FFFFFu), "1.175494211e-038"},
                                           FloatCase{std::bit_cast<float>(0x00000003u), "4.203895393e-045"},
                                           FloatCase{std::numeric_limits<float>::infinity(), "inf"},
                                           FloatCase{-std::numeric_limits<float>::infinity(), "-inf"},
                                           FloatCase{std::numeric_limits<float>::quiet_NaN(), "nan"},
                                           FloatCase{std::bit_cast<float>(0xFFC00001u), "nan"}));

struct DigitsCase {
  bool negative;
  std::string digits;
  int decimalPoint;
  std::string expected;
};

void PrintTo(const DigitsCase& c, std::ostream* os) {
  *os << (c.negative ? "-0." : "0.") << c.digits << " e" << c.decimalPoint;
}

class DecimalDigitsToTextTest : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(DecimalDigitsToTextTest, RoundsAndChoosesForm) {
  const DigitsCase& c = GetParam();
  EXPECT_EQ(decimalDigitsToText(c.negative, c.digits, c.decimalPoint), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalDigitsToTextTest,
    ::testing::Values(
        // Rounding up to the next power of ten moves the value to the other form where the bound lies.
        DigitsCase{false, "99999999995", 10, "1.e+010"}, DigitsCase{false, "99999999994999", 10, "9999999999"},
        DigitsCase{true, "99999999995", 10, "-1.e+010"}, DigitsCase{false, "99999999995", -1, "0.1"},
        DigitsCase{false, "99999999994", -1, "9.999999999e-002"}, DigitsCase{false, "99999999995", -2, "1.e-002"},
        DigitsCase{false, "99999999995", 0, "1."}, DigitsCase{false, "99999999995", 1, "10."},
        DigitsCase{false, "99999999995", 5, "100000."}, DigitsCase{false, "19999999995", 1, "2."},
        DigitsCase{false, "10000000005", 1, "1.000000001"}, DigitsCase{false, "100000000049999", 1, "1."},
        DigitsCase{false, "12345", 3, "123.45"}, DigitsCase{false, "", 1, "0."}, DigitsCase{true, "", 1, "-0."},
        DigitsCase{false, "000", 7, "0."}, DigitsCase{false, "0012", 2, "0.12"},
        DigitsCase{false, "1", 1000, "1.e+999"}, DigitsCase{false, "1", 1001, "1.e+1000"},
        DigitsCase{false, "25", -1000, "2.5e-1001"}));

// Ten significant digits are more than a float needs, so the text reads back to the same float.
TEST(FloatToTextTest, ReadsBackToTheSameFloat) {
  int checked = 0;
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 40503) {
    const auto value = std::bit_cast<float>(static_cast<uint32_t>(bits));
    if (!std::isfinite(value)) continue;
    const std::string text = floatToText(value);
    const auto back = static_cast<float>(readReal(text));
    ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value)) << text;
    ++checked;
  }
  EXPECT_GT(checked, 100000);
}

// The value of a float's digits is readReal of their text in every rounding mode of the process:
// the one-division path that skips the text holds only while it rounds to nearest.
TEST(FloatDigitsTest, ValueIsTheReadingOfTheText) {
  struct RoundingScope {
    ~RoundingScope() { std::fesetround(FE_TONEAREST); }
  } restore;
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 400009) {
      const auto value = std::bit_cast<float>(static_cast<uint32_t>(bits));
      if (!std::isfinite(value)) continue;
      const FloatDigits digits = floatDigits(value);
      const std::string text = floatDigitsToText(digits);
      ASSERT_EQ(text, floatToText(value));
      ASSERT_EQ(std::bit_cast<uint64_t>(floatDigitsValue(digits)), std::bit_cast<uint64_t>(readReal(text)))
          << text << " in rounding mode " << mode;
    }
  }
}

}  // namespace
}  // namespace zol
