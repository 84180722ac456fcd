#include "numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace zol {
namespace {

using namespace std::string_literals;

// ---- readInteger ----

struct IntegerCase {
  std::string text;
  int32_t expected;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text.substr(0, 60)); }

class ReadIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ReadIntegerTest, ReadsLikeStrtolWithAutomaticBase) {
  EXPECT_EQ(readInteger(GetParam().text), GetParam().expected) << "text '" << GetParam().text << "'";
}

INSTANTIATE_TEST_SUITE_P(Examples, ReadIntegerTest,
                         ::testing::Values(IntegerCase{"10", 10}, IntegerCase{" 010", 8}, IntegerCase{"0x1F", 31},
                                           IntegerCase{"-7abc", -7}, IntegerCase{"08", 0}, IntegerCase{"abc", 0},
                                           IntegerCase{"", 0}));

INSTANTIATE_TEST_SUITE_P(WhiteSpaceAndSigns, ReadIntegerTest,
                         ::testing::Values(IntegerCase{" \t\n\v\f\r42", 42}, IntegerCase{"+12", 12},
                                           IntegerCase{" -12 ", -12}, IntegerCase{"- 5", 0}, IntegerCase{"+-5", 0},
                                           IntegerCase{"--5", 0}, IntegerCase{"-", 0}, IntegerCase{"   ", 0},
                                           // BEL, the non-breaking space (160) and the zero byte are no white space.
                                           IntegerCase{"\a5", 0},
                                           IntegerCase{"\xA0"
                                                       "5",
                                                       0},
                                           IntegerCase{"\0"
                                                       "5"s,
                                                       0},
                                           IntegerCase{"12\0"
                                                       "34"s,
                                                       12},
                                           IntegerCase{"12 34", 12}, IntegerCase{"1e5", 1}, IntegerCase{"3.9", 3},
                                           IntegerCase{"-0", 0}));

INSTANTIATE_TEST_SUITE_P(OctalAndHexadecimal, ReadIntegerTest,
                         ::testing::Values(IntegerCase{"017", 15}, IntegerCase{"-017", -15}, IntegerCase{" +017", 15},
                                           IntegerCase{"0009", 0}, IntegerCase{"0", 0}, IntegerCase{"0778", 63},
                                           IntegerCase{"0X1f", 31}, IntegerCase{"-0x10", -16},
                                           IntegerCase{" +0x10", 16}, IntegerCase{"\t-0XaBc", -2748},
                                           IntegerCase{"0x1F.5", 31}, IntegerCase{"0xfg", 15},
                                           // "0x" with no hexadecimal digit after it: only the "0" is a number.
                                           IntegerCase{"0x", 0}, IntegerCase{"0xg", 0}, IntegerCase{"-0x", 0},
                                           IntegerCase{"0x-1", 0}, IntegerCase{"0x0x1", 0}, IntegerCase{"00x10", 0},
                                           IntegerCase{"x10", 0}));

INSTANTIATE_TEST_SUITE_P(
    SaturationAtBothLimits, ReadIntegerTest,
    ::testing::Values(IntegerCase{"2147483647", INT32_MAX}, IntegerCase{"2147483648", INT32_MAX},
                      IntegerCase{"-2147483647", -INT32_MAX}, IntegerCase{"-2147483648", INT32_MIN},
                      IntegerCase{"-2147483649", INT32_MIN}, IntegerCase{"4294967296", INT32_MAX},
                      IntegerCase{"99999999999999999999999999999", INT32_MAX},
                      IntegerCase{"-99999999999999999999999999999", INT32_MIN},
                      // Saturation, not wrapping: 0xFFFFFFFF is far above the largest value, not -1.
                      IntegerCase{"0x7fffffff", INT32_MAX}, IntegerCase{"0x80000000", INT32_MAX},
                      IntegerCase{"0xFFFFFFFF", INT32_MAX}, IntegerCase{"-0x80000000", INT32_MIN},
                      IntegerCase{"-0xFFFFFFFF", INT32_MIN}, IntegerCase{"0x1FFFFFFFFFFFFFFFF", INT32_MAX},
                      IntegerCase{"017777777777", INT32_MAX}, IntegerCase{"020000000000", INT32_MAX},
                      IntegerCase{"-020000000000", INT32_MIN}, IntegerCase{"-020000000001", INT32_MIN},
                      IntegerCase{"000000000000000000000000000000042", 34}));

TEST(ReadIntegerTest, LongTextsAreScannedOnce) {
  EXPECT_EQ(readInteger(std::string(100000, '0') + "7"), 7);
  EXPECT_EQ(readInteger("1" + std::string(100000, '0')), INT32_MAX);
  EXPECT_EQ(readInteger("-" + std::string(100000, '9')), INT32_MIN);
  EXPECT_EQ(readInteger(std::string(100000, ' ') + "-12"), -12);
}

// ---- readReal ----

struct RealCase {
  std::string text;
  double expected;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text.substr(0, 60)); }

class ReadRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(ReadRealTest, ReadsLikeStrtodInTheCLocale) {
  const double value = readReal(GetParam().text);
  // Bit for bit: the sign of zero and the last bit of rounding count.
  EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(GetParam().expected))
      << "text '" << GetParam().text << "' read " << value;
}

constexpr double infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Examples, ReadRealTest,
                         ::testing::Values(RealCase{"0x1", 0.0}, RealCase{"2d3", 2000.0}, RealCase{"1e3", 1000.0},
                                           RealCase{"3 apples", 3.0}, RealCase{"0.5", 0.5}, RealCase{"-2", -2.0},
                                           RealCase{"", 0.0}, RealCase{"false", 0.0}));

INSTANTIATE_TEST_SUITE_P(Syntax, ReadRealTest,
                         ::testing::Values(RealCase{"1.5", 1.5}, RealCase{".5", 0.5}, RealCase{"5.", 5.0},
                                           RealCase{"-.5", -0.5}, RealCase{"+.5e1", 5.0},
                                           RealCase{" \t\n\v\f\r3.25", 3.25}, RealCase{"0.1", 0.1},
                                           RealCase{"123.456", 123.456}, RealCase{"007.50", 7.5},
                                           RealCase{"1.5.5", 1.5}, RealCase{"1,5", 1.0}, RealCase{"12 34", 12.0},
                                           // No number at all gives a zero without sign.
                                           RealCase{".", 0.0}, RealCase{"-.", 0.0}, RealCase{"-", 0.0},
                                           RealCase{"- 1", 0.0}, RealCase{"--1", 0.0}, RealCase{"+-1", 0.0},
                                           RealCase{"-abc", 0.0}, RealCase{"e5", 0.0}, RealCase{".e5", 0.0},
                                           RealCase{"\a1", 0.0},
                                           RealCase{"\xA0"
                                                    "1",
                                                    0.0},
                                           // A zero keeps its sign.
                                           RealCase{"-0", -0.0}, RealCase{"-0.000", -0.0}, RealCase{"+0", 0.0}));

INSTANTIATE_TEST_SUITE_P(Exponents, ReadRealTest,
                         ::testing::Values(RealCase{"1E-2", 0.01}, RealCase{"2D3", 2000.0}, RealCase{"2d-3", 0.002},
                                           RealCase{"1.5d+2x", 150.0}, RealCase{"1.5e3.5", 1500.0},
                                           RealCase{".5e-1", 0.05},
                                           // An exponent letter without digits after it is not part of the number.
                                           RealCase{"1e", 1.0}, RealCase{"1e+", 1.0}, RealCase{"1e-", 1.0},
                                           RealCase{"1ex", 1.0}, RealCase{"1d", 1.0}, RealCase{"1e 5", 1.0},
                                           RealCase{"1f5", 1.0}, RealCase{"1e0000000000000000000000000003", 1000.0},
                                           RealCase{"0e999999999", 0.0}, RealCase{"-0e999999999", -0.0}));

INSTANTIATE_TEST_SUITE_P(NoHexadecimalInfinityOrNotANumber, ReadRealTest,
                         ::testing::Values(RealCase{"0x10", 0.0}, RealCase{"-0x1p3", -0.0}, RealCase{"inf", 0.0},
                                           RealCase{"-inf", 0.0}, RealCase{"INFINITY", 0.0}, RealCase{"nan", 0.0},
                                           RealCase{"NaN(1)", 0.0}));

INSTANTIATE_TEST_SUITE_P(
    RangeLimits, ReadRealTest,
    ::testing::Values(RealCase{"1e308", 1e308}, RealCase{"1.7976931348623157e308", 1.7976931348623157e308},
                      RealCase{"1.7976931348623158e308", 1.7976931348623157e308},
                      RealCase{"1.7976931348623159e308", infinity}, RealCase{"1e309", infinity},
                      RealCase{"-1e309", -infinity}, RealCase{"1e999999999", infinity},
                      RealCase{"-1e999999999", -infinity}, RealCase{"1e99999999999999999999", infinity},
                      RealCase{"2.2250738585072014e-308", 2.2250738585072014e-308},
                      // Denormals, and the halfway point below the smallest of them.
                      RealCase{"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
                      RealCase{"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
                      RealCase{"2.4703282292062327e-324", 0.0}, RealCase{"-2.4703282292062327e-324", -0.0},
                      RealCase{"1e-320", 1e-320}, RealCase{"1e-400", 0.0}, RealCase{"1e-99999", 0.0},
                      RealCase{"-1e-99999", -0.0}, RealCase{"1e-99999999999999999999", 0.0}));

INSTANTIATE_TEST_SUITE_P(
    LongDigitStrings, ReadRealTest,
    ::testing::Values(
        // Leading and trailing zeros beyond any double's precision shift the point only.
        RealCase{"0." + std::string(399, '0') + "1e400", 1.0}, RealCase{"1" + std::string(400, '0') + "e-400", 1.0},
        RealCase{std::string(100000, '0') + "2.5", 2.5}, RealCase{"1" + std::string(99999, '0') + "e-99999", 1.0},
        RealCase{"0." + std::string(99999, '0') + "1e100000", 1.0}, RealCase{"1" + std::string(400, '0'), infinity},
        // 2^53 + 1 lies halfway between two doubles and rounds to even; any non-zero digit however far
        // behind moves it up.
        RealCase{"9007199254740993", 9007199254740992.0},
        RealCase{"9007199254740993." + std::string(1000, '0'), 9007199254740992.0},
        RealCase{"9007199254740993." + std::string(1000, '0') + "1", 9007199254740994.0},
        RealCase{"9007199254740992." + std::string(100000, '9'), 9007199254740992.0},
        RealCase{"9007199254740993" + std::string(1000, '0') + "1e-1001", 9007199254740994.0}));

TEST(ReadRealTest, HundredThousandByteTextsAreCheap) {
  const std::string integer(100000, '7');
  const std::string fraction = "0." + integer;
  EXPECT_EQ(readReal(integer), infinity);
  EXPECT_EQ(readReal(fraction), 7.0 / 9.0);
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 100; ++round) {
    ASSERT_EQ(readReal(integer), infinity);
    ASSERT_EQ(readReal(fraction), 7.0 / 9.0);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // A linear scan of 20 MB; a quadratic or per-digit-allocating reading would take minutes.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 20);
}

// ---- integerToText ----

TEST(IntegerToTextTest, WritesPlainDecimalDigits) {
  const std::vector<std::pair<int32_t, std::string>> cases = {{0, "0"},
                                                              {7, "7"},
                                                              {-45, "-45"},
                                                              {10, "10"},
                                                              {-1, "-1"},
                                                              {1000000000, "1000000000"},
                                                              {INT32_MAX, "2147483647"},
                                                              {INT32_MIN, "-2147483648"},
                                                              {INT32_MIN + 1, "-2147483647"}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(integerToText(n), expected);
}

}  // namespace
}  // namespace zol
