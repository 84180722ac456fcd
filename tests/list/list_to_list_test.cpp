// zol_gl2gl: the source list read from the right pin, "List Choices" shown on the left pin, and
// choice numbers passed between the two.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "list_test_support.h"
#include "list_to_list_converter.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr const char* passingModeChoicesWrite = "0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\"";

struct ReadCase {
  const char* text;
  std::vector<std::string> names;
  std::vector<int32_t> values;
};

TEST(ListToListRules, ReadChoicesNumbersEntriesAsTheHostDoes) {
  const ReadCase cases[] = {
      {"up=3,down", {"up", "down"}, {3, 4}},
      {"x=010", {"x"}, {8}},
      {",a,,b,", {"a", "b"}, {0, 1}},
      {"a=-3,b", {"a", "b"}, {-3, -2}},
      {"x=abc,y", {"x", "y"}, {0, 1}},
      {"=5", {"=5"}, {0}},
      {" Big Band ,b=7", {" Big Band ", "b"}, {0, 7}},  // names stay as typed
      {"top=2147483647,over", {"top", "over"}, {INT32_MAX, INT32_MIN}},
      {"", {"<No List>"}, {0}},
      {",,,", {"<No List>"}, {0}},
  };
  for (const ReadCase& c : cases) {
    const ChoiceList list = readChoices(c.text);
    EXPECT_EQ(list_testing::namesOf(list), c.names) << c.text;
    EXPECT_EQ(list_testing::valuesOf(list), c.values) << c.text;
  }
}

TEST(ListToListRules, SnapFindsTheNearestValueAndKeepsTheEarlierOnTies) {
  const ChoiceList fiveAndTen = readChoices("a=5,b=10");
  EXPECT_EQ(snapToChoice(fiveAndTen, 0), 5);
  EXPECT_EQ(snapToChoice(fiveAndTen, 7), 5);
  EXPECT_EQ(snapToChoice(fiveAndTen, 8), 10);
  EXPECT_EQ(snapToChoice(readChoices("c=2,a=0"), 1), 2);
}

TEST(ListToListRules, SnapMeasuresFarApartValuesWithoutOverflow) {
  // Distances up to 4294967295: a 32-bit difference would wrap and pick the farthest entry.
  EXPECT_EQ(snapToChoice(readChoices("hi=2147483647,mid=100"), INT32_MIN), 100);
  EXPECT_EQ(snapToChoice(readChoices("lo=-2147483648,zero=0"), INT32_MAX), 0);
  EXPECT_EQ(snapToChoice(readChoices("lo=-2147483648,hi=2147483647"), 0), INT32_MAX);
  EXPECT_EQ(snapToChoice(readChoices("lo=-2147483648,hi=2147483647"), -1), INT32_MIN);
}

class ListToList : public ::testing::Test {
protected:
  host::GuiModule& add() {
    host::GuiModule& module = host.add(testing::library("zol_gl2gl"));
    module.takeWrites();
    return module;
  }
  // A module whose right pin is wired to a list with the given choices; "List Choices" follows it.
  host::GuiModule& addConnected(const std::string& source, int32_t mode, bool check) {
    host::GuiModule& module = add();
    module.connectList(2, source);
    module.setBool(3, check);
    module.setInt(0, mode);
    module.takeWrites();
    return module;
  }
  host::Host host;
};

TEST_F(ListToList, AboutTextAndName) {
  list_testing::expectAbout(
      "zol_gl2gl", "ZOL GuiList2GuiList", "ZOL GuiList To GuiList - v1.2.0", "20-Aug-06",
      {"Transmits incoming gui list choices to gui list pins, allowing you to modify list choices.",
       "You can modify the list in the 'List Choices' field. The format is 'word=value,word=value', etc. The default "
       "value, set anytime a list is connected, shows the list in the original format. If you wish to reorder a list, "
       "or remove entries from anywhere but the end of the list, you will need to enter the correct values for the "
       "other entries on the list.",
       "'Check For Valid Choice' ensures that the value output by this module matches one of the available choices "
       "on the opposite list from the one that was last changed. Due to the way that this is checked, it might be a "
       "value that you've removed from the 'List Choices' field, and thus will blank out the list choice to the left "
       "side.",
       "After changing a list, you may need to operate the list once before saving, to have it display a choice. If "
       "the choice it was on is no longer available, it will blank out, and continue to output the old value. "
       "Selecting a different choice will fix this.",
       "The Update pin controls how the list is updated. Keep it off (FALSE) if the list this module is attached to "
       "does not change. Toggle it to TRUE momentarily to update the list immediately. Set it to TRUE constantly to "
       "keep the list up to date.",
       "Parameter changes reflect in the output immediately."});
}

TEST_F(ListToList, NewModuleDeclaresPinsWritesDefaultsAndShowsAnEmptyLeftList) {
  host::GuiModule& module = host.add(testing::library("zol_gl2gl"));
  list_testing::expectPins(module, {{0, 3, "Passing Mode"},
                                    {0, 0, "List"},
                                    {0, 1, "List"},
                                    {4, 3, "Check For Valid Choice"},
                                    {1, 0, "List Choices"},
                                    {4, 0, "Update"}});
  EXPECT_THAT(takeWriteTexts(module),
              ElementsAre("0=0", "1=0", "2=0", "3=1", "4=\"\"", "5=0", passingModeChoicesWrite, "1:choices=\"\""));
  // Both lists read as "<No List>" = 0: any choice snaps to 0.
  module.setInt(0, 2);
  module.setInt(1, 7);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setInt(2, -4);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=0"));
}

using list_testing::WriteOrderCase;

class ListToListWriteOrder : public ListToList, public ::testing::WithParamInterface<WriteOrderCase> {};

TEST_P(ListToListWriteOrder, PinOneIsAlwaysWrittenBeforePinTwo) {
  const WriteOrderCase& c = GetParam();
  host::GuiModule& module = addConnected("a,b,c", c.mode, true);
  if (c.changed == Side::Left) {
    module.setInt(1, 1);
  } else {
    module.setInt(2, 2);
  }
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.writes));
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, ListToListWriteOrder,
    ::testing::Values(WriteOrderCase{0, Side::Left, {"2=1"}}, WriteOrderCase{1, Side::Left, {}},
                      WriteOrderCase{2, Side::Left, {"2=1"}}, WriteOrderCase{3, Side::Left, {"1=1", "2=1"}},
                      WriteOrderCase{4, Side::Left, {"1=1"}}, WriteOrderCase{5, Side::Left, {"1=1", "2=1"}},
                      WriteOrderCase{6, Side::Left, {}}, WriteOrderCase{-1, Side::Left, {}},
                      WriteOrderCase{0, Side::Right, {}}, WriteOrderCase{1, Side::Right, {"1=2"}},
                      WriteOrderCase{2, Side::Right, {"1=2"}}, WriteOrderCase{3, Side::Right, {"2=2"}},
                      WriteOrderCase{4, Side::Right, {"1=2", "2=2"}}, WriteOrderCase{5, Side::Right, {"1=2", "2=2"}},
                      WriteOrderCase{6, Side::Right, {}}));

TEST_F(ListToList, CheckMatchesEachSideAgainstTheOppositeList) {
  host::GuiModule& module = addConnected("a,b,c", 2, true);
  module.setText(4, "c=2,a=0");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1:choices=\"c=2,a=0\""));
  module.setInt(1, 2);  // c on the left: the source has 2
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=2"));
  module.setInt(2, 1);  // b on the right: 2 and 0 are equally near, c stands first in "List Choices"
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=2"));
  module.setInt(1, 1);  // a left value the left list lacks is still one the source offers
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1"));
  module.setBool(3, false);  // re-sends from the left, now unchecked
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1"));
  module.setInt(1, 99);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=99"));
}

TEST_F(ListToList, CheckSnapsToTheNearestSourceValue) {
  host::GuiModule& module = addConnected("x=5,y=10", 0, true);
  for (const auto& [chosen, sent] :
       std::vector<std::pair<int32_t, int32_t>>{{0, 5}, {7, 5}, {8, 10}, {INT32_MIN, 5}, {INT32_MAX, 10}}) {
    module.setInt(1, chosen);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=" + std::to_string(sent))) << chosen;
  }
}

TEST_F(ListToList, ParameterChangesResendTheLastSideAtOnce) {
  host::GuiModule& module = addConnected("a,b,c", 1, true);
  module.setInt(1, 2);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
  module.setInt(0, 0);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=2"));
  module.setText(4, "a=0,b=1");  // a changed "List Choices" re-sends too
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1:choices=\"a=0,b=1\"", "2=2"));
}

TEST_F(ListToList, ConnectionRewritesBothListsUnderTheGuard) {
  for (const host::ReportMode mode : list_testing::allReportModes) {
    host::Host reporting(mode);
    host::GuiModule& module = reporting.add(testing::library("zol_gl2gl"));
    module.setInt(0, 5);
    module.setText(4, "edited=3");
    module.takeWrites();
    module.connectList(2, "a=5,b,c", 6);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre("4=\"a=5,b,c\"", "1:choices=\"a=5,b,c\"", "2=5", "1=5"))
        << list_testing::describe(mode);
    EXPECT_EQ(module.text(4), "a=5,b,c");
    module.connectList(1, "ignored", 1);  // the left pin's connections change nothing
    EXPECT_THAT(takeWriteTexts(module), IsEmpty()) << list_testing::describe(mode);
    module.disconnect(2);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre("1:choices=\"<No List>\"", "4=\"<No List>\"", "2=0", "1=0"))
        << list_testing::describe(mode);
    module.setInt(1, 6);  // both lists now read "<No List>" = 0
    EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=0", "2=0")) << list_testing::describe(mode);
    EXPECT_THAT(reporting.faults(), IsEmpty());
  }
}

TEST_F(ListToList, WiresOfOtherPinsKeepTheEditedListChoices) {
  host::GuiModule& module = addConnected("a,b,c", 0, true);
  module.setText(4, "c=2");
  module.setInt(1, 2);
  module.takeWrites();
  for (const int32_t pin : {0, 3, 5}) {
    module.connectList(pin, "", module.intValue(pin));  // e.g. a button wired to Update
    module.disconnect(pin);
  }
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
  EXPECT_EQ(module.text(4), "c=2");
  EXPECT_EQ(module.choices(1), "c=2");
  EXPECT_EQ(module.intValue(1), 2);
}

// A module saved with an empty "List Choices" while its right pin offers 'a,b,c'.
std::vector<host::SavedPin> savedWithEmptyListChoices(host::Host& host, bool update) {
  host::GuiModule& first = host.add(testing::library("zol_gl2gl"));
  first.connectList(2, "a,b,c");
  first.setText(4, "");
  first.setBool(5, update);
  auto saved = first.savePins();
  first.close();
  return saved;
}

TEST_F(ListToList, RestoredOpenRefillsEmptyListChoicesAndItsWritesMayComeBack) {
  // The guard ends before "List Choices" is refilled, so a reporting host runs the pin-change step,
  // which shows the new text on the left list once more.
  const struct {
    host::ReportMode mode;
    std::vector<std::string> writes;
  } cases[] = {
      {host::ReportMode::Always,
       {passingModeChoicesWrite, "4=\"a,b,c\"", "1:choices=\"a,b,c\"", "1:choices=\"a,b,c\""}},
      {host::ReportMode::OnChange,
       {passingModeChoicesWrite, "4=\"a,b,c\"", "1:choices=\"a,b,c\"", "1:choices=\"a,b,c\""}},
      {host::ReportMode::Never, {passingModeChoicesWrite, "4=\"a,b,c\"", "1:choices=\"a,b,c\""}},
  };
  for (const auto& c : cases) {
    host::Host reporting(c.mode);
    const auto saved = savedWithEmptyListChoices(reporting, false);
    host::GuiModule& restored = reporting.restore(testing::library("zol_gl2gl"), saved);
    EXPECT_THAT(takeWriteTexts(restored), ElementsAreArray(c.writes)) << list_testing::describe(c.mode);
    EXPECT_EQ(restored.text(4), "a,b,c");
  }
}

TEST_F(ListToList, ListChoicesFilledAtOpenFollowTheSourceWhileUpdateIsOn) {
  const auto saved = savedWithEmptyListChoices(host, true);
  host::GuiModule& module = host.restore(testing::library("zol_gl2gl"), saved);
  module.takeWrites();
  module.setText(4, "b=1");  // snaps back to the source text at once
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1:choices=\"b=1\"", "4=\"a,b,c\"", "1:choices=\"a,b,c\""));
  module.changeConnectedChoices(2, "x=5,y=10");
  module.setInt(0, 0);  // any pin change reads the source again
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("4=\"x=5,y=10\"", "1:choices=\"x=5,y=10\""));
  module.setInt(1, 7);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("4=\"x=5,y=10\"", "1:choices=\"x=5,y=10\"", "2=5"));
}

TEST_F(ListToList, UpdateReadsTheSourceButLeavesEditedChoicesAlone) {
  host::GuiModule& module = addConnected("a,b,c", 0, true);  // filled by the connection: not following
  module.setText(4, "b=1");
  module.changeConnectedChoices(2, "x=5,y=10");
  module.setInt(1, 7);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1:choices=\"b=1\"", "2=2"));  // the old source 0, 1, 2
  module.setBool(5, true);  // reads the source at once and re-sends
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=5"));
  EXPECT_EQ(module.text(4), "b=1");
}

TEST_F(ListToList, RestoredOpenWritesNoDefaultsAndKeepsTheSettings) {
  host::GuiModule& first = addConnected("a=5,b,c", 2, false);
  first.setText(4, "c=7,a=5");
  auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gl2gl"), saved);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre(passingModeChoicesWrite, "1:choices=\"c=7,a=5\""));
  restored.setInt(2, 6);  // check off, L<->R
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=6"));
}

TEST_F(ListToList, PatchWithoutAnUpdatePinOpens) {
  host::GuiModule& first = addConnected("a,b,c", 0, true);
  auto saved = first.savePins();
  first.close();
  saved.pop_back();  // an older patch: no Update pin
  host::GuiModule& restored = host.restore(testing::library("zol_gl2gl"), saved);
  restored.setInt(1, 9);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre(passingModeChoicesWrite, "1:choices=\"a,b,c\"", "2=2"));
}

TEST_F(ListToList, SourceListsLongerThanAThousandCharactersArriveWhole) {
  std::string source;
  for (int i = 0; i < 300; ++i) source += (i > 0 ? ",entry" : "entry") + std::to_string(i);
  ASSERT_GT(source.size(), 2000u);
  host::GuiModule& module = addConnected(source, 0, true);
  EXPECT_EQ(module.text(4), source);
  EXPECT_EQ(module.choices(1), source);
  module.setInt(1, 299);  // the last entry is known, so the check lets it pass
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=299"));
}

}  // namespace
}  // namespace zol
