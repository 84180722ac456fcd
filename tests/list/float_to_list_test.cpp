// zol_gf2gl: a float driving a connected list by value or by position, with the three rounding modes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "float_to_list_converter.h"
#include "list_test_support.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr const char* passingModeChoicesWrite = "0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\"";
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

ChoiceList connectedList(const char* text) { return parseNumberedChoices(text, {.width = ValueWidth::Bits16}); }

FloatToListSettings settings(int32_t chooseBy, bool checkValid, int32_t roundingMode) {
  return {chooseBy, checkValid, roundingOffset(roundingMode)};
}

struct FloatCase {
  float input;
  FloatToListSettings settings;
  int32_t listValue;
  float feedback;
};

TEST(FloatToListRules, FloatsSelectByRoundedValueOrPosition) {
  const ChoiceList list = connectedList("Off,Low=10,High=20");
  const FloatCase cases[] = {
      // Value, check on: the nearest value, the earlier on ties.
      {12.7f, settings(0, true, 0), 10, 10.0f},
      {12.7f, settings(0, true, 1), 10, 10.0f},  // 13
      {16.0f, settings(0, true, 0), 20, 20.0f},
      {15.0f, settings(0, true, 0), 10, 10.0f},
      {14.9f, settings(0, true, 2), 10, 10.0f},  // 15
      {-7.0f, settings(0, true, 0), 0, 0.0f},
      // Value, check off: the rounded number, whether or not an entry has it.
      {123.4f, settings(0, false, 0), 123, 123.0f},
      {-2.5f, settings(0, false, 0), -3, -3.0f},
      {-2.5f, settings(0, false, 1), -2, -2.0f},
      {2.1f, settings(0, false, 2), 3, 3.0f},
      {3.0e9f, settings(0, false, 0), INT32_MAX, 2147483648.0f},
      {-infinity, settings(0, false, 0), INT32_MIN, -2147483648.0f},
      {notANumber, settings(0, false, 1), 0, 0.0f},
      // Index: the value at the rounded position, bounded to the list; the position comes back.
      {1.6f, settings(1, true, 1), 20, 2.0f},
      {1.6f, settings(1, false, 0), 10, 1.0f},
      {-3.0f, settings(1, true, 0), 0, 0.0f},
      {9.0f, settings(1, true, 0), 20, 2.0f},
      // Positions are read in 16 bits first: 65536 is position 0, and the saturated 2147483647 is -1.
      {65536.0f, settings(1, false, 0), 0, 0.0f},
      {65538.0f, settings(1, false, 0), 20, 2.0f},
      {3.0e9f, settings(1, false, 2), 0, 0.0f},
      {infinity, settings(1, true, 0), 0, 0.0f},
      {notANumber, settings(1, true, 0), 0, 0.0f},
      // "Choose by " values other than Index choose by value.
      {1.6f, settings(7, false, 1), 2, 2.0f},
  };
  for (const FloatCase& c : cases) {
    const FloatChoice choice = floatToListValue(c.input, list, c.settings);
    EXPECT_EQ(choice.listValue, c.listValue) << c.input << " by " << c.settings.chooseBy;
    EXPECT_EQ(choice.feedback, c.feedback) << c.input << " by " << c.settings.chooseBy;
  }
}

TEST(FloatToListRules, ValuesCompareInSixteenBits) {
  // The connected list's values are 16-bit: 65536 is held as 0, 65535 as -1.
  const ChoiceList list = connectedList("a=65536,b,c=65535");
  EXPECT_EQ(listValueToFloat(65536, list, chooseByIndex), 0.0f);
  EXPECT_EQ(listValueToFloat(1, list, chooseByIndex), 1.0f);
  EXPECT_EQ(listValueToFloat(-1, list, chooseByIndex), 2.0f);
  EXPECT_EQ(listValueToFloat(7, list, chooseByIndex), -1.0f);
  EXPECT_EQ(listValueToFloat(65536, list, chooseByValue), 65536.0f);
  EXPECT_EQ(floatToListValue(65537.0f, list, settings(0, true, 0)).listValue, 1);
}

TEST(FloatToListRules, NearestValueOfFarApartNumbersDoesNotOverflow) {
  const ChoiceList list = connectedList("low=-32768,high=32767");
  EXPECT_EQ(floatToListValue(32767.0f, list, settings(0, true, 0)).listValue, 32767);
  EXPECT_EQ(floatToListValue(-32768.0f, list, settings(0, true, 0)).listValue, -32768);
  EXPECT_EQ(floatToListValue(0.0f, list, settings(0, true, 0)).listValue, 32767);
}

class FloatToList : public ::testing::Test {
protected:
  host::GuiModule& add(const char* connected = nullptr, int32_t mode = 0) {
    host::GuiModule& module = host.add(testing::library("zol_gf2gl"));
    if (connected != nullptr) module.connectList(2, connected);
    module.setInt(0, mode);
    module.takeWrites();
    return module;
  }
  host::Host host;
};

TEST_F(FloatToList, AboutTextAndName) {
  list_testing::expectAbout(
      "zol_gf2gl", "ZOL GuiFloat2GuiList", "ZOL GuiFloat To GuiList - v1.2.0", "20-Aug-06",
      {"Converts floats to list choices, and vice versa, dependant on choices made in the parameters.",
       "The Update pin controls how the list is updated. Keep it off (FALSE) if the list this module is attached to "
       "does not change. Toggle it to TRUE momentarily to update the list immediately. Set it to TRUE constantly to "
       "keep the list up to date.",
       "Parameter changes reflect in the output immediately."});
}

TEST_F(FloatToList, NewModuleDeclaresPinsWritesDefaultsAndHoldsTheNoListEntry) {
  host::GuiModule& module = host.add(testing::library("zol_gf2gl"));
  list_testing::expectPins(module, {{0, 3, "Passing Mode"},
                                    {6, 0, "Float"},
                                    {0, 1, "List"},
                                    {0, 3, "Choose by "},
                                    {4, 3, "Check For Valid Choice"},
                                    {0, 3, "Rounding Mode"},
                                    {4, 0, "Update"}});
  EXPECT_THAT(takeWriteTexts(module),
              ElementsAre("0=0", "1=0", "2=0", "3=0", "4=1", "5=0", "6=0", passingModeChoicesWrite,
                          "3:choices=\"Value,Index\"", "5:choices=\"Truncate=0,Round Off,Round Up\""));
}

using list_testing::WriteOrderCase;

class FloatToListWriteOrder : public FloatToList, public ::testing::WithParamInterface<WriteOrderCase> {};

TEST_P(FloatToListWriteOrder, TheListPinNeverTakesFeedback) {
  const WriteOrderCase& c = GetParam();
  host::GuiModule& module = add("Off,Low=10,High=20", c.mode);
  if (c.changed == Side::Left) {
    module.setFloat(1, 12.7f);
  } else {
    module.setInt(2, 20);
  }
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.writes));
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, FloatToListWriteOrder,
    ::testing::Values(WriteOrderCase{0, Side::Left, {"2=10"}}, WriteOrderCase{1, Side::Left, {}},
                      WriteOrderCase{2, Side::Left, {"2=10"}}, WriteOrderCase{3, Side::Left, {"1=10", "2=10"}},
                      WriteOrderCase{4, Side::Left, {"1=10"}}, WriteOrderCase{5, Side::Left, {"1=10", "2=10"}},
                      WriteOrderCase{6, Side::Left, {}}, WriteOrderCase{0, Side::Right, {}},
                      WriteOrderCase{1, Side::Right, {"1=20"}}, WriteOrderCase{2, Side::Right, {"1=20"}},
                      WriteOrderCase{3, Side::Right, {}}, WriteOrderCase{4, Side::Right, {"1=20"}},
                      WriteOrderCase{5, Side::Right, {"1=20"}}, WriteOrderCase{-1, Side::Right, {}}));

TEST_F(FloatToList, ParameterChangesResendTheFloatAtOnce) {
  host::GuiModule& module = add("Off,Low=10,High=20", 0);
  module.setBool(4, false);
  module.setFloat(1, 12.5f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=12"));
  module.setInt(5, 1);  // Round Off
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=13"));
  module.setInt(5, 2);  // Round Up
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=13"));
  module.setBool(4, true);  // check on: 13 becomes 10
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=10"));
  module.setInt(3, 1);  // Index: position 13 is bounded to the last, 20 at position 2
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=20"));
  module.setInt(0, 3);  // with feedback the float shows the position
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=2", "2=20"));
}

TEST_F(FloatToList, ListChangesComeBackAsValueOrPosition) {
  host::GuiModule& module = add("Off,Low=10,High=20", 1);
  module.setInt(2, 10);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=10"));
  module.setInt(3, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=1"));
  module.setInt(2, 15);  // no entry has it
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=-1"));
}

TEST_F(FloatToList, ListIsReadWhenOperatedWhileOnlyThePlaceholderIsKnown) {
  host::GuiModule& module = add(nullptr, 2);
  module.setInt(3, 1);       // Index
  module.setFloat(1, 2.0f);  // no list yet: position 2 bounded to "<NO LIST>" = 0
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.changeConnectedChoices(2, "Low,Mid,High");  // wired without a connection event
  module.setInt(2, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=1"));
  module.setFloat(1, 2.0f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=2"));
}

TEST_F(FloatToList, UpdateReadsAChangedListAtOnceAndKeepsReadingIt) {
  host::GuiModule& module = add("Off,Low=10,High=20", 0);
  module.setFloat(1, 16.0f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=20"));
  module.changeConnectedChoices(2, "a=0,b=15,c=40");
  module.setFloat(1, 16.0f);  // the old list is still in use
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=20"));
  module.setBool(6, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=15"));
  module.changeConnectedChoices(2, "a=0,b=30");
  module.setFloat(1, 16.0f);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=30"));
}

TEST_F(FloatToList, ConnectionChangesWriteNothingInAnyReportMode) {
  for (const host::ReportMode mode : list_testing::allReportModes) {
    host::Host reporting(mode);
    host::GuiModule& module = reporting.add(testing::library("zol_gf2gl"));
    module.setFloat(1, 16.0f);
    module.takeWrites();
    module.connectList(2, "Off,Low=10,High=20", 0);
    EXPECT_THAT(takeWriteTexts(module), IsEmpty()) << list_testing::describe(mode);
    module.setFloat(1, 16.0f);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=20")) << list_testing::describe(mode);
    module.connectList(6, "", 0);  // another wire keeps the list
    module.disconnect(6);
    module.setFloat(1, 16.0f);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=20")) << list_testing::describe(mode);
    module.disconnect(2);  // the List pin's own wire takes the list away
    EXPECT_THAT(takeWriteTexts(module), IsEmpty()) << list_testing::describe(mode);
    module.setFloat(1, 16.0f);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0")) << list_testing::describe(mode);
    EXPECT_THAT(reporting.faults(), IsEmpty());
  }
}

TEST_F(FloatToList, RestoredOpenWritesNoDefaultsAndReadsTheList) {
  host::GuiModule& first = add("Off,Low=10,High=20", 2);
  first.setInt(3, 1);
  first.setInt(5, 1);
  auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gf2gl"), saved);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre(passingModeChoicesWrite, "3:choices=\"Value,Index\"",
                                                    "5:choices=\"Truncate=0,Round Off,Round Up\""));
  restored.setFloat(1, 0.5f);  // Round Off and Index came back
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("2=10"));
  saved.pop_back();  // a patch from before the Update pin
  host::GuiModule& older = host.restore(testing::library("zol_gf2gl"), saved);
  older.takeWrites();
  older.setFloat(1, 1.5f);
  EXPECT_THAT(takeWriteTexts(older), ElementsAre("2=20"));
}

}  // namespace
}  // namespace zol
