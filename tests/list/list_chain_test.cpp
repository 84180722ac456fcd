// zol_gl2gl, zol_gf2gl, zol_gl2gb and zol_gb2gl wired to other modules: each reads or defines a list
// that another module on the same wire defines or reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "list_test_support.h"

namespace zol {
namespace {

using ::testing::IsEmpty;

class ListChain : public ::testing::TestWithParam<host::ReportMode> {
protected:
  host::GuiModule& add(const char* library) { return host.add(testing::library(library)); }
  host::Host host{GetParam()};
};

TEST_P(ListChain, ListToListRenamesTheListOfAListToIntConverter) {
  host::GuiModule& definer = add("zol_gl2gi");  // List pin offers Zero .. Ten, positions 0 .. 10
  host::GuiModule& renamer = add("zol_gl2gl");
  host.wire(definer, 1, renamer, 2);
  EXPECT_EQ(renamer.text(4), definer.choices(1));
  renamer.setText(4, "Ten=10,Five=5,Zero=0");
  renamer.setInt(0, 2);
  definer.setInt(0, 2);
  renamer.setInt(1, 10);  // Ten on the renamed list: the definer's list moves to Ten, its Int follows
  EXPECT_EQ(definer.intValue(1), 10);
  EXPECT_EQ(definer.intValue(2), 10);
  definer.setInt(2, 4);  // Four on the definer: the renamed list offers only 5 or 0 near it
  EXPECT_EQ(definer.intValue(1), 4);
  EXPECT_EQ(renamer.intValue(1), 5);
  EXPECT_THAT(host.faults(), IsEmpty());
}

TEST_P(ListChain, FloatDrivesTheListOfAListToTextConverter) {
  host::GuiModule& definer = add("zol_gl2gt");  // Zero=0 .. Ten=10 shown as names: positions 0 .. 10
  host::GuiModule& reader = add("zol_gf2gl");
  host.wire(definer, 1, reader, 2);
  reader.setInt(5, 1);  // Round Off
  reader.setFloat(1, 3.7f);
  EXPECT_EQ(reader.intValue(2), 4);
  EXPECT_EQ(definer.text(2), "4");
  definer.setInt(0, 1);  // L<-R: a text chooses the list, which reports back to the float
  reader.setInt(0, 1);
  definer.setText(2, "seven");
  EXPECT_EQ(definer.intValue(1), 7);
  EXPECT_EQ(reader.floatValue(1), 7.0f);
  EXPECT_THAT(host.faults(), IsEmpty());
}

TEST_P(ListChain, FloatDrivesTheEditedLeftListOfAListToListConverter) {
  host::GuiModule& source = add("zol_gl2gi");
  host::GuiModule& renamer = add("zol_gl2gl");
  host::GuiModule& reader = add("zol_gf2gl");
  host.wire(source, 1, renamer, 2);
  renamer.setText(4, "Off=0,Low=3,High=9");
  host.wire(renamer, 1, reader, 2);  // the reader sees the edited list with its values
  reader.setFloat(1, 7.0f);          // nearest 9
  EXPECT_EQ(renamer.intValue(1), 9);
  EXPECT_EQ(renamer.intValue(2), 9);
  EXPECT_EQ(source.intValue(2), 9);
  EXPECT_THAT(host.faults(), IsEmpty());
}

TEST_P(ListChain, BoolRoundTripThroughAListToBoolConverter) {
  host::GuiModule& definer = add("zol_gl2gb");
  definer.setText(6, "Red,Green=yes,Blue");
  host::GuiModule& reader = add("zol_gb2gl");
  host.wire(definer, 1, reader, 2);
  // The reader chose the first and last choices: Red (0) for FALSE, Blue (2) for TRUE.
  EXPECT_EQ(reader.intValue(3), 0);
  EXPECT_EQ(reader.intValue(4), 2);
  reader.setInt(4, 1);  // Green for TRUE
  reader.setBool(1, true);
  EXPECT_EQ(definer.intValue(1), 1);
  EXPECT_TRUE(definer.boolValue(2));  // Green is TRUE in the definer's list
  reader.setBool(1, false);
  EXPECT_FALSE(definer.boolValue(2));
  EXPECT_THAT(host.faults(), IsEmpty());
}

TEST_P(ListChain, TextChoosesFromTheListOfAListToBoolConverter) {
  host::GuiModule& definer = add("zol_gl2gb");
  definer.setText(6, "Aye=TRUE,Nay=FALSE");
  host::GuiModule& reader = add("zol_gt2gl");
  host.wire(definer, 1, reader, 2);
  reader.setBool(4, true);  // Interpret Text: names choose
  reader.setText(1, "nay");
  EXPECT_EQ(definer.intValue(1), 1);
  EXPECT_FALSE(definer.boolValue(2));
  reader.setText(1, "aye");
  EXPECT_TRUE(definer.boolValue(2));
  EXPECT_THAT(host.faults(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryReportMode, ListChain, ::testing::ValuesIn(list_testing::allReportModes),
                         [](const ::testing::TestParamInfo<host::ReportMode>& parameter) {
                           switch (parameter.param) {
                             case host::ReportMode::Always: return "Always";
                             case host::ReportMode::OnChange: return "OnChange";
                             case host::ReportMode::Never: return "Never";
                           }
                           return "Unknown";
                         });

}  // namespace
}  // namespace zol
