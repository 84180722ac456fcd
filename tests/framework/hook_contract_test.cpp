// The skeleton's hook contract through the exports of a test-only module that notes every hook it
// runs and whether the guard was held ("name*"), and writes the notes to its Journal pin at every
// beforeConversion. An allocation made to fail stops the hook that makes it where it starts, as memory
// running out would: the journal then shows what the skeleton ran again, when, and under which guard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"
#include "zol/host/host.h"

#if !defined(_WIN32)
#include "allocation_replacement.h"
#include "allocation_watch.h"
#endif

namespace zol {
namespace {

constexpr int32_t leftPin = 1;
constexpr int32_t rightPin = 2;
constexpr int32_t offsetPin = 3;
constexpr int32_t journalPin = 4;

const host::Library& journalLibrary() { return testing::library("zol_hook_journal"); }

// The module's pins as a patch keeps them, after a whole new open.
std::vector<host::SavedPin> savedPins() {
  host::Host host;
  return host.add(journalLibrary()).savePins();
}

// What the module wrote since the last call: to its Journal pin, each write's notes apart ("a b | c"),
// and the values it wrote to the right pin.
struct Written {
  std::string journal;
  std::vector<int32_t> right;
};

Written written(host::GuiModule& module) {
  Written result;
  for (const host::PinWrite& write : module.takeWrites()) {
    if (write.pin == journalPin && write.kind == host::PinWrite::Kind::Text) {
      result.journal += (result.journal.empty() ? "" : " | ") + write.text;
    } else if (write.pin == rightPin && write.kind == host::PinWrite::Kind::Value) {
      result.right.push_back(write.integer);
    }
  }
  return result;
}

// The journal that a change of the left pin writes: what ran since the last one, and that change.
std::string journalAtLeftChange(host::GuiModule& module, int32_t value = 5) {
  module.takeWrites();
  module.setInt(leftPin, value);
  return written(module).journal;
}

TEST(HookContract, OpensRunTheHooksInOrderUnderTheGuardTheyPromise) {
  struct Case {
    bool restored;
    const char* journal;
  };
  const Case cases[] = {
      {false,
       "opening defaultText* choicesSet* guardCleared readParameters readParameter readParameter opened "
       "beforeConversion*"},
      {true, "opening choicesSet guardCleared readParameters readParameter readParameter opened beforeConversion*"},
  };
  for (const Case& test : cases) {
    for (const host::ReportMode mode : {host::ReportMode::Always, host::ReportMode::Never}) {
      host::Host host(mode);
      host::GuiModule& module =
          test.restored ? host.restore(journalLibrary(), savedPins()) : host.add(journalLibrary());
      EXPECT_EQ(journalAtLeftChange(module), test.journal) << (test.restored ? "restored" : "new");
      EXPECT_EQ(module.intValue(rightPin), 1005);
    }
  }
}

#if !defined(_WIN32)
// Runs action with the failAt-th allocation of the journal module's objects failing (none for 0).
semval::AllocationTally failingAllocation(uint64_t failAt, const std::function<void()>& action) {
  semval::LibraryAllocationWatch libraryWatch(journalLibrary(), &semval::replacedAllocationWatch());
  semval::AllocationWatch& watch = *libraryWatch.watch();
  watch.begin(failAt);
  action();
  return watch.end();
}

// A new module whose opening hook ran out of memory never declared its pins: the host held none,
// and no value the user gave could reach it.
TEST(HookContract, ANewModuleWhoseOpeningStopsStillDeclaresItsPinsAndConverts) {
  const std::vector<host::SavedPin> whole = savedPins();
  host::Host host;
  host::GuiModule& module = host.create(journalLibrary());
  ASSERT_TRUE(failingAllocation(1, [&module] { module.open(false); }).failed) << "opening makes the first allocation";
  ASSERT_EQ(module.pinCount(), static_cast<int32_t>(whole.size()));
  const std::vector<host::SavedPin> pins = module.savePins();
  for (size_t pin = 0; pin < whole.size(); ++pin) {
    EXPECT_EQ(pins[pin].name, whole[pin].name);
    EXPECT_EQ(pins[pin].bits, whole[pin].bits) << pin;
  }
  EXPECT_EQ(module.choices(0), "L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB");
  // What the open skipped runs before the first change is taken in, under that change's guard.
  EXPECT_EQ(journalAtLeftChange(module),
            "defaultText* opening* choicesSet* guardCleared* readParameters* readParameter* readParameter* opened* "
            "beforeConversion*");
  EXPECT_EQ(module.intValue(rightPin), 1005);
}

// The k-th allocation of an open fails, which stops its k-th hook: the open skips the hooks after it
// but for the text's default, and they run at the next pin change, before it is taken in, under its
// guard; that change converts as after a whole open.
TEST(HookContract, HooksThatAnOpenSkippedRunBeforeTheNextChange) {
  const std::string fromChoicesSet = "choicesSet* guardCleared* readParameters* readParameter* readParameter* opened*";
  const std::string fromOpening = "opening* " + fromChoicesSet;
  struct Case {
    bool restored;
    uint64_t failing;         // the hook of the open, counted from 1, whose allocation fails
    std::string atOpen;       // the notes of the open
    const std::string* late;  // the notes of what runs again at the first change, if anything
  };
  const Case cases[] = {
      // a default text that cannot be made gives way to the declared one, and the open goes on
      {false, 2, "opening choicesSet* guardCleared readParameters readParameter readParameter opened", nullptr},
      {false, 3, "opening defaultText*", &fromChoicesSet},
      {false, 4, "opening defaultText* choicesSet*", &fromChoicesSet},
      {false, 5, "opening defaultText* choicesSet* guardCleared", &fromChoicesSet},
      {false, 6, "opening defaultText* choicesSet* guardCleared readParameters", &fromChoicesSet},
      {false, 8, "opening defaultText* choicesSet* guardCleared readParameters readParameter readParameter",
       &fromChoicesSet},
      {true, 1, "", &fromOpening},
      {true, 2, "opening", &fromChoicesSet},
      {true, 3, "opening choicesSet", &fromChoicesSet},
      {true, 7, "opening choicesSet guardCleared readParameters readParameter readParameter", &fromChoicesSet},
  };
  const std::vector<host::SavedPin> saved = savedPins();
  // Making the object allocates too; the open's allocations come after those.
  const uint64_t making = failingAllocation(0, [] { host::Host().create(journalLibrary()).close(); }).allocations;
  for (const Case& test : cases) {
    const std::string what =
        std::string(test.restored ? "restored" : "new") + ", hook " + std::to_string(test.failing) + " failing";
    host::Host host;
    host::GuiModule* module = nullptr;
    ASSERT_TRUE(failingAllocation(making + test.failing,
                                  [&] {
                                    module = test.restored ? &host.restore(journalLibrary(), saved)
                                                           : &host.add(journalLibrary());
                                  })
                    .failed)
        << what;
    std::string expected = test.atOpen;
    if (test.late != nullptr) expected += (expected.empty() ? "" : " ") + *test.late;
    EXPECT_EQ(journalAtLeftChange(*module), expected + " beforeConversion*") << what;
    EXPECT_EQ(module->intValue(rightPin), 1005) << what;
    // Once done, the work is not done again.
    EXPECT_EQ(journalAtLeftChange(*module, 6), "convert* beforeConversion*") << what;
    EXPECT_EQ(module->intValue(rightPin), 1006) << what;
  }
}

// One event of the user or the host, as the table below gives it.
struct Event {
  enum class Kind { Value, Text, Connect, Disconnect };
  Kind kind;
  int32_t pin;
  int32_t value = 0;
};

void play(host::GuiModule& module, const Event& event) {
  switch (event.kind) {
    case Event::Kind::Value: module.setInt(event.pin, event.value); break;
    case Event::Kind::Text: module.setText(event.pin, "typed"); break;
    case Event::Kind::Connect: module.dispatch(code(GuiOpcode::PinConnected), event.pin); break;
    case Event::Kind::Disconnect: module.dispatch(code(GuiOpcode::PinDisconnected), event.pin); break;
  }
}

// A pin change or a wiring change that stops on its k-th allocation: what it left undone runs at the
// next pin change, before that change is taken in, under its guard, and leaves the pin that is
// changing alone; a conversion that stopped is made then unless that change is on either side.
TEST(HookContract, PinChangesAndWiringThatStopAreFinishedAtTheNextChange) {
  using enum Event::Kind;
  struct Case {
    const char* what;
    Event failing;  // stops on its allocation failAt
    uint64_t failAt;
    std::vector<Event> between;  // nothing failing
    Event next;
    Written expected;  // what next writes
  };
  const Event offsetChange{Value, offsetPin, 2000};
  const Event leftChange{Value, leftPin, 6};
  const std::vector<Case> cases = {
      {"parameter not read",
       offsetChange,
       1,
       {},
       leftChange,
       {"convert* readParameter* beforeConversion* | beforeConversion*", {2006}}},
      {"parameter read, not taken in",
       offsetChange,
       2,
       {},
       leftChange,
       {"convert* readParameter* readParameter* beforeConversion* | beforeConversion*", {2006}}},
      {"conversion stopped, a side changes", offsetChange, 3, {}, leftChange, {"beforeConversion*", {2006}}},
      {"conversion stopped, a parameter changes",
       offsetChange,
       3,
       {},
       {Value, offsetPin, 3000},
       {"convert* readParameter* beforeConversion*", {2005, 3005}}},
      {"late work leaves the changing pin alone",
       offsetChange,
       2,
       {},
       {Text, journalPin},
       {"readParameter* beforeConversion*", {2005}}},
      {"connection", {Connect, offsetPin}, 1, {}, leftChange, {"convert* pinConnected* beforeConversion*", {1006}}},
      {"disconnection",
       {Disconnect, offsetPin},
       1,
       {},
       leftChange,
       {"convert* pinDisconnected* beforeConversion*", {1006}}},
      {"connection, then the wire goes again",
       {Connect, offsetPin},
       1,
       {{Disconnect, offsetPin}},
       leftChange,
       {"convert* pinDisconnected beforeConversion*", {1006}}},
  };
  for (const Case& test : cases) {
    host::Host host;
    host::GuiModule& module = host.add(journalLibrary());
    module.setInt(leftPin, 5);
    ASSERT_TRUE(failingAllocation(test.failAt, [&] { play(module, test.failing); }).failed) << test.what;
    for (const Event& event : test.between) play(module, event);
    module.takeWrites();
    play(module, test.next);
    const Written actual = written(module);
    EXPECT_EQ(actual.journal, test.expected.journal) << test.what;
    EXPECT_EQ(actual.right, test.expected.right) << test.what;
  }
}
#endif

}  // namespace
}  // namespace zol
