// zol_gt2gl: its reading rules directly, and the module through the stand-in host and its real exports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "module_checks.h"
#include "test_support.h"
#include "text_to_list_converter.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The List pin's choices as the converter reads them: names cleaned, 16-bit numbers.
ChoiceList connectedList(const char* text) {
  ChoiceList list = parseNumberedChoices(text, {.cleanNames = true, .width = ValueWidth::Bits16});
  return list.empty() ? numberedPlaceholderList(ValueWidth::Bits16) : list;
}

TextToListSettings settingsFor(int32_t chooseBy, bool checkValid = true, bool interpretText = false,
                               const char* otherConversions = "", bool retrieveListText = false) {
  TextToListSettings settings;
  settings.chooseBy = chooseBy;
  settings.checkValid = checkValid;
  settings.interpretText = interpretText;
  settings.otherConversions = readTextToListConversions(otherConversions);
  settings.retrieveListText = retrieveListText;
  return settings;
}

// ---- interpretNumber: the words tried, in order -------------------------------------------------

struct InterpretCase {
  const char* list;
  const char* otherConversions;
  const char* text;
  int32_t number;
  bool nameMatched;
};

void PrintTo(const InterpretCase& c, std::ostream* out) {
  *out << "list '" << c.list << "', other '" << c.otherConversions << "', text '" << c.text << "'";
}

class InterpretNumber : public ::testing::TestWithParam<InterpretCase> {};

// "Other Conversions", list names (a position), number words, ordinals (the value of entry N-1,
// bounded to the last entry); otherwise the integer read.
TEST_P(InterpretNumber, ChainInOrder) {
  const InterpretCase& c = GetParam();
  const InterpretedNumber read =
      interpretNumber(-99, c.text, connectedList(c.list), readTextToListConversions(c.otherConversions));
  EXPECT_EQ(read.number, c.number);
  EXPECT_EQ(read.nameMatched, c.nameMatched);
}

INSTANTIATE_TEST_SUITE_P(
    Chain, InterpretNumber,
    ::testing::Values(InterpretCase{"Low,Mid,High", "I=1,II,III,IV,V,X=10", "iv", 4, false},
                      InterpretCase{"Low,Mid,High", "I=1,II,III,IV,V,X=10", " X ", 10, false},
                      // A user word equal to a list name wins over the name.
                      InterpretCase{"Low,Mid,High", "mid=0", "Mid", 0, false},
                      InterpretCase{"Low,Mid,High", "", "mid", 1, true},
                      InterpretCase{"Low, Mid ,High", "", "MID", 1, true},  // names are cleaned
                      // A name wins over a number word.
                      InterpretCase{"Zero,One,Two", "", "two", 2, true},
                      InterpretCase{"Zero,One,Two", "", "twelve", 12, false},
                      InterpretCase{"a=5,b,c", "", "second", 6, false},     // a value, not a position
                      InterpretCase{"a=5,b,c", "", "Twentieth", 7, false},  // bounded to the last entry
                      InterpretCase{"a=5,b,c", "", "first", 5, false},
                      InterpretCase{"a=5,b,c", "", "zero", -99, false},  // no word: the integer read
                      InterpretCase{"a=5,b,c", "", "twenty one", -99, false},
                      InterpretCase{"", "", "first", 0, false}));  // the placeholder alone

// ---- readTextValue: the number for the List pin --------------------------------------------------

struct TextValueCase {
  const char* list;
  int32_t chooseBy;
  bool checkValid;
  bool interpretText;
  const char* text;
  int32_t value;
};

void PrintTo(const TextValueCase& c, std::ostream* out) {
  *out << "list '" << c.list << "', choose by " << c.chooseBy << ", check " << c.checkValid << ", interpret "
       << c.interpretText << ", text '" << c.text << "'";
}

class TextValues : public ::testing::TestWithParam<TextValueCase> {};

TEST_P(TextValues, NumberForTheListPin) {
  const TextValueCase& c = GetParam();
  EXPECT_EQ(readTextValue(c.text, connectedList(c.list), settingsFor(c.chooseBy, c.checkValid, c.interpretText)),
            c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, TextValues,
    ::testing::Values(TextValueCase{"Low,Mid,High", chooseByValue, true, false, "1", 1},
                      TextValueCase{"Low,Mid,High", chooseByValue, true, false, "7", 2},
                      TextValueCase{"Low,Mid,High", chooseByValue, true, false, "mid", 0},
                      TextValueCase{"Low,Mid,High", chooseByValue, true, true, "mid", 1},
                      TextValueCase{"Low,Mid,High", chooseByValue, false, false, "7", 7},
                      TextValueCase{"Low,Mid,High", chooseByIndex, true, false, "1", 1},
                      TextValueCase{"Low,Mid,High", chooseByIndex, true, false, "5", 2},
                      TextValueCase{"Low,Mid,High", chooseByIndex, true, false, "-3", 0},
                      TextValueCase{"a=5,b,c", chooseByValue, true, false, "6", 6},
                      TextValueCase{"a=5,b,c", chooseByValue, true, false, "0", 5},
                      TextValueCase{"a=5,b,c", chooseByValue, false, false, "0", 0},
                      TextValueCase{"a=5,b,c", chooseByIndex, true, false, "1", 6},
                      TextValueCase{"a=5,b,c", chooseByValue, true, true, "second", 6},
                      TextValueCase{"a=5,b,c", chooseByIndex, true, true, "second", 7},  // 6 taken as a position
                      TextValueCase{"a=5,b,c", chooseByValue, false, true, "c", 7},      // a name selects its entry
                      TextValueCase{"Zero,One,Two", chooseByValue, true, true, "two", 2},
                      TextValueCase{"Zero,One,Two", chooseByValue, true, true, "twelve", 2},
                      // Ties go to the earlier entry.
                      TextValueCase{"a=0,b=10", chooseByValue, true, false, "5", 0},
                      TextValueCase{"a=10,b=0", chooseByValue, true, false, "5", 10},
                      // 16-bit list values: 65535 is held as -1 and the typed number is reduced before the search.
                      TextValueCase{"a=65535,b", chooseByValue, true, false, "65535", -1},
                      TextValueCase{"a=100,b=200", chooseByValue, true, false, "65636", 100},
                      TextValueCase{"a=100,b=200", chooseByValue, false, false, "65636", 65636},  // passed at 32 bits
                      TextValueCase{"a,b,c", chooseByIndex, true, false, "65537", 1},  // positions wrap at 16 bits
                      TextValueCase{"a,b,c", chooseByIndex, true, false, "2147483647", 0},
                      TextValueCase{"a,b,c", chooseByValue, false, false, "-2147483648", INT_MIN},
                      TextValueCase{"a,b,c", 2, true, false, "2", 0},
                      TextValueCase{"", chooseByValue, true, false, "5", 0}));

// ---- The text for the Text pin from a list number -----------------------------------------------

struct ListNumberCase {
  int32_t chooseBy;
  bool retrieveListText;
  int32_t number;
  const char* text;
};

class ListNumberTexts : public ::testing::TestWithParam<ListNumberCase> {};

TEST_P(ListNumberTexts, NumberPositionOrName) {
  const ListNumberCase& c = GetParam();
  const TextToListSettings settings = settingsFor(c.chooseBy, true, false, "", c.retrieveListText);
  EXPECT_EQ(listNumberToText(c.number, connectedList("a=5,b,c"), settings, "previous"), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ListNumberTexts,
    ::testing::Values(ListNumberCase{chooseByValue, false, 6, "6"}, ListNumberCase{chooseByIndex, false, 6, "1"},
                      ListNumberCase{chooseByValue, true, 6, "b"}, ListNumberCase{chooseByIndex, false, 9, "-1"},
                      ListNumberCase{chooseByIndex, true, 9, "a"}, ListNumberCase{chooseByValue, false, 65541, "65541"},
                      ListNumberCase{chooseByIndex, false, 65541, "0"},  // found at 16 bits
                      ListNumberCase{2, false, 6, "previous"}, ListNumberCase{2, true, 7, "c"}));

// ---- The module --------------------------------------------------------------------------------

class TextToList : public ::testing::Test {
protected:
  // A new module whose List pin is connected to a list with these choices.
  host::GuiModule& add(const char* connectedChoices = nullptr) {
    host::GuiModule& module = host.add(testing::library("zol_gt2gl"));
    if (connectedChoices != nullptr) module.connectList(2, std::string(connectedChoices));
    module.takeWrites();
    return module;
  }
  host::Host host;
};

TEST_F(TextToList, NameAndAboutText) {
  testing::expectModuleText(
      "zol_gt2gl", "ZOL GuiText2GuiList", "ZOL GuiText To GuiList - v1.2.0", "20-Aug-06",
      {"Converts text to list choices, and vice versa, dependant on choices made in the parameters.",
       "If Interpret Text is selected in paramaters, then List Choices can be selected by their names, numbers "
       "(one..twenty), or ordinal position (first..twentieth), or from a list of word/value pairs you can enter in "
       "the 'Other Conversions' field. Any other words will put out the value 0 (zero).",
       "You can also enter your own word/value pairs in the 'Other Conversions' field. The format is "
       "'word=value,word=value', etc. For example, you could put 'I=1,II,III,IV,V,X=10' to count from 1 to 5, and "
       "10, in roman numerals. If no value is noted, then the value increases by one for each number, as shown in "
       "the example.",
       "The Update pin controls how the list is updated. Keep it off (FALSE) if the list this module is attached to "
       "does not change. Toggle it to TRUE momentarily to update the list immediately. Set it to TRUE constantly to "
       "keep the list up to date.",
       "Parameter changes reflect in the output immediately."});
}

TEST_F(TextToList, NewModuleDeclaresPinsAndWritesDefaultsButNeverTheListChoices) {
  host::GuiModule& module = host.add(testing::library("zol_gt2gl"));
  testing::expectDeclaredPins(module, {{0, 3, "Passing Mode"},
                                       {1, 0, "Text"},
                                       {0, 1, "List"},
                                       {0, 3, "Choose by "},
                                       {4, 3, "Interpret Text"},
                                       {1, 3, "Other Conversions"},
                                       {4, 3, "Check For Valid Choice"},
                                       {4, 3, "Retrieve List Text"},
                                       {4, 0, "Update"}});
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("0=0", "1=\"0\"", "2=0", "3=0", "4=0", "5=\"\"", "6=1", "7=0", "8=0",
                                                  testing::passingModeChoicesWrite, "3:choices=\"Value,Index\""));
}

struct ModeCase {
  int32_t mode;
  std::vector<std::string> leftWrites;   // Text pin set to '7'
  std::vector<std::string> rightWrites;  // List pin set to 1
};

class TextToListModes : public TextToList, public ::testing::WithParamInterface<ModeCase> {};

// The List pin never takes feedback; the Text pin does.
TEST_P(TextToListModes, WritesInOrder) {
  const ModeCase& c = GetParam();
  host::GuiModule& module = add("Low,Mid,High");
  module.setInt(0, c.mode);
  module.setText(1, "7");
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.leftWrites));
  module.setInt(2, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.rightWrites));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, TextToListModes,
                         ::testing::Values(ModeCase{0, {"2=2"}, {}}, ModeCase{1, {}, {"1=\"1\""}},
                                           ModeCase{2, {"2=2"}, {"1=\"1\""}}, ModeCase{3, {"1=\"2\"", "2=2"}, {}},
                                           ModeCase{4, {"1=\"2\""}, {"1=\"1\""}},
                                           ModeCase{5, {"1=\"2\"", "2=2"}, {"1=\"1\""}}, ModeCase{6, {}, {}},
                                           ModeCase{100, {}, {}}));

struct FeedbackCase {
  int32_t chooseBy;
  bool checkValid;
  bool retrieveListText;
  std::vector<std::string> writes;  // text '7' in "L->R w/FB"
};

class TextToListFeedback : public TextToList, public ::testing::WithParamInterface<FeedbackCase> {};

TEST_P(TextToListFeedback, FollowsChooseByCheckAndRetrieveListText) {
  const FeedbackCase& c = GetParam();
  host::GuiModule& module = add("Low,Mid,High");
  module.setInt(3, c.chooseBy);
  module.setBool(6, c.checkValid);
  module.setBool(7, c.retrieveListText);
  module.setInt(0, 3);
  module.setText(1, "7");
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.writes));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, TextToListFeedback,
    ::testing::Values(FeedbackCase{chooseByValue, true, false, {"1=\"2\"", "2=2"}},
                      FeedbackCase{chooseByValue, true, true, {"1=\"High\"", "2=2"}},
                      // Check off: 7 passes unchanged; no entry has it, so the first name shows.
                      FeedbackCase{chooseByValue, false, false, {"1=\"7\"", "2=7"}},
                      FeedbackCase{chooseByValue, false, true, {"1=\"Low\"", "2=7"}},
                      // Index: bounded to the last position, fed back as a position.
                      FeedbackCase{chooseByIndex, true, false, {"1=\"2\"", "2=2"}},
                      FeedbackCase{chooseByIndex, false, true, {"1=\"High\"", "2=2"}},
                      // "Choose by " is read at 16 bits: 65537 is Index.
                      FeedbackCase{65537, true, false, {"1=\"2\"", "2=2"}},
                      // Neither Value nor Index: the number 0 and the text kept from before (none yet).
                      FeedbackCase{2, true, false, {"1=\"\"", "2=0"}}));

TEST_F(TextToList, ParameterChangesResendTheTextAsItStandsNow) {
  host::GuiModule& module = add("Low,Mid,High");
  module.setText(1, "mid");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setBool(4, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1"));
  module.setText(5, "mid=2");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=2"));
  module.setBool(4, false);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
}

TEST_F(TextToList, ListChangesGoBackAsNumberPositionOrName) {
  host::GuiModule& module = add("a=5,b,c");
  module.setInt(0, 1);
  module.setInt(2, 6);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"6\""));
  module.setInt(3, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"1\""));
  module.setInt(2, 9);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"-1\""));
  module.setBool(7, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"a\""));
}

TEST_F(TextToList, WithoutAListEveryTextSelectsTheNumberZero) {
  host::GuiModule& module = add();
  for (const char* text : {"5", "mid", "-7", ""}) {
    module.setText(1, text);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0")) << text;
  }
}

TEST_F(TextToList, AListThatAppearsIsReadAtTheFirstListChangeThenKept) {
  host::GuiModule& module = add();
  module.setInt(0, 1);
  module.setBool(7, true);
  module.changeConnectedChoices(2, "Low,Mid,High");
  module.setInt(2, 2);  // the placeholder is in use: the list is read before converting
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"High\""));
  module.changeConnectedChoices(2, "x,y,z");
  module.setInt(2, 1);  // with a list known and Update off, the change is not seen
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"Mid\""));
}

TEST_F(TextToList, UpdateReadsTheListAtOnceAndThenBeforeEveryConversion) {
  host::GuiModule& module = add("Low,Mid,High");
  module.setInt(0, 1);
  module.setBool(7, true);
  module.setInt(2, 1);
  module.takeWrites();
  module.changeConnectedChoices(2, "x,y,z");
  module.setBool(8, true);  // itself a pin change: the list is read and the last change re-sent
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"y\""));
  module.changeConnectedChoices(2, "p=1,q");
  module.setInt(2, 2);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"q\""));
  module.changeConnectedChoices(2, "r=2");
  module.setInt(3, 1);  // any pin change re-reads while Update stays on
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"r\""));
  module.setBool(8, false);  // re-sends, and from now on the list is kept
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"r\""));
  module.changeConnectedChoices(2, "s=2");
  module.setInt(3, 0);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"r\""));
}

TEST_F(TextToList, ConnectionsReadTheListOnlyTheListPinsDisconnectionDropsIt) {
  host::GuiModule& module = add("Low,Mid,High");
  module.setBool(7, true);
  module.setInt(0, 1);
  module.changeConnectedChoices(2, "x,y,z");
  module.connectList(1, std::string("ignored"));  // the Text pin's connections change nothing
  module.setInt(2, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"Mid\""));
  module.connectList(8, std::string());  // any other pin's connection reads the list again
  module.setInt(2, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"y\""));
  module.disconnect(8);  // another wire goes: the list stays
  module.disconnect(1);
  module.setInt(2, 2);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"z\""));
  module.disconnect(2);  // the List pin's wire goes: the placeholder, and no pin is written
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
  EXPECT_EQ(module.intValue(2), 2);
  module.setInt(0, 0);
  module.setText(1, "2");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
}

TEST_F(TextToList, LongConnectedListsKeepOnlyWholeEntries) {
  // 'a=1000' and 494 more entries take 995 bytes with their commas; the 999-byte read then ends in
  // 'b=12', a cut through 'b=12345', which would have given b the wrong number 12.
  std::string choices = "a=1000,";
  for (int i = 0; i < 494; ++i) choices += "a,";
  choices += "b=12345,c";
  host::GuiModule& module = add(choices.c_str());
  module.setInt(0, 1);
  module.setInt(3, 1);
  module.setInt(2, 1494);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"494\""));
  module.setInt(2, 12);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"-1\""));
  module.setInt(2, 12345);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"-1\""));
}

TEST_F(TextToList, ListsChangedWhileConnectedAreLookedUpAsTheyNowAre) {
  // Values that repeat, in a list long enough that no look-up scans it: the earliest entry of a value
  // and the nearest value come from the list as it stands after every change.
  std::string far;
  for (int i = 0; i < 60; ++i) {
    // Appended piece by piece: a literal put before a temporary draws a false -Wrestrict from GCC 12 at -O3.
    far += 'f';
    far += std::to_string(i);
    far += '=';
    far += std::to_string(100 + i);
    far += ',';
  }
  host::GuiModule& module = add((far + "Seven=7,Again=7").c_str());
  module.setInt(0, 2);
  module.setBool(7, true);  // the text names the entry that has the number
  module.setBool(8, true);  // the list is read again before every conversion
  module.takeWrites();
  const struct {
    std::string list;
    int32_t changedPin;
    const char* value;  // a text for pin 1, a number for pin 2
    const char* write;
  } steps[] = {
      {far + "Seven=7,Again=7", 2, "7", "1=\"Seven\""},
      {far + "Again=7,Seven=7", 2, "7", "1=\"Again\""},
      {far + "Again=7,Seven=7", 1, "8", "2=7"},
      {far + "Nine=9,Five=5", 1, "7", "2=9"},  // as near to both: the earlier entry
      {far + "Five=5,Nine=9", 1, "7", "2=5"},
      {far + "Five=5,Nine=9,Seven=7", 1, "7", "2=7"},
      {"Five=5", 2, "7", "1=\"Five\""},  // no entry has 7: the first name
  };
  for (const auto& step : steps) {
    module.changeConnectedChoices(2, step.list);
    if (step.changedPin == 1) {
      module.setText(1, step.value);
    } else {
      module.setInt(2, std::stoi(step.value));
    }
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(step.write)) << step.list.substr(far.size()) << " " << step.value;
  }
}

TEST_F(TextToList, EmptyAndOddConnectedListsGiveThePlaceholderOrTheirEntries) {
  host::GuiModule& module = add(",,,");
  module.setText(1, "3");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  host::GuiModule& odd = add(" , ,=5,a=");
  odd.setInt(0, 1);
  odd.setBool(7, true);
  odd.setInt(2, 2);  // ' ', ' ', '=5' (an entry named '=5' with the running number 2), 'a' = 0
  EXPECT_THAT(takeWriteTexts(odd), ElementsAre("1=\"=5\""));
}

TEST_F(TextToList, RestoredOpenReadsTheSavedListAndWritesNoDefaults) {
  host::GuiModule& first = add("Low,Mid,High");
  first.setInt(0, 2);
  first.setBool(4, true);
  const auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gt2gl"), saved);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre(testing::passingModeChoicesWrite, "3:choices=\"Value,Index\""));
  restored.setText(1, "high");
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("2=2"));
}

// A patch saved before "Retrieve List Text" and "Update" existed: the host answers -1 for both.
TEST_F(TextToList, RestoredFromAPatchWithoutTheLastTwoPinsAddsRetrieveListText) {
  for (const host::ReportMode mode : {host::ReportMode::Always, host::ReportMode::OnChange, host::ReportMode::Never}) {
    host::Host older(mode);
    host::GuiModule& first = older.add(testing::library("zol_gt2gl"));
    first.connectList(2, std::string("Low,Mid,High"));
    first.setInt(0, 3);
    auto saved = first.savePins();
    saved.pop_back();
    saved.pop_back();
    first.close();
    first.takeWrites();
    host::GuiModule& restored = older.restore(testing::library("zol_gt2gl"), saved);
    EXPECT_THAT(takeWriteTexts(restored),
                ElementsAre(testing::passingModeChoicesWrite, "3:choices=\"Value,Index\"", "7=0"));
    ASSERT_EQ(restored.pinCount(), 8);
    EXPECT_EQ(restored.pin(7).name, "Retrieve List Text");
    EXPECT_EQ(restored.pin(7).dataType, 4);
    EXPECT_EQ(restored.pin(7).direction, 3);
    restored.setBool(4, true);
    restored.setBool(7, true);
    restored.takeWrites();
    restored.setText(1, "mid");  // the list was read at open
    EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=\"Mid\"", "2=1"));
    restored.setBool(7, false);
    EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=\"1\"", "2=1"));
    EXPECT_TRUE(older.faults().empty());
  }
}

TEST_F(TextToList, RestoredFromAPatchWithoutUpdateKeepsItsRetrieveListText) {
  host::GuiModule& first = add("Low,Mid,High");
  first.setBool(7, true);
  first.setInt(0, 4);
  auto saved = first.savePins();
  saved.pop_back();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gt2gl"), saved);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre(testing::passingModeChoicesWrite, "3:choices=\"Value,Index\""));
  EXPECT_EQ(restored.pinCount(), 8);
  restored.setText(1, "1");
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=\"Mid\""));
}

}  // namespace
}  // namespace zol
