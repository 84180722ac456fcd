// The converter skeleton through a test-only module whose pass value (value + offset) and feedback
// value (value negated) differ, so that every write shows which rule made it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter_module.h"
#include "test_support.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Writes = std::vector<std::string>;

TEST(PlannedWrites, TableOfEveryModeAndSide) {
  struct Row {
    int32_t mode;  // the value of pin 0, also outside the six modes
    PlannedWrites left, right;
  };
  const Row rows[] = {
      {0, {false, true}, {false, false}},  {1, {false, false}, {false, true}},   {2, {false, true}, {false, true}},
      {3, {true, true}, {true, false}},    {4, {true, false}, {true, true}},     {5, {true, true}, {true, true}},
      {6, {false, false}, {false, false}}, {-1, {false, false}, {false, false}},
  };
  for (const Row& row : rows) {
    const PlannedWrites left = plannedWrites(static_cast<PassingMode>(row.mode), Side::Left);
    const PlannedWrites right = plannedWrites(static_cast<PassingMode>(row.mode), Side::Right);
    EXPECT_EQ(left.feedback, row.left.feedback) << row.mode;
    EXPECT_EQ(left.pass, row.left.pass) << row.mode;
    EXPECT_EQ(right.feedback, row.right.feedback) << row.mode;
    EXPECT_EQ(right.pass, row.right.pass) << row.mode;
    EXPECT_FALSE(plannedWrites(static_cast<PassingMode>(row.mode), Side::None).feedback);
    EXPECT_FALSE(plannedWrites(static_cast<PassingMode>(row.mode), Side::None).pass);
  }
}

struct ModeCase {
  int32_t mode;
  Writes afterLeft;   // the left pin set to 5
  Writes afterRight;  // then the right pin set to 7
};

const ModeCase modeCases[] = {
    {0, {"2=1005"}, {}},
    {1, {}, {"1=1007"}},
    {2, {"2=1005"}, {"1=1007"}},
    {3, {"1=-5", "2=1005"}, {"2=-7"}},
    {4, {"1=-5"}, {"2=-7", "1=1007"}},
    {5, {"1=-5", "2=1005"}, {"2=-7", "1=1007"}},
    {6, {}, {}},
    {-3, {}, {}},
};

class WriteTable : public ::testing::TestWithParam<std::tuple<ModeCase, host::ReportMode>> {};

TEST_P(WriteTable, EachModeWritesFeedbackFirstWhateverTheHostReportsBack) {
  const auto& [modeCase, reportMode] = GetParam();
  host::Host host(reportMode);
  host::GuiModule& module = host.add(testing::library("zol_probe"));
  module.setInt(0, modeCase.mode);
  module.takeWrites();
  module.setInt(1, 5);
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(modeCase.afterLeft));
  module.setInt(2, 7);
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(modeCase.afterRight));
  EXPECT_THAT(host.faults(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(AllModes, WriteTable,
                         ::testing::Combine(::testing::ValuesIn(modeCases),
                                            ::testing::Values(host::ReportMode::Always, host::ReportMode::OnChange,
                                                              host::ReportMode::Never)));

TEST(Skeleton, NewModuleDeclaresThenWritesDefaultsThenChoices) {
  host::Host host;
  host::GuiModule& module = host.create(testing::library("zol_probe"));
  module.open(false);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("0=0", "1=0", "2=0", "3=1000",
                                                  "0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\""));
  // Defaults are written under the guard: their reports changed nothing.
  module.setInt(3, 1000);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

TEST(Skeleton, ParameterChangesBeforeAnyValueWriteNothing) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_probe"));
  module.takeWrites();
  module.setInt(0, 5);
  module.setInt(3, 1);
  module.dispatch(code(GuiOpcode::PinChanged), 9);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

TEST(Skeleton, SwitchingModeSendsTheWaitingValue) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_probe"));
  module.setInt(0, 1);
  module.takeWrites();
  module.setInt(1, 5);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
  module.setInt(0, 0);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1005"));
}

TEST(Skeleton, OutOfRangeModeStillRecordsTheSide) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_probe"));
  module.setInt(0, 77);
  module.setInt(1, 5);
  module.setInt(2, 7);
  module.takeWrites();
  module.setInt(0, 2);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=1007"));
}

TEST(Skeleton, OwnWritesReportedBackLeaveTheSideAlone) {
  // With feedback the module rewrites both pins; if the report of its write to pin 2 counted as a
  // change of the right side, the parameter change below would convert from the wrong side.
  host::Host host(host::ReportMode::Always);
  host::GuiModule& module = host.add(testing::library("zol_probe"));
  module.setInt(0, 3);
  module.takeWrites();
  module.setInt(1, 5);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=-5", "2=1005"));
  module.setInt(3, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=5", "2=-4"));
  bool nestedReport = false;
  for (const auto& entry : host.transcript()) {
    if (entry.kind == host::TranscriptEntry::Kind::Dispatch && entry.opcode == 7 && entry.depth > 0)
      nestedReport = true;
  }
  EXPECT_TRUE(nestedReport);
}

TEST(Skeleton, RestoredOpenKeepsThePatchValues) {
  host::Host host;
  host::GuiModule& first = host.add(testing::library("zol_probe"));
  first.setInt(3, 7);
  first.setInt(0, 2);
  const auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_probe"), saved);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\""));
  restored.setInt(2, 1);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=8"));
}

}  // namespace
}  // namespace zol
