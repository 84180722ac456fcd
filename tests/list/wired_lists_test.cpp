// A defining converter and a reading converter on the two ends of one list, as patch authors wire
// them: the reading end sees the names the defining end shows, and a number written on one end reaches
// the other as a pin change.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "test_support.h"
#include "zol/host/host.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class WiredLists : public ::testing::Test {
protected:
  // The defining end goes first: the wired pin of the reading end takes over its storage.
  void wireLists(host::GuiModule& defining, host::GuiModule& reading) {
    host.wire(defining, 1, reading, 2);
    host.takeWrites();
  }
  host::Host host;
};

TEST_F(WiredLists, TextTypedIntoTheReaderSelectsOnTheDefinerAndComesOutAsItsValue) {
  host::GuiModule& definer = host.add(testing::library("zol_gl2gt"));
  host::GuiModule& reader = host.add(testing::library("zol_gt2gl"));
  definer.setText(7, "Ichi=One,Ni=Two,San=Three");
  wireLists(definer, reader);
  EXPECT_EQ(reader.choices(2), "Ichi,Ni,San");
  reader.setBool(4, true);
  reader.setText(1, "san");  // a name of the list: its number is its position
  EXPECT_THAT(takeWriteTexts(host), ElementsAre("2: 2=2", "1: 2=\"Three\""));
  reader.setText(1, "second");
  EXPECT_THAT(takeWriteTexts(host), ElementsAre("2: 2=1", "1: 2=\"Two\""));
  EXPECT_TRUE(host.faults().empty());
}

TEST_F(WiredLists, AChoiceOnTheDefinerReachesTheReader) {
  host::GuiModule& definer = host.add(testing::library("zol_gl2gt"));
  host::GuiModule& reader = host.add(testing::library("zol_gt2gl"));
  wireLists(definer, reader);
  reader.setInt(0, 1);
  reader.setBool(7, true);
  host.takeWrites();
  definer.setInt(1, 5);  // the user picks 'Five' on the list control
  EXPECT_THAT(takeWriteTexts(host), ElementsAre("1: 2=\"5\"", "2: 1=\"Five\""));
}

TEST_F(WiredLists, TheReaderSeesANewListOnlyThroughUpdate) {
  host::GuiModule& definer = host.add(testing::library("zol_gl2gt"));
  host::GuiModule& reader = host.add(testing::library("zol_gt2gl"));
  wireLists(definer, reader);
  reader.setBool(4, true);
  reader.setText(5, "");
  definer.setText(7, "Red,Green,Blue");  // the definer shows new names; the reader is not told
  EXPECT_EQ(reader.choices(2), "Red,Green,Blue");
  host.takeWrites();
  reader.setText(1, "green");  // not a name of the list the reader still holds: 0, which it already was
  EXPECT_THAT(takeWriteTexts(host), ElementsAre("2: 2=0"));
  reader.setBool(8, true);  // reads the list at once and re-sends the text
  EXPECT_THAT(takeWriteTexts(host), ElementsAre("2: 2=1", "1: 2=\"Green\""));
}

TEST_F(WiredLists, IntegerDefinerAndTextReaderWithFeedbackOnBothEnds) {
  host::GuiModule& definer = host.add(testing::library("zol_gl2gi"));
  host::GuiModule& reader = host.add(testing::library("zol_gt2gl"));
  definer.setText(5, "Ichi=1,Ni,San,Shi,Go,Ju=10");
  definer.setInt(0, 5);
  reader.setInt(0, 5);
  reader.setBool(4, true);
  reader.setBool(7, true);
  wireLists(definer, reader);
  reader.setText(1, "go");  // the name's position, fed back as the name, passed to the definer
  EXPECT_THAT(takeWriteTexts(host), ElementsAre("2: 1=\"Go\"", "2: 2=4", "1: 2=5"));
  definer.setInt(2, 10);  // the definer's integer selects Ju; the reader shows its name
  EXPECT_THAT(takeWriteTexts(host), ElementsAre("1: 2=10", "1: 1=5", "2: 1=\"Ju\""));
  EXPECT_TRUE(host.faults().empty());
}

TEST_F(WiredLists, TheReaderDropsTheListWhenItsWireGoesTheDefinerKeepsIt) {
  host::GuiModule& definer = host.add(testing::library("zol_gl2gt"));
  host::GuiModule& reader = host.add(testing::library("zol_gt2gl"));
  wireLists(definer, reader);
  reader.setInt(0, 0);
  reader.disconnect(2);
  EXPECT_THAT(takeWriteTexts(host), IsEmpty());
  reader.setText(1, "4");
  EXPECT_THAT(takeWriteTexts(host), ElementsAre("2: 2=0"));  // the placeholder; the definer hears nothing
  definer.setInt(1, 4);
  EXPECT_THAT(takeWriteTexts(host), ElementsAre("1: 2=\"4\""));
}

TEST_F(WiredLists, ARestoredPairReadsTheListAgainAtOpen) {
  host::GuiModule& definer = host.add(testing::library("zol_gl2gt"));
  host::GuiModule& reader = host.add(testing::library("zol_gt2gl"));
  definer.setText(7, "a,b,c");
  wireLists(definer, reader);
  const auto savedReader = reader.savePins();  // the List pin keeps the choices text the definer set
  reader.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gt2gl"), savedReader);
  restored.setInt(3, 1);
  restored.setText(1, "2");
  EXPECT_EQ(restored.intValue(2), 2);
  restored.setBool(7, true);
  restored.setInt(0, 4);
  EXPECT_EQ(restored.text(1), "c");
}

}  // namespace
}  // namespace zol

namespace zol {
namespace {

// Any value on any pin, in any mode: no crash, no fault the host can see, and the List pin of a
// defining converter always shows at least one name.
TEST(ListConvertersUnderHostileValues, EveryPinEveryModeExtremeNumbersAndTexts) {
  std::string huge(20000, 'x');
  for (size_t i = 0; i < huge.size(); i += 7) huge[i] = ',';
  for (size_t i = 3; i < huge.size(); i += 11) huge[i] = '=';
  const std::vector<std::string> texts = {
      "",   ",,,",         "=",          "=,=",       std::string("\x01\x09\x0d\xff\x80", 5),
      huge, "-2147483649", "0x7fffffff", "twentieth", "a=99999999999,b"};
  const std::vector<int32_t> numbers = {INT_MIN, -65537, -1, 0, 1, 2, 65535, 65536, INT_MAX};
  for (const char* name : {"zol_gl2gt", "zol_gt2gl", "zol_gl2gi"}) {
    host::Host host;
    host::GuiModule& module = host.add(testing::library(name));
    module.connectList(name == std::string("zol_gt2gl") ? 2 : 1, huge);
    for (const int32_t mode : {-1, 2, 5}) {
      module.setInt(0, mode);
      for (int32_t pin = 1; pin < module.pinCount(); ++pin) {
        const int32_t dataType = module.pin(pin).dataType;
        if (dataType == 1) {
          for (const std::string& text : texts) module.setText(pin, text);
        } else {
          for (const int32_t number : numbers) module.setInt(pin, number);
        }
      }
    }
    if (name != std::string("zol_gt2gl")) {
      EXPECT_FALSE(module.choices(1).empty()) << name;
    }
    EXPECT_TRUE(host.faults().empty()) << name;
  }
}

}  // namespace
}  // namespace zol
