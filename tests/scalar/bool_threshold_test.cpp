// zol_gb2gi, zol_gi2gb, zol_gf2gb and zol_gb2gf through their real exports: comparison,
// threshold, inversion and the two numbers, for both number types and both bool sides. Includes what
// the descriptions leave open: a comparison value other than 0 and 1 uses the kept outcome of the last
// comparison, FALSE before the first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bool_threshold_converter.h"
#include "test_support.h"
#include "zol/host/host.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ---- The comparison ---------------------------------------------------------------------------------

struct ComparisonCase {
  double x;
  double threshold;
  int32_t comparison;
  std::optional<bool> expected;
};

class Comparison : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(Comparison, GivesBBeforeInversion) {
  const ComparisonCase& c = GetParam();
  EXPECT_EQ(compareWithThreshold(c.x, c.threshold, c.comparison), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Comparison,
                         ::testing::Values(
                             // "Eq to TH": FALSE when equal.
                             ComparisonCase{0, 0, 0, false}, ComparisonCase{1, 0, 0, true},
                             ComparisonCase{-1, 0, 0, true}, ComparisonCase{0.5, 0.5, 0, false},
                             ComparisonCase{-0.0, 0.0, 0, false},
                             // "TH or Less": FALSE at or below.
                             ComparisonCase{5, 5, 1, false}, ComparisonCase{6, 5, 1, true},
                             ComparisonCase{-7, 5, 1, false}, ComparisonCase{INT32_MIN, -1, 1, false},
                             ComparisonCase{0, -1, 1, true}, ComparisonCase{INT32_MAX, INT32_MAX - 1, 1, true},
                             // A NaN makes b FALSE in both comparisons, on either side.
                             ComparisonCase{nan, 0, 0, false}, ComparisonCase{nan, 0, 1, false},
                             ComparisonCase{1, nan, 0, false}, ComparisonCase{1, nan, 1, false},
                             ComparisonCase{nan, nan, 0, false},
                             // No comparison for any other value.
                             ComparisonCase{1, 0, 2, std::nullopt}, ComparisonCase{1, 0, -1, std::nullopt},
                             ComparisonCase{1, 0, INT32_MAX, std::nullopt}));

// ---- Modules ----------------------------------------------------------------------------------------

class Threshold : public ::testing::Test {
protected:
  host::GuiModule& add(const char* code) {
    host::GuiModule& module = host.add(testing::library(code));
    module.takeWrites();
    return module;
  }
  host::Host host;
};

TEST_F(Threshold, IntegerToBoolWithDefaults) {
  host::GuiModule& module = add("zol_gi2gb");
  module.setInt(1, 0);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setInt(1, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1"));
  module.setInt(1, -1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1"));
}

TEST_F(Threshold, ThresholdOrLess) {
  host::GuiModule& module = add("zol_gi2gb");
  module.setInt(3, 1);
  module.setInt(4, 5);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
  module.setInt(1, 5);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setInt(1, 6);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1"));
  module.setInt(1, -7);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
}

TEST_F(Threshold, BoolToIntegerWithDefaultsAndInversion) {
  host::GuiModule& module = add("zol_gb2gi");
  module.setBool(1, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=10"));
  module.setBool(1, false);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setBool(1, true);
  module.setInt(5, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=10", "2=0"));
}

TEST_F(Threshold, IntegerOnTheRightWithFeedbackRewritesItFirst) {
  host::GuiModule& module = add("zol_gb2gi");
  module.setInt(0, 4);  // L<-R w/FB
  module.setInt(2, 3);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=10", "1=1"));
}

TEST_F(Threshold, InvertedBoolIsRewrittenWithItsInverseInFeedbackModes) {
  host::GuiModule& module = add("zol_gb2gf");
  module.setInt(5, 1);
  module.setInt(0, 3);  // L->R w/FB
  module.setBool(1, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=0", "2=0"));
  module.setBool(1, false);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=1", "2=10"));
}

TEST_F(Threshold, FloatEqualToThreshold) {
  host::GuiModule& module = add("zol_gf2gb");
  module.setFloat(4, 0.5f);
  module.setFloat(1, 0.5f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setFloat(1, 0.50001f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1"));
  // Floats compare as 32-bit floats: 0.1 typed twice is the same float.
  module.setFloat(4, 0.1f);
  module.setFloat(1, 0.1f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1", "2=0"));
}

TEST_F(Threshold, FloatNanGivesFalseBeforeInversion) {
  host::GuiModule& module = add("zol_gf2gb");
  module.setFloat(1, std::numeric_limits<float>::quiet_NaN());  // "Eq to TH"
  module.setInt(3, 1);                                          // "TH or Less"
  module.setInt(5, 1);
  module.setInt(3, 0);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0", "2=0", "2=1", "2=1"));
  module.setInt(5, 0);
  module.setFloat(1, 1.0f);
  module.setFloat(4, std::numeric_limits<float>::quiet_NaN());  // a NaN threshold too
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0", "2=1", "2=0"));
}

TEST_F(Threshold, FloatValuesAreWrittenAsFloats) {
  host::GuiModule& module = add("zol_gf2gb");
  module.setFloat(6, -1.5f);
  module.setFloat(7, 2.25f);
  module.setInt(0, 5);
  module.setFloat(1, 3.0f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=2.25", "2=1"));
  module.setFloat(1, 0.0f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=-1.5", "2=0"));
  module.setBool(2, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1", "1=2.25"));
}

TEST_F(Threshold, ChangingTheThresholdResendsTheBoolFromTheNumberSide) {
  for (const auto& [code, numberPin, boolPin, mode] :
       {std::tuple{"zol_gi2gb", 1, 2, 0}, std::tuple{"zol_gb2gi", 2, 1, 1}}) {
    host::GuiModule& module = add(code);
    module.setInt(0, mode);
    module.setInt(numberPin, 7);
    const std::string boolWrite = std::to_string(boolPin) + "=";
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(boolWrite + "1")) << code;
    module.setInt(4, 7);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(boolWrite + "0")) << code;
    module.setInt(3, 1);
    module.setInt(4, 6);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(boolWrite + "0", boolWrite + "1")) << code;
    module.setInt(0, 1 - mode);  // a mode that passes only from the bool side: nothing
    module.setInt(4, 8);
    EXPECT_THAT(takeWriteTexts(module), IsEmpty()) << code;
  }
}

TEST_F(Threshold, ChangingTheNumbersResendsFromTheBoolSide) {
  host::GuiModule& module = add("zol_gb2gi");
  module.setBool(1, true);
  module.setInt(7, -3);
  module.setInt(6, 4);  // the bool is TRUE: the same number again
  module.setBool(1, false);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=10", "2=-3", "2=-3", "2=4"));
}

// The descriptions leave open what b is before the first comparison for comparison values other than 0 and
// 1: FALSE. Later conversions with such a value use the outcome of the last comparison again.
TEST_F(Threshold, OtherComparisonValueStartsFalseThenKeepsTheLastOutcome) {
  host::GuiModule& module = add("zol_gi2gb");
  module.setInt(3, 2);
  module.setInt(1, 5);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));  // FALSE before any comparison
  module.setInt(5, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1"));  // inverted
  module.setInt(5, 0);
  module.setInt(3, 0);  // a real comparison: 5 is not 0
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0", "2=1"));
  module.setInt(3, 7);  // no comparison: TRUE again
  module.setInt(1, 0);  // would be FALSE under "Eq to TH", but no comparison is made
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1", "2=1"));
  module.setInt(5, 1);  // inversion still applies to the kept outcome
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setInt(3, -1);
  module.setInt(5, 0);
  module.setInt(3, 0);  // 0 equals the threshold 0
  module.setInt(3, 3);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0", "2=1", "2=0", "2=0"));
}

TEST_F(Threshold, OtherComparisonValueIgnoresBoolSideConversions) {
  host::GuiModule& module = add("zol_gb2gf");
  module.setInt(0, 2);  // L<->R
  module.setInt(3, 1);
  module.setFloat(2, 2.0f);  // 2 > 0: TRUE
  module.setInt(3, 2);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=1", "1=1"));
  module.setBool(1, false);  // the bool side passes FALSE's number, and leaves the kept outcome alone
  module.setFloat(2, -5.0f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0", "1=1"));
}

TEST_F(Threshold, EveryOpenStartsTheKeptOutcomeFalse) {
  host::GuiModule& first = add("zol_gf2gb");
  first.setFloat(1, 1.0f);  // TRUE under "Eq to TH"
  first.setInt(3, 2);
  EXPECT_THAT(takeWriteTexts(first), ElementsAre("2=1", "2=1"));
  const auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gf2gb"), saved);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\"",
                                                    "3:choices=\"Eq to TH=0,TH or Less\""));
  restored.setFloat(1, 1.0f);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("2=0"));
}

TEST_F(Threshold, RestoredModuleReadsEveryParameter) {
  host::GuiModule& first = add("zol_gi2gb");
  first.setInt(0, 5);
  first.setInt(3, 1);
  first.setInt(4, 100);
  first.setInt(5, 1);
  first.setInt(6, -1);
  first.setInt(7, 1);
  const auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gi2gb"), saved);
  restored.takeWrites();
  restored.setInt(1, 100);  // at the threshold: FALSE, inverted TRUE
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=1", "2=1"));
  restored.setInt(1, 101);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=-1", "2=0"));
}

}  // namespace
}  // namespace zol
