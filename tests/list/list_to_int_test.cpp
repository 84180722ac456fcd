// zol_gl2gi: its rules directly, and the module through the stand-in host and its real exports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "list_to_int_converter.h"
#include "module_checks.h"
#include "test_support.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const char* const ichi = "Ichi=1,Ni,San,Shi,Go,Ju=10";  // 1, 2, 3, 4, 5, 10
const std::string defaultNames = "Zero,One,Two,Three,Four,Five,Six,Seven,Eight,Nine,Ten";

TEST(ListToIntRules, ListsAreNumberedAt32BitsWithNamesAsTyped) {
  const ChoiceList list = readListToIntChoices(" a =99999999999,b,c=-3,d");
  ASSERT_EQ(list.count(), 4);
  EXPECT_EQ(list[0].name, " a ");
  EXPECT_EQ(list[0].valueNumber, INT_MAX);  // saturated
  EXPECT_EQ(list[1].valueNumber, INT_MIN);  // the running number wraps
  EXPECT_EQ(list[2].valueNumber, -3);
  EXPECT_EQ(list[3].valueNumber, -2);
  EXPECT_EQ(readListToIntChoices("Far=65536,Near")[1].valueNumber, 65537);
  const ChoiceList placeholder = readListToIntChoices(",,");
  ASSERT_EQ(placeholder.count(), 1);
  EXPECT_EQ(placeholder.joinNames(), "<NO LIST>");
}

struct PositionCase {
  const char* list;
  int32_t chooseBy;
  int32_t position;
  int32_t value;
};

class ListPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ListPositions, ValueOfTheEntryOrThePositionAsItCame) {
  const PositionCase& c = GetParam();
  ListToIntSettings settings;
  settings.chooseBy = c.chooseBy;
  EXPECT_EQ(listPositionToInt(c.position, readListToIntChoices(c.list), settings), c.value);
}

INSTANTIATE_TEST_SUITE_P(Examples, ListPositions,
                         ::testing::Values(PositionCase{defaultListToIntChoices, chooseByValue, 4, 4},
                                           PositionCase{defaultListToIntChoices, chooseByIndex, 4, 4},
                                           PositionCase{ichi, chooseByValue, 5, 10},
                                           PositionCase{ichi, chooseByValue, 99, 10},
                                           PositionCase{ichi, chooseByValue, -1, 1},
                                           PositionCase{ichi, chooseByValue, 65536, 1},  // wraps to position 0
                                           PositionCase{ichi, chooseByValue, 65540, 5},
                                           PositionCase{ichi, chooseByIndex, 99, 99},  // not bounded
                                           PositionCase{ichi, chooseByIndex, -7, -7},
                                           PositionCase{ichi, 2, 1, 2}));  // anything but Index is Value

struct IntCase {
  const char* list;
  int32_t chooseBy;
  bool checkValid;
  int32_t value;
  int32_t listIndex;
  int32_t intValue;
};

void PrintTo(const IntCase& c, std::ostream* out) {
  *out << "list '" << c.list << "', choose by " << c.chooseBy << ", check " << c.checkValid << ", int " << c.value;
}

class IntSelections : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntSelections, PositionForTheListAndNumberFedBack) {
  const IntCase& c = GetParam();
  ListToIntSettings settings;
  settings.chooseBy = c.chooseBy;
  settings.checkValid = c.checkValid;
  const ListSelection selection = intToListSelection(c.value, readListToIntChoices(c.list), settings);
  EXPECT_EQ(selection.listIndex, c.listIndex);
  EXPECT_EQ(selection.intValue, c.intValue);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, IntSelections,
    ::testing::Values(IntCase{defaultListToIntChoices, chooseByValue, true, 7, 7, 7},
                      IntCase{defaultListToIntChoices, chooseByValue, true, 15, 10, 10},
                      IntCase{defaultListToIntChoices, chooseByValue, true, -4, 0, 0},
                      IntCase{ichi, chooseByValue, true, 7, 4, 5}, IntCase{ichi, chooseByValue, true, 8, 5, 10},
                      IntCase{"a=0,b=10", chooseByValue, true, 5, 0, 0},  // a tie: the earlier entry
                      IntCase{"a=10,b=0", chooseByValue, true, 5, 0, 10}, IntCase{ichi, chooseByValue, false, 3, 2, 3},
                      IntCase{ichi, chooseByValue, false, 7, 7, 1},  // no entry: the number is the position
                      IntCase{ichi, chooseByValue, false, -5, -5, 1},
                      IntCase{"Far=65536,Near", chooseByValue, false, 65536, 0, 65536},
                      IntCase{"Far=65536,Near", chooseByValue, false, 65537, 1, 65537},
                      IntCase{"Far=65536,Near", chooseByValue, false, 0, 0, 65536},
                      IntCase{"Far=65536,Near", chooseByValue, true, 1, 0, 65536},  // no 16-bit reduction
                      IntCase{ichi, chooseByIndex, true, -3, 0, 0}, IntCase{ichi, chooseByIndex, false, 99, 5, 5},
                      IntCase{ichi, chooseByIndex, true, 65536, 5, 5},
                      IntCase{ichi, chooseByIndex, true, INT_MIN, 0, 0},
                      // Values far apart: the distances do not overflow.
                      IntCase{"lo=-2147483648,hi=2147483647", chooseByValue, true, 0, 1, INT_MAX},
                      IntCase{"lo=-2147483648,hi=2147483647", chooseByValue, true, -1, 0, INT_MIN},
                      IntCase{"lo=-2147483648,hi=2147483647", chooseByValue, true, INT_MAX, 1, INT_MAX},
                      IntCase{",", chooseByValue, true, 42, 0, 0}, IntCase{",", chooseByValue, false, 42, 42, 0}));

// ---- The module --------------------------------------------------------------------------------

const std::string defaultListWrite = std::string("5=\"") + defaultListToIntChoices + "\"";

class ListToInt : public ::testing::Test {
protected:
  host::GuiModule& add(const char* listChoices = nullptr) {
    host::GuiModule& module = host.add(testing::library("zol_gl2gi"));
    if (listChoices != nullptr) module.setText(5, listChoices);
    module.takeWrites();
    return module;
  }
  host::Host host;
};

TEST_F(ListToInt, NameAndAboutText) {
  testing::expectModuleText(
      "zol_gl2gi", "ZOL GuiList2GuiInt", "ZOL GuiList To GuiInt - v1.1.1", "24-Dec-05",
      {"Converts list choices to integers, and vice versa, dependant on choices made in the parameters.",
       "You can enter your own list in the 'List Choices' field. The format is 'word=value,word=value', etc. For "
       "example, you could put 'Ichi=1,Ni,San,Shi,Go,Ju=10' to count from 1 to 5, and 10, in Japanese. If no value "
       "is noted, then the value increases by one for each number, as shown in the example.",
       "Parameter changes reflect in the output immediately."});
}

TEST_F(ListToInt, NewModuleDeclaresPinsWritesDefaultsAndShowsTheNames) {
  host::GuiModule& module = host.add(testing::library("zol_gl2gi"));
  testing::expectDeclaredPins(module, {{0, 3, "Passing Mode"},
                                       {0, 0, "List"},
                                       {8, 1, "Int"},
                                       {0, 3, "Choose by "},
                                       {4, 3, "Check For Valid Choice"},
                                       {1, 3, "List Choices"}});
  EXPECT_THAT(takeWriteTexts(module),
              ElementsAre("0=0", "1=0", "2=0", "3=0", "4=1", defaultListWrite, testing::passingModeChoicesWrite,
                          "3:choices=\"Value,Index\"", std::string("1:choices=\"") + defaultListToIntChoices + "\"",
                          "1:choices=\"" + defaultNames + "\""));
}

struct ModeCase {
  int32_t mode;
  std::vector<std::string> leftWrites;   // List pin set to position 4 (Go = 5)
  std::vector<std::string> rightWrites;  // Int pin set to 7: Go, fed back as 5
};

class ListToIntModes : public ListToInt, public ::testing::WithParamInterface<ModeCase> {};

// The List pin never takes feedback: a list change writes only the Int pin, in every mode.
TEST_P(ListToIntModes, WritesInOrder) {
  const ModeCase& c = GetParam();
  host::GuiModule& module = add(ichi);
  module.setInt(0, c.mode);
  module.setInt(1, 4);
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.leftWrites));
  module.setInt(2, 7);
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.rightWrites));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ListToIntModes,
                         ::testing::Values(ModeCase{0, {"2=5"}, {}}, ModeCase{1, {}, {"1=4"}},
                                           ModeCase{2, {"2=5"}, {"1=4"}}, ModeCase{3, {"2=5"}, {"2=5"}},
                                           ModeCase{4, {}, {"2=5", "1=4"}}, ModeCase{5, {"2=5"}, {"2=5", "1=4"}},
                                           ModeCase{6, {}, {}}, ModeCase{INT_MIN, {}, {}}));

TEST_F(ListToInt, ParameterChangesResendAtOnce) {
  host::GuiModule& module = add(ichi);
  module.setInt(0, 1);
  module.setInt(2, 7);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=4"));
  module.setBool(4, false);  // 7 is no value of the list: it goes to the List pin as a position
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=7"));
  module.setInt(3, 1);  // Index: 7 is bounded to the last position
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=5"));
  module.setInt(0, 4);  // with feedback the bounded position comes back to the Int pin first
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=5", "1=5"));
}

TEST_F(ListToInt, NothingIsWrittenBeforeTheFirstValueChange) {
  host::GuiModule& module = add();
  module.setInt(3, 1);
  module.setBool(4, false);
  module.setInt(0, 5);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

TEST_F(ListToInt, ListChoicesChangesRebuildAndAnEmptiedTextComesBack) {
  host::GuiModule& module = add();
  module.setInt(1, 3);
  module.takeWrites();
  module.setText(5, ichi);
  EXPECT_THAT(takeWriteTexts(module),
              ElementsAre(std::string("1:choices=\"") + ichi + "\"", "1:choices=\"Ichi,Ni,San,Shi,Go,Ju\"", "2=4"));
  module.setText(5, "");
  EXPECT_THAT(takeWriteTexts(module),
              ElementsAre(defaultListWrite, std::string("1:choices=\"") + defaultListToIntChoices + "\"",
                          "1:choices=\"" + defaultNames + "\"", "2=3"));
  module.setText(5, ",,");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1:choices=\",,\"", "1:choices=\"<NO LIST>\"", "2=0"));
}

// The list is read back from the List pin through the 999-byte buffers.
TEST_F(ListToInt, LongListChoicesKeepOnlyTheWholeEntriesTheHostGivesBack) {
  std::string choices = "a=1000,";
  for (int i = 0; i < 494; ++i) choices += "a,";
  choices += "b=12345,c";  // the read-back ends in 'b=12'
  host::GuiModule& module = add(choices.c_str());
  const std::string names = module.choices(1);
  EXPECT_EQ(names.find('b'), std::string::npos);
  EXPECT_EQ(names.size(), 495u * 2 - 1);
  module.setInt(0, 1);
  module.setInt(2, 12);  // with b=12 kept this would select b
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=0"));
  module.setInt(2, 1494);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=494"));
}

TEST_F(ListToInt, ConnectionsChangeNothing) {
  host::GuiModule& module = add(ichi);
  module.setInt(1, 2);
  module.takeWrites();
  module.connectList(2, std::string("x,y"));
  module.connectList(3, std::string("x,y"));
  module.disconnect(3);
  module.disconnect(1);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

TEST_F(ListToInt, RestoredOpenWritesNoDefaultsAndRebuildsFromTheSavedText) {
  host::GuiModule& first = add(ichi);
  first.setInt(3, 1);
  first.setInt(0, 2);
  const auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gl2gi"), saved);
  EXPECT_THAT(takeWriteTexts(restored),
              ElementsAre(testing::passingModeChoicesWrite, "3:choices=\"Value,Index\"",
                          std::string("1:choices=\"") + ichi + "\"", "1:choices=\"Ichi,Ni,San,Shi,Go,Ju\""));
  restored.setInt(2, 3);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=3"));
}

TEST_F(ListToInt, RestoredOpenRefillsAnEmptyListChoices) {
  for (const host::ReportMode mode : {host::ReportMode::Always, host::ReportMode::OnChange, host::ReportMode::Never}) {
    host::Host reporting(mode);
    host::GuiModule& first = reporting.add(testing::library("zol_gl2gi"));
    auto saved = first.savePins();
    saved[5].text.clear();
    host::GuiModule& restored = reporting.restore(testing::library("zol_gl2gi"), saved);
    EXPECT_EQ(restored.text(5), defaultListToIntChoices);
    EXPECT_EQ(restored.choices(1), defaultNames);
    restored.setInt(1, 6);
    EXPECT_EQ(restored.intValue(2), 6);
    EXPECT_TRUE(reporting.faults().empty());
  }
}

}  // namespace
}  // namespace zol
