// zol_gb2gl: a boolean driving a connected list through the choices that stand for TRUE and FALSE.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bool_to_list_converter.h"
#include "list_test_support.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr const char* passingModeChoicesWrite = "0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\"";

TEST(BoolToListRules, ListValuesReadAsTruthValues) {
  const BoolChoices offFast{0, 6, false};
  EXPECT_TRUE(listValueToBool(6, offFast));
  EXPECT_FALSE(listValueToBool(0, offFast));
  EXPECT_FALSE(listValueToBool(5, offFast));
  EXPECT_TRUE(listValueToBool(5, BoolChoices{0, 6, true}));
  EXPECT_FALSE(listValueToBool(3, BoolChoices{3, 3, true}));  // FALSE wins when both are the same
  EXPECT_EQ(boolToListValue(true, offFast), 6);
  EXPECT_EQ(boolToListValue(false, offFast), 0);
}

TEST(BoolToListRules, TrueChoiceIsTheLastEntryUpToPosition1024) {
  const auto listOf = [](int entries) {
    std::string text;
    for (int entry = 0; entry < entries; ++entry) text += "e,";
    return parseNumberedChoices(text, {.width = ValueWidth::Bits16});
  };
  EXPECT_EQ(trueChoicePosition(listOf(1)), 0);
  EXPECT_EQ(trueChoicePosition(listOf(3)), 2);
  EXPECT_EQ(trueChoicePosition(listOf(1025)), 1024);
  EXPECT_EQ(trueChoicePosition(listOf(1026)), 1024);
  EXPECT_EQ(trueChoicePosition(listOf(5000)), 1024);
}

class BoolToList : public ::testing::Test {
protected:
  host::GuiModule& add(const char* connected = nullptr, int32_t mode = 0) {
    host::GuiModule& module = host.add(testing::library("zol_gb2gl"));
    if (connected != nullptr) module.connectList(2, connected);
    module.setInt(0, mode);
    module.takeWrites();
    return module;
  }
  host::Host host;
};

TEST_F(BoolToList, AboutTextAndName) {
  list_testing::expectAbout(
      "zol_gb2gl", "ZOL GuiBool2GuiList", "ZOL GuiBool To GuiList - v1.2.0", "20-Aug-06",
      {"Converts booleans to list choices, and vice versa, dependant on choices made in the parameters.",
       "The Update pin controls how the list is updated. Keep it off (FALSE) if the list this module is attached to "
       "does not change. Toggle it to TRUE momentarily to update the list immediately. Set it to TRUE constantly to "
       "keep the list up to date.",
       "Parameter changes reflect in the output immediately."});
}

TEST_F(BoolToList, NewModuleWritesPassingModeFirstAndShowsNoList) {
  host::GuiModule& module = host.add(testing::library("zol_gb2gl"));
  list_testing::expectPins(module, {{0, 3, "Passing Mode"},
                                    {4, 0, "Bool"},
                                    {0, 1, "List"},
                                    {0, 3, "Value if FALSE"},
                                    {0, 3, "Value if TRUE"},
                                    {0, 3, "Other choices are "},
                                    {4, 0, "Update"}});
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("0=0", "1=0", "2=0", "3=0", "4=0", "5=0", "6=0",
                                                  passingModeChoicesWrite, "5:choices=\"FALSE,TRUE\"",
                                                  "3:choices=\"<NO LIST>\"", "3=0", "4:choices=\"<NO LIST>\"", "4=0"));
  std::vector<std::string> order;
  for (const host::TranscriptEntry& entry : host.transcript()) {
    if (entry.kind != host::TranscriptEntry::Kind::Request) continue;
    if (entry.opcode == 8) order.push_back("declare " + entry.text);
    if (entry.opcode == 15 && entry.index == 0) order.push_back("write 0");
  }
  ASSERT_GE(order.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(order.begin(), order.begin() + 3),
              ElementsAre("declare Passing Mode", "write 0", "declare Bool"));
  module.setBool(1, true);  // without a list both choices are 0
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
}

TEST_F(BoolToList, ConnectionChoosesTheFirstAndLastChoices) {
  host::GuiModule& module = add("Off,Slow=5,Fast", 2);
  EXPECT_EQ(module.intValue(3), 0);
  EXPECT_EQ(module.intValue(4), 6);
  EXPECT_EQ(module.choices(3), "Off,Slow=5,Fast");
  EXPECT_EQ(module.choices(4), "Off,Slow=5,Fast");
  module.setBool(1, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=6"));
  module.setInt(2, 5);  // Slow: "Other choices are " FALSE
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=0"));
  module.setInt(2, 6);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=1"));
  module.setInt(2, 0);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=0"));
}

TEST_F(BoolToList, OtherChoicesWithFeedbackReplaceTheChoice) {
  host::GuiModule& module = add("Off,Slow=5,Fast", 5);
  module.setInt(5, 1);  // "Other choices are " TRUE; also reads the list again
  module.takeWrites();
  module.setInt(2, 5);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=6", "1=1"));
}

TEST_F(BoolToList, OneEntryListGivesFalseForItsOnlyChoice) {
  host::GuiModule& module = add("Only=9", 1);
  EXPECT_EQ(module.intValue(3), 9);
  EXPECT_EQ(module.intValue(4), 9);
  module.setInt(2, 9);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=0"));
}

using list_testing::WriteOrderCase;

class BoolToListWriteOrder : public BoolToList, public ::testing::WithParamInterface<WriteOrderCase> {};

TEST_P(BoolToListWriteOrder, FeedbackComesFirst) {
  const WriteOrderCase& c = GetParam();
  host::GuiModule& module = add("Off,Slow=5,Fast", c.mode);
  if (c.changed == Side::Left) {
    module.setBool(1, true);
  } else {
    module.setInt(2, 5);  // Slow stands for FALSE: Off is written back
  }
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.writes));
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, BoolToListWriteOrder,
    ::testing::Values(WriteOrderCase{0, Side::Left, {"2=6"}}, WriteOrderCase{1, Side::Left, {}},
                      WriteOrderCase{2, Side::Left, {"2=6"}}, WriteOrderCase{3, Side::Left, {"1=1", "2=6"}},
                      WriteOrderCase{4, Side::Left, {"1=1"}}, WriteOrderCase{5, Side::Left, {"1=1", "2=6"}},
                      WriteOrderCase{6, Side::Left, {}}, WriteOrderCase{0, Side::Right, {}},
                      WriteOrderCase{1, Side::Right, {"1=0"}}, WriteOrderCase{2, Side::Right, {"1=0"}},
                      WriteOrderCase{3, Side::Right, {"2=0"}}, WriteOrderCase{4, Side::Right, {"2=0", "1=0"}},
                      WriteOrderCase{5, Side::Right, {"2=0", "1=0"}}, WriteOrderCase{-2, Side::Right, {}}));

TEST_F(BoolToList, ChosenValuesResendAtOnce) {
  host::GuiModule& module = add("Off,Slow=5,Fast", 0);
  module.setBool(1, true);
  module.takeWrites();
  module.setInt(4, 5);  // the user makes Slow the TRUE choice
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=5"));
  module.setBool(1, false);
  module.setInt(3, 6);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0", "2=6"));
}

TEST_F(BoolToList, UpdateReadsTheListAndResetsTheChoicesOnEveryChange) {
  host::GuiModule& module = add("Off,Slow=5,Fast", 0);
  module.setInt(4, 5);
  module.changeConnectedChoices(2, "Stop=1,Go");
  module.setBool(1, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=5"));  // the old list, the user's choice
  module.setBool(6, true);
  EXPECT_THAT(takeWriteTexts(module),
              ElementsAre("3:choices=\"Stop=1,Go\"", "3=1", "4:choices=\"Stop=1,Go\"", "4=2", "2=2"));
  module.setInt(4, 1);  // reset at once by the next reading
  EXPECT_EQ(module.intValue(4), 2);
  EXPECT_THAT(takeWriteTexts(module),
              ElementsAre("3:choices=\"Stop=1,Go\"", "3=1", "4:choices=\"Stop=1,Go\"", "4=2", "2=2"));
}

TEST_F(BoolToList, ConnectionReadsTheListWithoutTheGuard) {
  // The reading writes "Value if FALSE" then "Value if TRUE"; a reporting host runs the pin-change
  // step for each, which re-sends the boolean with the choices known at that moment.
  const struct {
    host::ReportMode mode;
    std::vector<std::string> writes;
  } cases[] = {
      {host::ReportMode::Always,
       {"3:choices=\"Off,Slow=5,Fast\"", "3=0", "2=0", "4:choices=\"Off,Slow=5,Fast\"", "4=6", "2=6"}},
      {host::ReportMode::OnChange,
       {"3:choices=\"Off,Slow=5,Fast\"", "3=0", "4:choices=\"Off,Slow=5,Fast\"", "4=6", "2=6"}},
      {host::ReportMode::Never, {"3:choices=\"Off,Slow=5,Fast\"", "3=0", "4:choices=\"Off,Slow=5,Fast\"", "4=6"}},
  };
  for (const auto& c : cases) {
    host::Host reporting(c.mode);
    host::GuiModule& module = reporting.add(testing::library("zol_gb2gl"));
    module.setBool(1, true);
    module.takeWrites();
    module.connectList(2, "Off,Slow=5,Fast", 0);
    EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.writes)) << list_testing::describe(c.mode);
    EXPECT_THAT(reporting.faults(), IsEmpty());
  }
}

TEST_F(BoolToList, DisconnectingTheListShowsNoListAndKeepsTheLastList) {
  for (const host::ReportMode mode : list_testing::allReportModes) {
    host::Host reporting(mode);
    host::GuiModule& module = reporting.add(testing::library("zol_gb2gl"));
    module.connectList(2, "Off,Slow=5,Fast", 0);
    module.setBool(1, true);
    module.takeWrites();
    module.disconnect(6);  // another wire keeps the choices
    EXPECT_THAT(takeWriteTexts(module), IsEmpty()) << list_testing::describe(mode);
    module.disconnect(2);
    std::vector<std::string> expected = {"3:choices=\"<NO LIST>\"", "3=0"};
    if (mode == host::ReportMode::Always) expected.push_back("2=6");  // TRUE is still Fast here
    expected.push_back("4:choices=\"<NO LIST>\"");
    expected.push_back("4=0");
    if (mode != host::ReportMode::Never) expected.push_back("2=0");
    EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(expected)) << list_testing::describe(mode);
    // The last list is still held, so operating the List pin does not read it again (no rewrite of
    // the two choices).
    module.setInt(2, 5);
    EXPECT_THAT(takeWriteTexts(module), IsEmpty()) << list_testing::describe(mode);
  }
}

TEST_F(BoolToList, RestoredOpenWritesNoDefaultsButChoosesAnew) {
  host::GuiModule& first = add("Off,Slow=5,Fast", 2);
  first.setInt(4, 5);
  first.setInt(5, 1);
  const auto saved = first.savePins();
  first.close();
  host::Host quiet(host::ReportMode::Never);
  host::GuiModule& restored = quiet.restore(testing::library("zol_gb2gl"), saved);
  EXPECT_THAT(takeWriteTexts(restored),
              ElementsAre(passingModeChoicesWrite, "5:choices=\"FALSE,TRUE\"", "3:choices=\"Off,Slow=5,Fast\"", "3=0",
                          "4:choices=\"Off,Slow=5,Fast\"", "4=6"));
  restored.setInt(2, 5);  // "Other choices are " TRUE came back
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=1"));
}

}  // namespace
}  // namespace zol
