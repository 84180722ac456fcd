// The ledger of unfinished work on its own: what it keeps for each kind of work, when it is empty
// again, and which pins it can keep.
#include "unfinished_work.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zol {
namespace {

using LateOpen = UnfinishedWork::LateOpen;

// A pin's marks as the ledger answers them: "s" reading steps, "c" connection, "d" disconnection.
std::string marks(const UnfinishedWork& ledger, int32_t pin) {
  std::string result;
  if (ledger.pinStepsWait(pin)) result += 's';
  if (ledger.connectionWaits(pin)) result += 'c';
  if (ledger.disconnectionWaits(pin)) result += 'd';
  return result;
}

TEST(UnfinishedWork, EachKindOfWorkKeepsTheLedgerBusyUntilItIsFinished) {
  struct Case {
    const char* what;
    std::function<void(UnfinishedWork&)> stop;
    std::function<void(UnfinishedWork&)> finish;
  };
  const std::vector<Case> cases = {
      {"open from choicesSet", [](UnfinishedWork& l) { l.openStopped(LateOpen::FromChoicesSet); },
       [](UnfinishedWork& l) { l.openFinished(); }},
      {"open from opening", [](UnfinishedWork& l) { l.openStopped(LateOpen::FromOpening); },
       [](UnfinishedWork& l) { l.openFinished(); }},
      {"reading steps", [](UnfinishedWork& l) { l.pinStepsStopped(5); },
       [](UnfinishedWork& l) { l.pinStepsFinished(5); }},
      {"connection", [](UnfinishedWork& l) { l.connectionStopped(63); },
       [](UnfinishedWork& l) { l.connectionFinished(63); }},
      {"disconnection", [](UnfinishedWork& l) { l.disconnectionStopped(0); },
       [](UnfinishedWork& l) { l.disconnectionFinished(0); }},
      {"conversion", [](UnfinishedWork& l) { l.conversionStarted(); },
       [](UnfinishedWork& l) { l.conversionWritten(); }},
  };
  for (const Case& test : cases) {
    UnfinishedWork ledger;
    EXPECT_FALSE(ledger.anythingWaits()) << test.what;
    test.stop(ledger);
    EXPECT_TRUE(ledger.anythingWaits()) << test.what;
    test.finish(ledger);
    EXPECT_FALSE(ledger.anythingWaits()) << test.what;
    // A new open forgets it as well.
    test.stop(ledger);
    ledger.forget();
    EXPECT_FALSE(ledger.anythingWaits()) << test.what;
    EXPECT_EQ(ledger.lateOpen(), LateOpen::Nothing) << test.what;
    EXPECT_FALSE(ledger.conversionWaits()) << test.what;
  }
}

TEST(UnfinishedWork, PinsAreKeptApartAndOnlyThoseItCanKeepAreNoted) {
  struct Case {
    int32_t pin;
    bool kept;
  };
  const Case cases[] = {{0, true},   {1, true},   {31, true},         {32, true},        {63, true},
                        {64, false}, {-1, false}, {INT32_MAX, false}, {INT32_MIN, false}};
  for (const Case& test : cases) {
    UnfinishedWork ledger;
    ledger.pinStepsStopped(test.pin);
    ledger.connectionStopped(test.pin);
    ledger.disconnectionStopped(test.pin);
    EXPECT_EQ(marks(ledger, test.pin), test.kept ? "scd" : "") << test.pin;
    EXPECT_EQ(ledger.anythingWaits(), test.kept) << test.pin;
    EXPECT_EQ(ledger.anyPinStepsWait(), test.kept) << test.pin;
    EXPECT_EQ(ledger.anyWiringWaits(), test.kept) << test.pin;
    // Its neighbours and the pins that share its low bits stay clear.
    for (const int64_t offset : {-64, -1, 1, 64}) {
      const int64_t other = int64_t{test.pin} + offset;
      if (other < INT32_MIN || other > INT32_MAX) continue;
      EXPECT_EQ(marks(ledger, static_cast<int32_t>(other)), "") << test.pin << " beside " << other;
    }
  }
}

TEST(UnfinishedWork, FinishingOneMarkLeavesTheOthers) {
  UnfinishedWork ledger;
  for (const int32_t pin : {2, 3}) {
    ledger.pinStepsStopped(pin);
    ledger.connectionStopped(pin);
    ledger.disconnectionStopped(pin);
  }
  ledger.pinStepsFinished(2);
  ledger.connectionFinished(3);
  ledger.disconnectionFinished(3);
  EXPECT_EQ(marks(ledger, 2), "cd");
  EXPECT_EQ(marks(ledger, 3), "s");
  // Only a pin's latest wiring counts: a new wire drops both wiring marks, never the reading steps.
  ledger.wiringChanged(2);
  ledger.wiringChanged(3);
  EXPECT_EQ(marks(ledger, 2), "");
  EXPECT_EQ(marks(ledger, 3), "s");
  EXPECT_FALSE(ledger.anyWiringWaits());
  EXPECT_TRUE(ledger.anyPinStepsWait());
}

TEST(UnfinishedWork, TheLatePinIsNamedForTheScopeOfLateWorkOnly) {
  UnfinishedWork ledger;
  EXPECT_EQ(ledger.latePin(), -1);
  {
    const UnfinishedWork::LateWork late(ledger, 4);
    EXPECT_EQ(ledger.latePin(), 4);
    // An open never runs inside late work, but forgetting keeps the pin all the same.
    ledger.forget();
    EXPECT_EQ(ledger.latePin(), 4);
  }
  EXPECT_EQ(ledger.latePin(), -1);
  // Late work that stops on an exception names no pin afterwards.
  try {
    const UnfinishedWork::LateWork late(ledger, 2);
    throw std::runtime_error("stopped");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ledger.latePin(), -1);
}

}  // namespace
}  // namespace zol
