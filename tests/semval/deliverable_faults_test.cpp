// The deliverables when the ground gives way, through their real exports in the stand-in host: an
// allocation failing while a module opens, a host that gives no text, and a patch saved by an older
// version with fewer pins. semval's fault families search for such faults; these cases pin down the
// ones that were found, each with the verdict that showed it.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "module_profile.h"
#include "protocol.h"
#include "test_support.h"
#include "zol/host/host.h"
#include "zol/host/request_faults.h"

#if !defined(_WIN32)
#include "allocation_replacement.h"
#include "allocation_watch.h"
#endif

namespace zol {
namespace {

const std::vector<const char*> deliverables = {
    "zol_gb2gb", "zol_gb2gf", "zol_gb2gi", "zol_gb2gl", "zol_gb2gt", "zol_gf2gb", "zol_gf2gf", "zol_gf2gi",
    "zol_gf2gl", "zol_gf2gt", "zol_gi2gb", "zol_gi2gf", "zol_gi2gi", "zol_gi2gt", "zol_gl2gb", "zol_gl2gi",
    "zol_gl2gl", "zol_gl2gt", "zol_gt2gb", "zol_gt2gf", "zol_gt2gi", "zol_gt2gl", "zol_gt2gt"};

constexpr int32_t leftPin = 1;
constexpr int32_t rightPin = 2;
const std::string connectedList = "Alpha,Beta,Gamma";

bool isList(const host::GuiModule& module, int32_t pin) {
  return module.holdsPin(pin) && module.pin(pin).dataType == code(PinDataType::List);
}

// The user gives the left side a value of its own type.
void changeLeft(host::GuiModule& module) {
  const int32_t type = module.pin(leftPin).dataType;
  if (type == code(PinDataType::Text)) {
    module.setText(leftPin, "Beta");
  } else if (type == code(PinDataType::Float)) {
    module.setFloat(leftPin, 1.5f);
  } else {
    module.setInt(leftPin, 1);
  }
}

bool wrotePin(const std::vector<host::PinWrite>& writes, int32_t pin) {
  for (const host::PinWrite& write : writes) {
    if (write.pin == pin) return true;
  }
  return false;
}

// The pins a module leaves once its list sides are wired to a list, as a patch keeps them.
std::vector<host::SavedPin> savedWithLists(const host::Library& library) {
  host::Host host;
  host::GuiModule& module = host.add(library);
  for (const int32_t pin : {leftPin, rightPin}) {
    if (isList(module, pin)) module.connectList(pin, connectedList, 1);
  }
  return module.savePins();
}

#if !defined(_WIN32)

// What the host holds for the right side, in one comparable piece.
std::string rightSide(const host::GuiModule& module) {
  const host::SavedPin pin = module.savePins().at(rightPin);
  return std::to_string(pin.bits) + "|" + pin.text;
}

// Opens a module (new, or restored from saved) with the failAt-th allocation of the module failing
// (none for 0), then changes its left side with nothing failing; what the host then holds for the
// right side, and how many allocations the open made.
struct OpenOutcome {
  std::string right;
  bool wroteRight = false;
  uint64_t allocations = 0;
  bool failed = false;
  bool refused = false;  // the object was not made
};

OpenOutcome openThenChangeLeft(const host::Library& library, const std::vector<host::SavedPin>* saved,
                               uint64_t failAt) {
  semval::LibraryAllocationWatch libraryWatch(library, &semval::replacedAllocationWatch());
  semval::AllocationWatch& watch = *libraryWatch.watch();
  host::Host host;
  OpenOutcome outcome;
  watch.begin(failAt);
  host::GuiModule* opened = nullptr;
  try {
    opened = saved == nullptr ? &host.add(library) : &host.restore(library, *saved);
  } catch (const host::ObjectRefused&) {
    // makeModule answered null: the host has no object, which is what it must be told.
  }
  const semval::AllocationTally tally = watch.end();
  outcome.allocations = tally.allocations;
  outcome.failed = tally.failed;
  if (opened == nullptr) {
    outcome.refused = true;
    return outcome;
  }
  host::GuiModule& module = *opened;
  module.takeWrites();
  changeLeft(module);
  outcome.wroteRight = wrotePin(module.takeWrites(), rightPin);
  outcome.right = rightSide(module);
  module.close();
  return outcome;
}

// An allocation that fails while a module opens used to leave its guard set, so that it dropped every
// later change; a restored list converter went on with a list of no entries and indexed it.
TEST(AllocationFailingWhileOpening, LeavesEveryDeliverableConvertingAsAWholeOpenWould) {
  for (const char* name : deliverables) {
    const host::Library& library = testing::library(name);
    const std::vector<host::SavedPin> saved = savedWithLists(library);
    for (const std::vector<host::SavedPin>* start :
         {static_cast<const std::vector<host::SavedPin>*>(nullptr), &saved}) {
      const char* how = start == nullptr ? "new" : "restored";
      const OpenOutcome whole = openThenChangeLeft(library, start, 0);
      ASSERT_TRUE(whole.wroteRight) << name << " " << how << ": a left change writes the right side";
      for (uint64_t failAt = 1; failAt <= whole.allocations; ++failAt) {
        const OpenOutcome outcome = openThenChangeLeft(library, start, failAt);
        ASSERT_TRUE(outcome.failed) << name << " " << how << " allocation " << failAt;
        if (outcome.refused) continue;
        EXPECT_TRUE(outcome.wroteRight) << name << " " << how << " allocation " << failAt << " failing: mute";
        EXPECT_EQ(outcome.right, whole.right) << name << " " << how << " allocation " << failAt << " failing";
      }
    }
  }
}

// The two sides as the host holds them after the user gives one side a value in "L<->R w/FB" and then
// turns a parameter off; failAt fails that allocation of the side's change (none for 0).
struct SidesOutcome {
  std::string sides;
  bool failed = false;
};

SidesOutcome changeSideThenParameter(const host::Library& library, int32_t side, float value, const char* parameterName,
                                     uint64_t failAt) {
  semval::LibraryAllocationWatch libraryWatch(library, &semval::replacedAllocationWatch());
  semval::AllocationWatch& watch = *libraryWatch.watch();
  host::Host host;
  host::GuiModule& module = host.add(library);
  const int32_t parameter = module.findPin(parameterName);
  module.setInt(0, 5);
  SidesOutcome outcome;
  watch.begin(failAt);
  if (module.pin(side).dataType == code(PinDataType::Float)) {
    module.setFloat(side, value);
  } else {
    module.setInt(side, static_cast<int32_t>(value));
  }
  outcome.failed = watch.end().failed;
  if (parameter < 0) return outcome;  // no such pin: sides stays empty, which the caller reports
  module.setInt(parameter, 0);
  const std::vector<host::SavedPin> pins = module.savePins();
  for (const size_t pin : {size_t{leftPin}, size_t{rightPin}}) outcome.sides += std::to_string(pins.at(pin).bits) + "|";
  module.close();
  return outcome;
}

// A conversion that ran out of memory (a list's look-up index is built by its first look-up) used to
// be dropped: the side kept the value the user gave it, unchecked, and the next parameter change
// passed that value on as if it had been converted.
TEST(AllocationFailingWhileConverting, TheConversionIsMadeAtTheNextParameterChange) {
  struct Case {
    const char* module;
    int32_t side;
    float value;
    const char* parameter;
  };
  const std::vector<Case> cases = {
      {"zol_gl2gl", rightPin, 2.0f, "Check For Valid Choice"},
      {"zol_gl2gl", leftPin, 3.0f, "Check For Valid Choice"},
      {"zol_gf2gl", leftPin, 10.0f, "Check For Valid Choice"},
  };
  for (const Case& test : cases) {
    const host::Library& library = testing::library(test.module);
    const SidesOutcome whole = changeSideThenParameter(library, test.side, test.value, test.parameter, 0);
    ASSERT_FALSE(whole.sides.empty()) << test.module << " has no pin " << test.parameter;
    const SidesOutcome struck = changeSideThenParameter(library, test.side, test.value, test.parameter, 1);
    ASSERT_TRUE(struck.failed) << test.module << ": the conversion allocates nothing to fail";
    EXPECT_EQ(struck.sides, whole.sides) << test.module << " pin " << test.side << " <- " << test.value;
  }
}
#endif

// A host that answers every GetText with no text: null or -1.
class NoTextHost final : public host::RequestFaults {
public:
  explicit NoTextHost(intptr_t answer) : answer_(answer) {}
  std::optional<host::FailingAnswer> failingAnswer(const host::AnsweredRequest& request) override {
    if (request.opcode != code(GuiRequest::GetText)) return std::nullopt;
    return host::FailingAnswer{answer_, false};
  }

private:
  intptr_t answer_;
};

// A text the host did not give was taken for an empty one, and the module wrote its default over
// what the author had typed.
TEST(HostGivingNoText, LeavesTheAuthorsTextAsTheAuthorTypedIt) {
  struct Case {
    const char* module;
    const char* pinName;
    const char* authorsText;
  };
  const std::vector<Case> cases = {
      {"zol_gl2gt", "List Choices", "One,Two,Three"},
      {"zol_gl2gi", "List Choices", "One,Two,Three"},
      {"zol_gl2gb", "Value if TRUE", "Two"},
  };
  for (const Case& test : cases) {
    for (const intptr_t answer : {intptr_t{0}, intptr_t{-1}}) {
      const host::Library& library = testing::library(test.module);
      std::vector<host::SavedPin> saved;
      int32_t pin = -1;
      {
        host::Host host;
        host::GuiModule& module = host.add(library);
        pin = module.findPin(test.pinName);
        ASSERT_GE(pin, 0) << test.module << " " << test.pinName;
        module.setText(pin, test.authorsText);
        saved = module.savePins();
      }
      NoTextHost failing(answer);
      host::Host host;
      host.requestFaults = &failing;
      host::GuiModule& module = host.restore(library, saved);
      changeLeft(module);
      module.setInt(0, module.intValue(0));
      EXPECT_EQ(module.text(pin), test.authorsText) << test.module << " answered " << answer;
      // The host answers again: the module goes on from the author's text.
      host.requestFaults = nullptr;
      changeLeft(module);
      EXPECT_EQ(module.text(pin), test.authorsText) << test.module << " answered " << answer;
      module.close();
    }
  }
}

// A host that gives no text and no choices text: a null text, a choices length of 0, and a choices
// buffer filled without a terminator.
class UnreadableTextsHost final : public host::RequestFaults {
public:
  std::optional<host::FailingAnswer> failingAnswer(const host::AnsweredRequest& request) override {
    if (request.opcode == code(GuiRequest::GetText)) return host::FailingAnswer{0, false};
    if (request.opcode == code(GuiRequest::GetChoices)) return host::FailingAnswer{0, request.buffer};
    return std::nullopt;
  }
};

// What a module restored from saved left after the first change of its left side and after a change
// of its passing mode: the pins the host holds then, and the values either change wrote to the value
// pins (late work may show a list again in the first).
struct AfterTwoChanges {
  std::vector<host::SavedPin> opened;  // right after the open
  std::vector<std::string> firstChange;
  std::vector<std::string> modeChange;
  std::vector<host::SavedPin> pins;
};

// What the host holds for each pin, comparable as a whole.
std::vector<std::tuple<uint32_t, std::string, std::u16string>> contents(const std::vector<host::SavedPin>& pins) {
  std::vector<std::tuple<uint32_t, std::string, std::u16string>> held;
  for (const host::SavedPin& pin : pins) held.emplace_back(pin.bits, pin.text, pin.choices);
  return held;
}

std::vector<std::string> valueWrites(const std::vector<host::PinWrite>& writes) {
  std::vector<std::string> described;
  for (const host::PinWrite& write : writes) {
    const bool valuePin = write.pin == leftPin || write.pin == rightPin;
    if (valuePin && write.kind == host::PinWrite::Kind::Value) described.push_back(describeWrite(write));
  }
  return described;
}

AfterTwoChanges restoreThenChange(const host::Library& library, const std::vector<host::SavedPin>& saved,
                                  host::ReportMode mode, host::RequestFaults* whileOpening) {
  host::Host host(mode);
  host.requestFaults = whileOpening;
  host::GuiModule& module = host.restore(library, saved);
  host.requestFaults = nullptr;
  module.takeWrites();
  AfterTwoChanges after;
  after.opened = module.savePins();
  changeLeft(module);
  after.firstChange = valueWrites(module.takeWrites());
  module.setInt(0, 5);
  after.modeChange = valueWrites(module.takeWrites());
  after.pins = module.savePins();
  module.close();
  return after;
}

// The hooks of an open that a failing host stopped run again at the first pin change, under its
// guard, where the host's reports of their writes are dropped; at the open the same writes came back
// as pin changes. The modules whose open hooks write (zol_gl2gl fills "List Choices" from its source
// list, zol_gl2gt and zol_gl2gb refill an emptied "List Choices", zol_gb2gl shows its list in its two
// words' lists)
// must then hold and write what they do after a whole open, whatever the host reports.
TEST(HostFailingWhileOpening, OpenHooksRunLateUnderTheGuardLeaveWhatAWholeOpenLeaves) {
  for (const char* name : {"zol_gl2gl", "zol_gl2gt", "zol_gl2gb", "zol_gb2gl"}) {
    const host::Library& library = testing::library(name);
    std::vector<host::SavedPin> saved = savedWithLists(library);
    // What the open's hooks write: "List Choices" and the two words' lists.
    for (host::SavedPin& pin : saved) {
      if (pin.name == "List Choices") pin.text.clear();
      if (pin.name == "Value if FALSE" || pin.name == "Value if TRUE") pin.choices.clear();
    }
    for (const host::ReportMode mode :
         {host::ReportMode::Always, host::ReportMode::OnChange, host::ReportMode::Never}) {
      const std::string what = std::string(name) + ", report mode " + std::to_string(static_cast<int>(mode));
      const AfterTwoChanges whole = restoreThenChange(library, saved, mode, nullptr);
      UnreadableTextsHost failing;
      const AfterTwoChanges late = restoreThenChange(library, saved, mode, &failing);
      ASSERT_NE(contents(late.opened), contents(whole.opened)) << what << ": the failing host stopped nothing";
      EXPECT_EQ(late.firstChange, whole.firstChange) << what;
      EXPECT_EQ(late.modeChange, whole.modeChange) << what;
      EXPECT_EQ(contents(late.pins), contents(whole.pins)) << what;
    }
  }
}

// A module opened from the pins of a patch with fewer pins than it has, saved again and reopened, writes
// no choices text to a pin that is not a list: zol_gt2gl, reopened from what a three-pin patch left,
// used to send one to its bool pin 3.
TEST(OlderPatches, ReopenedFromWhatAShortPinSetLeftWriteNoChoicesToPinsThatAreNoLists) {
  for (const char* name : deliverables) {
    const host::Library& library = testing::library(name);
    std::vector<host::SavedPin> whole;
    {
      host::Host host;
      whole = host.add(library).savePins();
    }
    for (size_t count = 3; count < whole.size(); ++count) {
      host::Host host;
      host::GuiModule& first = host.restore(
          library, std::vector<host::SavedPin>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(count)));
      first.takeWrites();
      changeLeft(first);
      // The pins the patch lacks read as their defaults, or as no text: the module converts.
      EXPECT_TRUE(wrotePin(first.takeWrites(), rightPin)) << name << " opened from " << count << " pins: mute";
      const std::vector<host::SavedPin> left = first.savePins();
      first.close();
      host::GuiModule& again = host.restore(library, left);
      changeLeft(again);
      for (const int32_t pin : {leftPin, rightPin}) {
        if (isList(again, pin)) again.connectList(pin, connectedList, 2);
      }
      changeLeft(again);
      for (const host::PinWrite& write : host.takeWrites()) {
        // A pin that the patch lacks is no pin of the host's: the write goes nowhere.
        if (write.kind != host::PinWrite::Kind::Choices || !write.pinHeld) continue;
        EXPECT_EQ(write.dataType, code(PinDataType::List))
            << name << " reopened from " << count << " pins: choices text to pin " << write.pin;
      }
    }
  }
}

// semval holds a module to the converters' own rules only when it takes it for a converter: every
// deliverable must be one, or those rules would silently pass it by.
TEST(ConverterKind, EveryDeliverableIsTakenForAConverter) {
  for (const char* name : deliverables) {
    const semval::ModuleProfile profile = semval::profileModule(zol::testing::library(name));
    EXPECT_TRUE(profile.converter()) << name << ": " << profile.kind.reason;
    EXPECT_EQ(profile.drivenPins, (std::vector<int32_t>{leftPin, rightPin})) << name;
  }
}

}  // namespace
}  // namespace zol
