// zol_gi2gf and zol_gf2gi through their real exports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "int_float_converter.h"
#include "test_support.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct RoundingCase {
  float input;
  int32_t truncate, roundOff, roundUp;
};

class RoundingTable : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundingTable, EachModeRoundsAsTheTableSays) {
  const RoundingCase& c = GetParam();
  EXPECT_EQ(roundToInteger(c.input, roundingOffset(0)), c.truncate);
  EXPECT_EQ(roundToInteger(c.input, roundingOffset(1)), c.roundOff);
  EXPECT_EQ(roundToInteger(c.input, roundingOffset(2)), c.roundUp);
}

INSTANTIATE_TEST_SUITE_P(Examples, RoundingTable,
                         ::testing::Values(RoundingCase{2.7f, 2, 3, 3}, RoundingCase{-2.7f, -3, -3, -2},
                                           RoundingCase{2.5f, 2, 3, 3}, RoundingCase{-2.5f, -3, -2, -2},
                                           RoundingCase{2.0f, 2, 2, 2}, RoundingCase{-1.5f, -2, -1, -1},
                                           RoundingCase{2.1f, 2, 2, 3}, RoundingCase{-0.5f, -1, 0, 0},
                                           RoundingCase{0.0f, 0, 0, 0}, RoundingCase{-0.0f, 0, 0, 0}));

TEST(Rounding, OffsetsHaveTheirExactBitPatterns) {
  EXPECT_EQ(roundingOffset(1), -8.940696716308594e-08);
  EXPECT_EQ(roundingOffset(2), -0.4999999701976776);
  EXPECT_EQ(roundingOffset(0), 0.49999991059303284);
  for (int32_t other : {3, -1, 1000, INT32_MIN}) EXPECT_EQ(roundingOffset(other), roundingOffset(0)) << other;
}

TEST(Rounding, FloatsJustBesideAnIntegerCountAsIt) {
  // Within about 9e-08 below an integer truncates to it; within about 3e-08 above rounds up to it.
  EXPECT_EQ(roundToInteger(std::nextafter(1.0f, 0.0f), roundingOffset(0)), 1);  // 6e-08 below 1
  EXPECT_EQ(roundToInteger(std::nextafter(3.0f, 0.0f), roundingOffset(0)), 2);  // 2.4e-07 below 3
  EXPECT_EQ(roundToInteger(1.0e-8f, roundingOffset(2)), 0);
  EXPECT_EQ(roundToInteger(1.0e-7f, roundingOffset(2)), 1);
}

TEST(Rounding, OutOfRangeSaturatesAndNanGivesZero) {
  for (int32_t mode : {0, 1, 2}) {
    const double offset = roundingOffset(mode);
    EXPECT_EQ(roundToInteger(3.0e9f, offset), INT32_MAX) << mode;
    EXPECT_EQ(roundToInteger(-3.0e9f, offset), INT32_MIN) << mode;
    EXPECT_EQ(roundToInteger(std::numeric_limits<float>::infinity(), offset), INT32_MAX) << mode;
    EXPECT_EQ(roundToInteger(-std::numeric_limits<float>::infinity(), offset), INT32_MIN) << mode;
    EXPECT_EQ(roundToInteger(std::numeric_limits<float>::quiet_NaN(), offset), 0) << mode;
    EXPECT_EQ(roundToInteger(2147483520.0f, offset), 2147483520) << mode;  // largest float below 2^31
    EXPECT_EQ(roundToInteger(-2147483648.0f, offset), INT32_MIN) << mode;
  }
}

class IntFloatModule : public ::testing::Test {
protected:
  host::GuiModule& add(const char* name) {
    host::GuiModule& module = host.add(testing::library(name));
    module.takeWrites();
    return module;
  }
  host::Host host;
};

TEST_F(IntFloatModule, NewModuleDeclaresPinsAndDefaults) {
  host::GuiModule& module = host.create(testing::library("zol_gf2gi"));
  module.open(false);
  ASSERT_EQ(module.pinCount(), 4);
  EXPECT_EQ(module.pin(0).name, "Passing Mode");
  EXPECT_EQ(module.pin(1).name, "Float");
  EXPECT_EQ(module.pin(1).dataType, 6);
  EXPECT_EQ(module.pin(1).direction, 0);
  EXPECT_EQ(module.pin(2).name, "Int");
  EXPECT_EQ(module.pin(2).dataType, 8);
  EXPECT_EQ(module.pin(2).direction, 1);
  EXPECT_EQ(module.pin(3).name, "Rounding Mode");
  EXPECT_EQ(module.pin(3).direction, 3);
  EXPECT_THAT(takeWriteTexts(module),
              ElementsAre("0=0", "1=0", "2=0", "3=0", "0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\"",
                          "3:choices=\"Truncate=0,Round Off,Round Up\""));
}

TEST_F(IntFloatModule, IntegerSideIsLeftInGi2gf) {
  host::GuiModule& module = add("zol_gi2gf");
  EXPECT_EQ(module.pin(1).name, "Int");
  EXPECT_EQ(module.pin(2).name, "Float");
  module.setInt(1, 16777217);  // 2^24 + 1 loses its lowest bit in the float
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=16777216"));
}

TEST_F(IntFloatModule, RoundUpWithFeedbackRewritesTheFloatFirst) {
  host::GuiModule& module = add("zol_gf2gi");
  module.setInt(3, 2);  // Round Up
  module.setInt(0, 3);  // L->R w/FB
  module.takeWrites();
  module.setFloat(1, 2.1f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=3", "2=3"));
}

TEST_F(IntFloatModule, FloatOnTheRightOfGi2gfTruncatesDownwards) {
  host::GuiModule& module = add("zol_gi2gf");
  module.setInt(0, 1);  // L<-R
  module.setFloat(2, -0.5f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=-1"));
}

TEST_F(IntFloatModule, RoundingModeChangeResendsAtOnce) {
  host::GuiModule& module = add("zol_gf2gi");
  module.setFloat(1, 2.5f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=2"));
  module.setInt(3, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=3"));
  module.setInt(3, 2);
  module.setFloat(1, 3.0e9f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=3", "2=2147483647"));
}

TEST_F(IntFloatModule, NothingIsWrittenBeforeTheFirstValueChange) {
  host::GuiModule& module = add("zol_gf2gi");
  module.setInt(3, 1);
  module.setInt(0, 5);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

TEST_F(IntFloatModule, RestoredOpenWritesNoDefaults) {
  host::GuiModule& first = add("zol_gf2gi");
  first.setInt(3, 2);
  first.setInt(0, 2);
  const auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gf2gi"), saved);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\"",
                                                    "3:choices=\"Truncate=0,Round Off,Round Up\""));
  restored.setFloat(1, 2.1f);  // Round Up and L<->R came back from the saved pins
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("2=3"));
}

}  // namespace
}  // namespace zol
