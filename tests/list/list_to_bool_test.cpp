// zol_gl2gb: the user's list of words marked TRUE or FALSE, and the two words that stand for the
// truth values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "list_test_support.h"
#include "list_to_bool_converter.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr const char* passingModeChoicesWrite = "0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\"";

TEST(ListToBoolRules, ValuePartsReadAsTruthValues) {
  const struct {
    const char* text;
    bool otherTrue;
    std::vector<std::string> names;
    std::vector<int32_t> truths;
  } cases[] = {
      {"Aye=TRUE,Nay=FALSE", false, {"Aye", "Nay"}, {1, 0}},
      {"x=2,x= On ,x=yes,x=1e3,x=-0.5", false, {"x", "x", "x", "x", "x"}, {1, 1, 1, 1, 1}},
      {"x=0,x=0.0,x=no,x=truly,x=,x=0x1", true, {"x", "x", "x", "x", "x", "x"}, {0, 0, 0, 0, 0, 0}},
      {"Red,Green=yes,Blue", false, {"Red", "Green", "Blue"}, {0, 1, 0}},
      {"Red,Green=yes,Blue", true, {"Red", "Green", "Blue"}, {1, 1, 1}},
      {" Red ,=x,a=b=c", false, {" Red ", "=x", "a"}, {0, 0, 0}},  // names as typed; '=x' has no value part
      {"", false, {"<NO LIST>"}, {0}},
      {",,", true, {"<NO LIST>"}, {0}},  // the placeholder is FALSE whatever "Other choices are" says
  };
  for (const auto& c : cases) {
    const ChoiceList list = readTruthChoices(c.text, c.otherTrue);
    EXPECT_EQ(list_testing::namesOf(list), c.names) << c.text;
    EXPECT_EQ(list_testing::valuesOf(list), c.truths) << c.text;
  }
}

class ListToBool : public ::testing::Test {
protected:
  host::GuiModule& add(const std::string& listChoices = "", int32_t mode = 0) {
    host::GuiModule& module = host.add(testing::library("zol_gl2gb"));
    if (!listChoices.empty()) module.setText(6, listChoices);
    module.setInt(0, mode);
    module.takeWrites();
    return module;
  }
  host::Host host;
};

TEST_F(ListToBool, AboutTextAndName) {
  list_testing::expectAbout(
      "zol_gl2gb", "ZOL GuiList2GuiBool", "ZOL GuiList To GuiBool - v1.1.1", "28-Aug-06",
      {"Converts list choices to booleans, and vice versa, dependant on choices made in the parameters.",
       "You can enter your own list in the 'List Choices' field. The format is 'word=value,word=value', etc, where "
       "'value' is any non-zero number, 'true', 'yes', or 'on' for TRUE values, and anything else for FALSE. For "
       "example, you could put 'Aye=TRUE,Nay=FALSE' to use as your true/false pair. If no value is noted, then the "
       "value is determined from the 'Other choices are' list.",
       "Parameter changes reflect in the output immediately."});
}

TEST_F(ListToBool, NewModuleWritesPassingModeBeforeDeclaringTheOtherPins) {
  host::GuiModule& module = host.add(testing::library("zol_gl2gb"));
  list_testing::expectPins(module, {{0, 3, "Passing Mode"},
                                    {0, 0, "List"},
                                    {4, 1, "Bool"},
                                    {0, 3, "Value if FALSE"},
                                    {0, 3, "Value if TRUE"},
                                    {0, 3, "Other choices are "},
                                    {1, 3, "List Choices"}});
  EXPECT_THAT(
      takeWriteTexts(module),
      ElementsAre("0=0", "1=0", "2=0", "3=0", "4=0", "5=0", "6=\"False=FALSE,True=TRUE\"", passingModeChoicesWrite,
                  "5:choices=\"FALSE,TRUE\"", "1:choices=\"False=FALSE,True=TRUE\"", "1:choices=\"False,True\"",
                  "3:choices=\"False,True\"", "4:choices=\"False,True\"", "3=0", "4=1", "3=0", "4=1"));
  // The value of pin 0 is set while only pin 0 is declared.
  std::vector<std::string> order;
  for (const host::TranscriptEntry& entry : host.transcript()) {
    if (entry.kind != host::TranscriptEntry::Kind::Request) continue;
    if (entry.opcode == 8) order.push_back("declare " + entry.text);
    if (entry.opcode == 15 && entry.index == 0) order.push_back("write 0");
  }
  ASSERT_GE(order.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(order.begin(), order.begin() + 3),
              ElementsAre("declare Passing Mode", "write 0", "declare List"));
}

TEST_F(ListToBool, DefaultListExamples) {
  host::GuiModule& module = add("", 2);
  EXPECT_EQ(module.choices(1), "False,True");
  EXPECT_EQ(module.intValue(3), 0);
  EXPECT_EQ(module.intValue(4), 1);
  module.setBool(2, true);  // selects True
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=1"));
  module.setInt(1, 0);  // choosing False sends 0
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
}

TEST_F(ListToBool, EveryRebuildSetsTheTwoWordsToTheFirstFalseAndFirstTrueEntries) {
  const struct {
    const char* text;
    int32_t otherChoices;
    int32_t ifFalse, ifTrue;
  } cases[] = {
      {"Aye=TRUE,Nay=FALSE", 0, 1, 0},
      {"Red,Green=yes,Blue", 0, 0, 1},
      {"Red,Green=yes,Blue", 1, 0, 0},  // no FALSE entry: position 0
      {"a=1,b=2,c=on", 0, 0, 0},        // all TRUE
      {"a,b,c,d", 0, 0, 3},             // all FALSE: the last position
      {",,,", 1, 0, 0},                 // the placeholder alone
  };
  for (const auto& c : cases) {
    host::GuiModule& module = add();
    module.setInt(3, 5);  // whatever the user chose before
    module.setInt(4, 6);
    module.setInt(5, c.otherChoices);
    module.setText(6, c.text);
    EXPECT_EQ(module.intValue(3), c.ifFalse) << c.text << " other " << c.otherChoices;
    EXPECT_EQ(module.intValue(4), c.ifTrue) << c.text << " other " << c.otherChoices;
    EXPECT_EQ(module.choices(3), module.choices(1));
    EXPECT_EQ(module.choices(4), module.choices(1));
  }
}

TEST_F(ListToBool, RebuildWritesBothWordsFirstThenEachFirstFindInListOrder) {
  host::GuiModule& module = add();
  module.setText(6, "Aye=TRUE,Nay=FALSE");
  EXPECT_THAT(takeWriteTexts(module),
              ElementsAre("1:choices=\"Aye=TRUE,Nay=FALSE\"", "1:choices=\"Aye,Nay\"", "3:choices=\"Aye,Nay\"",
                          "4:choices=\"Aye,Nay\"", "3=0", "4=1", "4=0", "3=1"));
}

TEST_F(ListToBool, OtherChoicesChangeRebuildsTheList) {
  host::GuiModule& module = add("Red,Green=yes,Blue", 0);
  module.setInt(1, 2);  // Blue
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setInt(5, 1);  // Blue is now TRUE, and the conversion is re-sent
  const auto writes = takeWriteTexts(module);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back(), "2=1");
  EXPECT_EQ(module.intValue(3), 0);
  EXPECT_EQ(module.intValue(4), 0);
}

using list_testing::WriteOrderCase;

class ListToBoolWriteOrder : public ListToBool, public ::testing::WithParamInterface<WriteOrderCase> {};

TEST_P(ListToBoolWriteOrder, FeedbackReplacesTheChoiceByTheWordOfItsTruthValue) {
  const WriteOrderCase& c = GetParam();
  host::GuiModule& module = add("Red,Green=yes,Blue", c.mode);
  if (c.changed == Side::Left) {
    module.setInt(1, 2);  // Blue, FALSE: "Value if FALSE" is Red
  } else {
    module.setBool(2, true);  // "Value if TRUE" is Green
  }
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.writes));
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, ListToBoolWriteOrder,
    ::testing::Values(WriteOrderCase{0, Side::Left, {"2=0"}}, WriteOrderCase{1, Side::Left, {}},
                      WriteOrderCase{2, Side::Left, {"2=0"}}, WriteOrderCase{3, Side::Left, {"1=0", "2=0"}},
                      WriteOrderCase{4, Side::Left, {"1=0"}}, WriteOrderCase{5, Side::Left, {"1=0", "2=0"}},
                      WriteOrderCase{6, Side::Left, {}}, WriteOrderCase{0, Side::Right, {}},
                      WriteOrderCase{1, Side::Right, {"1=1"}}, WriteOrderCase{2, Side::Right, {"1=1"}},
                      WriteOrderCase{3, Side::Right, {"2=1"}}, WriteOrderCase{4, Side::Right, {"2=1", "1=1"}},
                      WriteOrderCase{5, Side::Right, {"2=1", "1=1"}}, WriteOrderCase{-3, Side::Right, {}}));

TEST_F(ListToBool, WordChoicesResendAtOnce) {
  host::GuiModule& module = add("Red,Green=yes,Blue", 3);
  module.setInt(1, 2);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=0", "2=0"));
  module.setInt(3, 2);  // Blue now stands for FALSE
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=2", "2=0"));
}

// Positions are read in 16 bits first, as every list position is: 65536 is position 0.
TEST_F(ListToBool, ListPositionsOutsideTheListReadTheFirstOrLastEntry) {
  host::GuiModule& module = add("a=1,b=0,c=1,d=0", 0);
  const struct {
    int32_t position;
    const char* sent;
  } cases[] = {{-1, "2=1"}, {INT32_MIN, "2=1"}, {2, "2=1"},     {3, "2=0"},
               {4, "2=0"},  {65536, "2=1"},     {65539, "2=0"}, {INT32_MAX, "2=1"}};
  for (const auto& c : cases) {
    module.setInt(1, c.position);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(c.sent)) << c.position;
  }
}

TEST_F(ListToBool, EmptiedListChoicesComeBackAsTheDefault) {
  host::GuiModule& module = add("Aye=TRUE,Nay=FALSE");
  module.setText(6, "");
  EXPECT_EQ(module.text(6), "False=FALSE,True=TRUE");
  EXPECT_EQ(module.choices(1), "False,True");
}

TEST_F(ListToBool, ListChoicesBeyondTheHostBufferKeepOnlyWholeEntries) {
  // The list comes back from the host through 999 characters: an entry the cut split in two
  // ('x=TRUE' read as 'x=TR') is dropped instead of read with a wrong truth value.
  std::string text;
  while (text.size() < 1200) text += "word=TRUE,";
  host::GuiModule& module = add(text, 0);
  std::string wholeNames = "word";
  for (int entry = 1; entry < 99; ++entry) wholeNames += ",word";
  EXPECT_EQ(module.choices(1), wholeNames);
  module.setInt(1, 98);  // the last entry left
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1"));
}

TEST_F(ListToBool, ConnectionRebuildsWithoutTheGuardSoReportsResendTheLastChoice) {
  // The rebuild writes "Value if FALSE" 0, "Value if TRUE" 1, then each again.
  const struct {
    host::ReportMode mode;
    int resends;
  } cases[] = {{host::ReportMode::Always, 4}, {host::ReportMode::OnChange, 0}, {host::ReportMode::Never, 0}};
  for (const auto& c : cases) {
    host::Host reporting(c.mode);
    host::GuiModule& module = reporting.add(testing::library("zol_gl2gb"));
    module.setInt(1, 1);  // True, passed in L->R
    module.takeWrites();
    module.connectList(2, "", 1);
    std::vector<std::string> expected = {"1:choices=\"False=FALSE,True=TRUE\"", "1:choices=\"False,True\"",
                                         "3:choices=\"False,True\"", "4:choices=\"False,True\""};
    const char* rebuildWrites[] = {"3=0", "4=1", "3=0", "4=1"};
    for (const char* write : rebuildWrites) {
      expected.push_back(write);
      if (c.resends > 0) expected.push_back("2=1");
    }
    EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(expected)) << list_testing::describe(c.mode);
    EXPECT_THAT(reporting.faults(), IsEmpty());
  }
}

TEST_F(ListToBool, ReportsOfTheResetWordsOnConnectionMoveTheList) {
  for (const host::ReportMode mode : list_testing::allReportModes) {
    host::Host reporting(mode);
    host::GuiModule& module = reporting.add(testing::library("zol_gl2gb"));
    module.setInt(0, 4);  // L<-R w/FB
    module.setBool(2, true);
    module.setInt(4, 0);  // the user makes False the TRUE word: the re-send writes position 0
    ASSERT_EQ(module.intValue(1), 0);
    module.takeWrites();
    module.connectList(0, "", 4);  // a connection rebuilds and resets the TRUE word to True
    const auto writes = takeWriteTexts(module);
    const bool reported = std::find(writes.begin(), writes.end(), "1=1") != writes.end();
    // Only a reporting host runs the pin-change step that brings the list to the new word.
    EXPECT_EQ(reported, mode != host::ReportMode::Never) << list_testing::describe(mode);
    EXPECT_EQ(module.intValue(1), mode != host::ReportMode::Never ? 1 : 0) << list_testing::describe(mode);
  }
}

TEST_F(ListToBool, DisconnectionShowsNoListInBothWordListsAndItsWritesMayComeBack) {
  for (const host::ReportMode mode : list_testing::allReportModes) {
    host::Host reporting(mode);
    host::GuiModule& module = reporting.add(testing::library("zol_gl2gb"));
    module.setInt(0, 2);
    module.setBool(2, true);  // writes "Value if TRUE" = 1 to the list
    module.takeWrites();
    module.disconnect(2);
    std::vector<std::string> expected = {"3:choices=\"<NO LIST>\"", "3=0"};
    if (mode == host::ReportMode::Always) expected.push_back("1=1");  // the report re-sends the Bool side
    expected.push_back("4:choices=\"<NO LIST>\"");
    expected.push_back("4=0");
    if (mode != host::ReportMode::Never) expected.push_back("1=0");  // "Value if TRUE" is now 0
    EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(expected)) << list_testing::describe(mode);
    module.disconnect(1);  // the List pin's connections change nothing
    EXPECT_THAT(takeWriteTexts(module), IsEmpty());
  }
}

TEST_F(ListToBool, RestoredOpenWritesNoDefaultsButResetsTheWords) {
  host::GuiModule& first = add("Aye=TRUE,Nay=FALSE,Maybe", 2);
  first.setInt(4, 2);  // Maybe for TRUE; the next rebuild sets Aye again
  first.setInt(5, 1);
  const auto saved = first.savePins();
  first.close();
  host::Host quiet(host::ReportMode::Never);
  host::GuiModule& restored = quiet.restore(testing::library("zol_gl2gb"), saved);
  EXPECT_THAT(takeWriteTexts(restored),
              ElementsAre(passingModeChoicesWrite, "5:choices=\"FALSE,TRUE\"", "1:choices=\"Aye=TRUE,Nay=FALSE,Maybe\"",
                          "1:choices=\"Aye,Nay,Maybe\"", "3:choices=\"Aye,Nay,Maybe\"", "4:choices=\"Aye,Nay,Maybe\"",
                          "3=0", "4=2", "4=0", "3=1"));
  restored.setInt(1, 2);  // Maybe is TRUE since "Other choices are" TRUE came back; L<->R came back
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("2=1"));
}

TEST_F(ListToBool, RestoredOpenRefillsAnEmptyListChoices) {
  host::GuiModule& first = add();
  auto saved = first.savePins();
  first.close();
  saved[6].text.clear();
  for (const host::ReportMode mode : list_testing::allReportModes) {
    host::Host reporting(mode);
    host::GuiModule& restored = reporting.restore(testing::library("zol_gl2gb"), saved);
    EXPECT_EQ(restored.text(6), "False=FALSE,True=TRUE") << list_testing::describe(mode);
    EXPECT_EQ(restored.choices(1), "False,True") << list_testing::describe(mode);
    EXPECT_THAT(reporting.faults(), IsEmpty());
  }
}

// The refill of an empty "List Choices" comes back, from a reporting host, before the open has read
// the passing mode: the pin-change step it runs then must convert nothing, and the module must then
// convert by the mode the patch saved.
TEST_F(ListToBool, ARefillReportedBeforeThePassingModeIsReadConvertsNothing) {
  host::GuiModule& first = add("", 5);  // L<->R w/FB
  first.setInt(5, 1);                   // "Other choices are " TRUE
  auto saved = first.savePins();
  first.close();
  saved[6].text.clear();
  for (const host::ReportMode mode : list_testing::allReportModes) {
    host::Host reporting(mode);
    host::GuiModule& restored = reporting.restore(testing::library("zol_gl2gb"), saved);
    for (const host::PinWrite& write : restored.takeWrites()) {
      EXPECT_TRUE((write.pin != 1 && write.pin != 2) || write.kind == host::PinWrite::Kind::Choices)
          << list_testing::describe(mode) << ": the open wrote " << describeWrite(write);
    }
    EXPECT_EQ(restored.intValue(3), 0) << list_testing::describe(mode);
    EXPECT_EQ(restored.intValue(4), 1) << list_testing::describe(mode);
    restored.setInt(1, 1);  // True
    EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=1", "2=1")) << list_testing::describe(mode);
    restored.setBool(2, false);
    EXPECT_THAT(takeWriteTexts(restored), ElementsAre("2=0", "1=0")) << list_testing::describe(mode);
    EXPECT_THAT(reporting.faults(), IsEmpty());
  }
}

}  // namespace
}  // namespace zol
