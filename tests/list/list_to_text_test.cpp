// zol_gl2gt: its reading rules directly, and the module through the stand-in host and its real exports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_to_text_converter.h"
#include "module_checks.h"
#include "test_support.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const std::string defaultNames = "Zero,One,Two,Three,Four,Five,Six,Seven,Eight,Nine,Ten";

ListToTextRules rulesFor(const char* listChoices, int32_t chooseBy, bool interpretText = false,
                         const char* otherConversions = "", bool retrieveListText = false) {
  ListToTextRules rules;
  rules.choices = readListToTextChoices(listChoices);
  rules.otherConversions = readListToTextConversions(otherConversions);
  rules.chooseBy = chooseBy;
  rules.interpretText = interpretText;
  rules.retrieveListText = retrieveListText;
  return rules;
}

// ---- Reading a typed text back as a position ------------------------------------------------------

struct TextCase {
  const char* listChoices;
  const char* otherConversions;
  bool interpretText;
  const char* text;
  int32_t position;  // before any bounding
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << "list '" << c.listChoices << "', other '" << c.otherConversions << "', interpret " << c.interpretText
       << ", text '" << c.text << "'";
}

class ValuePositions : public ::testing::TestWithParam<TextCase> {};

// Names, then value texts, then ordinals, otherwise the first entry; "Interpret Text" only adds the
// "Other Conversions" replacement in front.
TEST_P(ValuePositions, NamesThenValuesThenOrdinalsElseFirst) {
  const TextCase& c = GetParam();
  const ListToTextRules rules = rulesFor(c.listChoices, chooseByValue, c.interpretText, c.otherConversions);
  EXPECT_EQ(textToValuePosition(c.text, rules), c.position);
}

INSTANTIATE_TEST_SUITE_P(Chain, ValuePositions,
                         ::testing::Values(TextCase{defaultListToTextChoices, "", false, "seven ", 7},
                                           TextCase{defaultListToTextChoices, "", false, "7", 7},
                                           TextCase{defaultListToTextChoices, "", false, "third", 2},
                                           TextCase{defaultListToTextChoices, "", false, "banana", 0},
                                           TextCase{defaultListToTextChoices, "", false, "12", 0},
                                           TextCase{defaultListToTextChoices, "", false, "", 0},
                                           TextCase{"Ichi=One,Ni=Two,San=Three", "", false, "two", 1},
                                           TextCase{"Ichi=One,Ni=Two,San=Three", "", false, "SAN", 2},
                                           TextCase{"Ichi=One,Ni=Two,San=Three", "", false, "tenth", 9},  // not bounded
                                           // A name wins over an equal value text of an earlier entry.
                                           TextCase{"a=b,b=a", "", false, "b", 1},
                                           // A value text wins over an ordinal.
                                           TextCase{"x,y,z=first", "", false, "First", 2},
                                           TextCase{defaultListToTextChoices, "uno=1,dos=2", true, "Dos", 2},
                                           TextCase{defaultListToTextChoices, "uno=1,dos=2", false, "Dos", 0},
                                           // The replacement keeps its blanks: ' first' is no ordinal.
                                           TextCase{"a,b,c", "x= first", true, "x", 0},
                                           TextCase{"a,b,c", "x=second", true, "X", 1},
                                           // Other Conversions replaces the text; the original word is not tried again.
                                           TextCase{"a,b,c", "b=z", true, "b", 0}));

class IndexPositions : public ::testing::TestWithParam<TextCase> {};

// Other Conversions, the integer read, then names, value texts, number words (a position) and
// ordinals (rank minus 1); otherwise the integer read.
TEST_P(IndexPositions, InterpretTextChainInOrder) {
  const TextCase& c = GetParam();
  const ListToTextRules rules = rulesFor(c.listChoices, chooseByIndex, c.interpretText, c.otherConversions);
  EXPECT_EQ(textToIndexPosition(c.text, rules), c.position);
}

INSTANTIATE_TEST_SUITE_P(
    Chain, IndexPositions,
    ::testing::Values(TextCase{defaultListToTextChoices, "", false, "5", 5},
                      TextCase{defaultListToTextChoices, "", false, "0x3", 3},
                      TextCase{defaultListToTextChoices, "", false, "010", 8},
                      TextCase{defaultListToTextChoices, "", false, "five", 0},
                      TextCase{defaultListToTextChoices, "", false, "-4", -4},
                      TextCase{defaultListToTextChoices, "", false, "99", 99},
                      TextCase{defaultListToTextChoices, "", true, "Five", 5},
                      TextCase{defaultListToTextChoices, "", true, "twelfth", 11},
                      TextCase{"a,b,c,d", "", true, "two", 2},  // a number word is a position
                      TextCase{"a,b,c,d", "", true, "second", 1}, TextCase{"a,b,c,d", "", true, "3", 3},
                      TextCase{"a,b,c,d", "", true, "banana", 0},
                      // Names before values before number words.
                      TextCase{"a=b,b=a", "", true, "b", 1}, TextCase{"x=two,y,z", "", true, "two", 0},
                      TextCase{"x=3,y,z", "", true, "3", 0},  // a value text before the integer read
                      TextCase{defaultListToTextChoices, "uno=1,dos=2", true, "uno", 1},
                      TextCase{defaultListToTextChoices, "uno=1,dos=2", false, "uno", 0},
                      // Names are looked up cleaned; number words compare the replacement as it stands.
                      TextCase{"a,b,c,d,e,f,g", "x=five", true, "x", 5},
                      TextCase{"a,b,c,d,e,f,g", "x= five ", true, "x", 0},
                      TextCase{"a,b,Five,d", "x= five ", true, "x", 2}));

TEST(ListToTextRules, IndexBoundsAtFullWidthValueKeepsTheOrdinal) {
  const ListToTextRules index = rulesFor(defaultListToTextChoices, chooseByIndex, true);
  EXPECT_EQ(textToPosition("twelfth", index), 10);
  EXPECT_EQ(textToPosition("99", index), 10);
  EXPECT_EQ(textToPosition("-4", index), 0);
  EXPECT_EQ(textToPosition("65537", index), 10);  // not reduced to 16 bits first
  const ListToTextRules value = rulesFor("a,b,c", chooseByValue);
  EXPECT_EQ(textToPosition("tenth", value), 9);
  const ListToTextRules other = rulesFor("a,b,c", 2);
  EXPECT_EQ(textToPosition("b", other), 0);
}

// ---- The text for the Text pin ------------------------------------------------------------------

struct OutputCase {
  int32_t chooseBy;
  bool retrieveListText;
  int32_t position;
  const char* text;
};

class OutputTexts : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputTexts, ValuePositionOrName) {
  const OutputCase& c = GetParam();
  const ListToTextRules rules = rulesFor(defaultListToTextChoices, c.chooseBy, false, "", c.retrieveListText);
  EXPECT_EQ(positionToText(c.position, rules, "previous"), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, OutputTexts,
    ::testing::Values(OutputCase{chooseByValue, false, 3, "3"}, OutputCase{chooseByIndex, false, 3, "3"},
                      OutputCase{chooseByValue, true, 3, "Three"}, OutputCase{chooseByValue, false, 15, "10"},
                      OutputCase{chooseByIndex, false, 15, "15"}, OutputCase{chooseByIndex, true, 15, "Ten"},
                      OutputCase{chooseByValue, false, -1, "0"},
                      // Positions are bounded after a 16-bit wrap.
                      OutputCase{chooseByValue, false, 65538, "2"}, OutputCase{chooseByValue, false, 65535, "0"},
                      OutputCase{chooseByIndex, false, 65538, "65538"}, OutputCase{chooseByIndex, true, 65538, "Two"},
                      // Another "Choose by " keeps the last text.
                      OutputCase{2, false, 3, "previous"}, OutputCase{2, true, 3, "Three"}));

TEST(ListToTextRules, ListsCleanNamesAndValuesAndFallBackToThePlaceholder) {
  const ChoiceList choices = readListToTextChoices(" Big Band = Loud ,Foo,Bar=");
  ASSERT_EQ(choices.count(), 3);
  EXPECT_EQ(choices[0].name, "Big Band");
  EXPECT_EQ(choices[0].valueText, "Loud");
  EXPECT_EQ(choices[1].valueText, "Foo");
  EXPECT_EQ(choices[2].valueText, "");
  const ChoiceList conversions = readListToTextConversions(" Big Band = Loud ");
  EXPECT_EQ(conversions[0].key, "big band");
  EXPECT_EQ(conversions[0].valueText, " loud ");
  for (const char* empty : {"", ",,,", ","}) {
    const ChoiceList placeholder = readListToTextChoices(empty);
    ASSERT_EQ(placeholder.count(), 1) << empty;
    EXPECT_EQ(placeholder[0].name, "<NO LIST>");
    EXPECT_EQ(placeholder[0].valueText, "0");
  }
}

// ---- The module --------------------------------------------------------------------------------

const std::string defaultListWrite = std::string("7=\"") + defaultListToTextChoices + "\"";

class ListToText : public ::testing::Test {
protected:
  host::GuiModule& add() {
    host::GuiModule& module = host.add(testing::library("zol_gl2gt"));
    module.takeWrites();
    return module;
  }
  host::Host host;
};

TEST_F(ListToText, NameAndAboutText) {
  testing::expectModuleText(
      "zol_gl2gt", "ZOL GuiList2GuiText", "ZOL GuiList To GuiText - v1.1.0", "16-Dec-05",
      {"Converts list choices to text, and vice versa, dependant on choices made in the parameters.",
       "You can enter your own list in the 'List Choices' field. The format is 'word=value,word=value', etc. For "
       "example, you could put 'Ichi=One,Ni=Two,San=Three,Shi=Four,Go=Five,Ju=Ten' to convert some Japanese numbers "
       "to their English equivalents. If no value is noted, then the value is the same (Foo is the same as Foo=Foo).",
       "If Interpret Text is selected in paramaters, then List Choices can be selected by their names, ordinal "
       "position (first..twentieth), or from a list of word/value pairs you can enter in the 'Other Conversions' "
       "field. If you are choosing by 'Index,' the words 'one' through 'twenty' also are interpreted. Any unknown "
       "value will select the first choice on the list.",
       "You can also enter your own word/value pairs in the 'Other Conversions' field in the same manner as the list.",
       "'Retrieve List Text' returns the name of the choice in the list instead of it's appropriate 'value' text.",
       "Parameter changes reflect in the output immediately."});
}

TEST_F(ListToText, NewModuleDeclaresPinsWritesDefaultsAndShowsTheNames) {
  host::GuiModule& module = host.add(testing::library("zol_gl2gt"));
  testing::expectDeclaredPins(module, {{0, 3, "Passing Mode"},
                                       {0, 0, "List"},
                                       {1, 1, "Text"},
                                       {0, 3, "Choose by "},
                                       {4, 3, "Interpret Text"},
                                       {1, 3, "Other Conversions"},
                                       {4, 3, "Retrieve List Text"},
                                       {1, 3, "List Choices"}});
  EXPECT_THAT(
      takeWriteTexts(module),
      ElementsAre("0=0", "1=0", "2=\"0\"", "3=0", "4=0", "5=\"\"", "6=0", defaultListWrite,
                  testing::passingModeChoicesWrite, "3:choices=\"Value,Index\"",
                  std::string("1:choices=\"") + defaultListToTextChoices + "\"", "1:choices=\"" + defaultNames + "\""));
  EXPECT_TRUE(host.faults().empty());
}

struct ModeCase {
  int32_t mode;
  std::vector<std::string> leftWrites;   // List pin set to position 3
  std::vector<std::string> rightWrites;  // Text pin set to 'Five'
};

class ListToTextModes : public ListToText, public ::testing::WithParamInterface<ModeCase> {};

// The List pin never takes feedback: a list change writes only the Text pin, in every mode.
TEST_P(ListToTextModes, WritesInOrder) {
  const ModeCase& c = GetParam();
  host::GuiModule& module = add();
  module.setInt(0, c.mode);
  module.setInt(1, 3);
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.leftWrites));
  module.setText(2, "Five");
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.rightWrites));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ListToTextModes,
                         ::testing::Values(ModeCase{0, {"2=\"3\""}, {}}, ModeCase{1, {}, {"1=5"}},
                                           ModeCase{2, {"2=\"3\""}, {"1=5"}}, ModeCase{3, {"2=\"3\""}, {"2=\"5\""}},
                                           ModeCase{4, {}, {"2=\"5\"", "1=5"}},
                                           ModeCase{5, {"2=\"3\""}, {"2=\"5\"", "1=5"}}, ModeCase{6, {}, {}},
                                           ModeCase{-1, {}, {}}));

TEST_F(ListToText, ExamplesOfTheDefaultList) {
  host::GuiModule& module = add();
  module.setInt(1, 15);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"10\""));
  module.setInt(3, 1);  // Index re-sends at once
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"15\""));
  module.setBool(6, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"Ten\""));
  module.setInt(3, 0);
  module.setBool(6, false);
  module.setInt(0, 5);
  module.takeWrites();
  module.setText(2, "seven ");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"7\"", "1=7"));
  module.setText(2, "banana");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"0\"", "1=0"));
  module.setInt(3, 1);  // Index: '99' is bounded to the last position and fed back as such
  module.setText(2, "99");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"0\"", "1=0", "2=\"10\"", "1=10"));
}

TEST_F(ListToText, TextNamingAWordBeyondAShortListSelectsBeyondItAndFeedsBackTheLast) {
  host::GuiModule& module = add();
  module.setText(7, "Ichi=One,Ni=Two,San=Three");
  module.setInt(0, 4);
  module.takeWrites();
  module.setText(2, "tenth");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"Three\"", "1=9"));
  module.setText(2, "two");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"Two\"", "1=1"));
}

TEST_F(ListToText, NothingIsWrittenBeforeTheFirstValueChange) {
  host::GuiModule& module = add();
  module.setInt(3, 1);
  module.setBool(4, true);
  module.setText(5, "a=1");
  module.setBool(6, true);
  module.setInt(0, 5);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

TEST_F(ListToText, ListChoicesChangesRebuildTheListAndResend) {
  host::GuiModule& module = add();
  module.setInt(1, 1);
  module.takeWrites();
  module.setText(7, "Ichi=One,Ni=Two,San=Three");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1:choices=\"Ichi,Ni,San\"", "2=\"Two\""));
  module.setText(7, "");  // an emptied list comes back as the default at once
  EXPECT_THAT(takeWriteTexts(module), ElementsAre(defaultListWrite, "1:choices=\"" + defaultNames + "\"", "2=\"1\""));
  EXPECT_EQ(module.text(7), defaultListToTextChoices);
  module.setText(7, ",,,");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1:choices=\"<NO LIST>\"", "2=\"0\""));
  module.setText(2, "<NO LIST>");  // the placeholder's name keeps its capitals and is never found
  module.setInt(0, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=0"));
}

TEST_F(ListToText, LongListChoicesKeepEveryEntry) {
  host::GuiModule& module = add();
  std::string longList;
  for (int i = 0; i < 400; ++i) longList += "Entry" + std::to_string(i) + "=v" + std::to_string(i) + ",";
  module.setText(7, longList);
  EXPECT_EQ(module.choices(1).substr(0, 13), "Entry0,Entry1");
  EXPECT_EQ(module.choices(1).substr(module.choices(1).size() - 9), ",Entry399");
  module.setInt(1, 399);
  EXPECT_EQ(module.text(2), "v399");
}

TEST_F(ListToText, ConnectionsShowTheListAgainDisconnectionsKeepIt) {
  host::GuiModule& module = add();
  module.changeConnectedChoices(1, "stale");
  module.connectList(2, std::string());
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1:choices=\"" + defaultNames + "\""));
  module.connectList(1, std::string("a,b"));  // the List pin's own connections change nothing
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
  module.disconnect(2);
  module.disconnect(7);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
  module.setInt(1, 4);  // the list of "List Choices" is still the one in use
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"4\""));
}

TEST_F(ListToText, RestoredOpenWritesNoDefaultsAndRebuildsFromTheSavedText) {
  host::GuiModule& first = add();
  first.setText(7, "Ichi=One,Ni=Two,San=Three");
  first.setInt(3, 0);
  first.setInt(0, 2);
  first.setBool(6, true);
  const auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gl2gt"), saved);
  EXPECT_THAT(takeWriteTexts(restored),
              ElementsAre(testing::passingModeChoicesWrite, "3:choices=\"Value,Index\"",
                          "1:choices=\"Ichi=One,Ni=Two,San=Three\"", "1:choices=\"Ichi,Ni,San\""));
  restored.setInt(1, 2);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("2=\"San\""));
}

TEST_F(ListToText, RestoredOpenRefillsAnEmptyListChoices) {
  for (const host::ReportMode mode : {host::ReportMode::Always, host::ReportMode::Never}) {
    host::Host reporting(mode);
    host::GuiModule& first = reporting.add(testing::library("zol_gl2gt"));
    auto saved = first.savePins();
    saved[7].text.clear();
    host::GuiModule& restored = reporting.restore(testing::library("zol_gl2gt"), saved);
    EXPECT_EQ(restored.text(7), defaultListToTextChoices);
    EXPECT_EQ(restored.choices(1), defaultNames);
    restored.setInt(1, 2);
    EXPECT_EQ(restored.text(2), "2");
    EXPECT_TRUE(reporting.faults().empty());
  }
}

}  // namespace
}  // namespace zol
