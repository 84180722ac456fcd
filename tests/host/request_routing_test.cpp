// Requests find their host through the library they come to, with no state shared by the process:
// two hosts side by side, each with its own modules of the same libraries, see only their own
// requests and get the writes a host alone gets; a host that goes leaves the others working; and a
// request with a record that nothing is routed to is counted by its library and answered 0, never
// followed. Runs natively and, on the 32-bit modules, under emulation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol.h"
#include "test_support.h"
#include "zol/host/library_probes.h"

namespace zol {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The user setting one pin of a module, by index, to a value as a person types it.
struct Turn {
  int32_t pin;
  const char* value;
};

// A module of one library and what the user does to it, in turns.
struct Play {
  const char* module;
  std::vector<Turn> turns;
};

const Play plays[] = {
    {"zol_gf2gi", {{1, "2.5"}, {0, "2"}, {1, "-7.25"}, {2, "9"}, {0, "5"}, {1, "1e6"}}},
    {"zol_gl2gt", {{1, "2"}, {0, "5"}, {2, "Item 3"}, {1, "0"}, {2, "nothing of the list"}}},
};

void take(host::GuiModule& module, const Turn& turn) {
  const auto value = host::readPinValue(module, turn.pin, turn.value);
  ASSERT_TRUE(value.has_value()) << turn.value;
  host::givePinValue(module, turn.pin, *value);
}

// What a module of a host of its own writes for each turn, in the order given.
std::vector<std::vector<std::string>> writesAlone(const host::Library& library, const std::vector<Turn>& turns) {
  host::Host host;
  host::GuiModule& module = host.add(library);
  std::vector<std::vector<std::string>> writes = {takeWriteTexts(module)};
  for (const Turn& turn : turns) {
    take(module, turn);
    writes.push_back(takeWriteTexts(module));
  }
  return writes;
}

// Every request and call in a host's transcript belongs to one of its own modules.
void expectOnlyOwnModules(const host::Host& host, const std::vector<int>& ids, const char* which) {
  for (const host::TranscriptEntry& entry : host.transcript()) {
    EXPECT_THAT(ids, ::testing::Contains(entry.module)) << which << " holds a line of module " << entry.module;
  }
}

TEST(RequestRouting, TwoHostsSideBySideEachGetWhatAHostAloneGets) {
  for (const Play& play : plays) {
    const host::Library& library = testing::library(play.module);
    const std::vector<Turn> forward = play.turns;
    const std::vector<Turn> backward(play.turns.rbegin(), play.turns.rend());
    const auto expectedForward = writesAlone(library, forward);
    const auto expectedBackward = writesAlone(library, backward);

    // Both hosts number their first module 1, and both modules are objects of the same library:
    // only the routing by record tells their requests apart.
    host::Host first;
    host::Host second;
    host::GuiModule& a = first.add(library);
    host::GuiModule& b = second.add(library);
    ASSERT_EQ(a.id(), b.id());
    std::vector<std::vector<std::string>> writesA = {takeWriteTexts(a)};
    std::vector<std::vector<std::string>> writesB = {takeWriteTexts(b)};
    for (size_t turn = 0; turn < forward.size(); ++turn) {
      take(a, forward[turn]);
      take(b, backward[turn]);
      writesA.push_back(takeWriteTexts(a));
      writesB.push_back(takeWriteTexts(b));
    }
    EXPECT_THAT(writesA, ElementsAreArray(expectedForward)) << play.module;
    EXPECT_THAT(writesB, ElementsAreArray(expectedBackward)) << play.module;
    expectOnlyOwnModules(first, {a.id()}, "the first host");
    expectOnlyOwnModules(second, {b.id()}, "the second host");
    EXPECT_TRUE(first.faults().empty()) << play.module;
    EXPECT_TRUE(second.faults().empty()) << play.module;
  }
}

TEST(RequestRouting, AHostThatGoesLeavesTheOthersWorking) {
  const Play& play = plays[0];
  const host::Library& library = testing::library(play.module);
  const host::Library& other = testing::library(plays[1].module);
  const auto expected = writesAlone(library, play.turns);
  const int64_t strayBefore = host::probesOf(library).strayRequests();

  host::Host staying;
  host::GuiModule& kept = staying.add(library);
  std::vector<std::vector<std::string>> writes = {takeWriteTexts(kept)};
  {
    // Made after the staying host's module and gone before its next turn: its objects close and
    // their records stop leading anywhere, while the staying host's record still does.
    host::Host going;
    going.add(library).setFloat(1, 4.5f);
    going.add(other);
    going.createAudio(library).dispatch(code(AudioOpcode::Open));
  }
  host::Host later;
  host::GuiModule& newcomer = later.add(library);
  std::vector<std::vector<std::string>> newcomerWrites = {takeWriteTexts(newcomer)};
  for (const Turn& turn : play.turns) {
    take(kept, turn);
    writes.push_back(takeWriteTexts(kept));
    take(newcomer, turn);
    newcomerWrites.push_back(takeWriteTexts(newcomer));
  }
  EXPECT_THAT(writes, ElementsAreArray(expected));
  EXPECT_THAT(newcomerWrites, ElementsAreArray(expected));
  EXPECT_EQ(host::probesOf(library).strayRequests(), strayBefore);
  expectOnlyOwnModules(staying, {kept.id()}, "the staying host");
  expectOnlyOwnModules(later, {newcomer.id()}, "the later host");
}

TEST(RequestRouting, RequestsWithARecordNothingIsRoutedToAreCountedByTheirLibraryAndAnsweredZero) {
  const host::Library& library = testing::library(plays[0].module);
  const host::Library& other = testing::library(plays[1].module);
  const int64_t strayBefore = host::probesOf(library).strayRequests();
  const int64_t otherStrayBefore = host::probesOf(other).strayRequests();

  // An object that no host was handed: the pins it declares at open reach no host.
  host::Host host;
  host::GuiModule& routed = host.add(other);
  const host::Address record = library.makeModule(0, code(ObjectKind::Gui), library.hostCallback(), 0);
  ASSERT_NE(record, 0u);
  const host::Address dispatcher = host::readGuiRecord(library, record).dispatcher;
  library.callDispatcher(dispatcher, record, code(GuiOpcode::Open), 0, 0, 0, 0.0f);
  const int64_t declared = host::probesOf(library).strayRequests() - strayBefore;
  EXPECT_GT(declared, 0);
  library.callDispatcher(dispatcher, record, code(GuiOpcode::Close), 0, 0, 0, 0.0f);

  // The other library's module and its host never heard of them.
  EXPECT_EQ(host::probesOf(other).strayRequests(), otherStrayBefore);
  routed.setInt(1, 1);
  expectOnlyOwnModules(host, {routed.id()}, "the host");
  EXPECT_TRUE(host.faults().empty());

  if (library.emulated()) return;  // an emulated module's callback is reached only from inside it
  // A record that points nowhere is looked up, not read.
  const auto callback = reinterpret_cast<HostCallback>(static_cast<uintptr_t>(library.hostCallback()));
  const int64_t before = host::probesOf(library).strayRequests();
  for (const uintptr_t nowhere : {uintptr_t{0}, uintptr_t{16}, ~uintptr_t{0} - 7}) {
    EXPECT_EQ(callback(reinterpret_cast<void*>(nowhere), code(GuiRequest::GetValue), 0, 0, nullptr, 0.0f), 0);
  }
  EXPECT_EQ(host::probesOf(library).strayRequests(), before + 3);
}

TEST(RequestRouting, NativeLibrariesLoadedBeyondTheProcessLimitAreRefusedByName) {
  const std::string path = testing::modulePath(plays[0].module);
  if (testing::library(plays[0].module).emulated()) GTEST_SKIP() << "only native libraries share the process";
  std::vector<std::unique_ptr<host::Library>> loaded;
  std::string error;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    auto library = host::Library::load(path, error);
    if (!library) break;
    loaded.push_back(std::move(library));
  }
  EXPECT_THAT(error, HasSubstr(path));
  EXPECT_THAT(error, HasSubstr("native libraries are loaded already"));
  ASSERT_FALSE(loaded.empty());

  // Each library answers its own modules, the last one loaded as the first.
  for (const auto* library : {loaded.front().get(), loaded.back().get()}) {
    host::Host host;
    host::GuiModule& module = host.add(*library);
    module.setFloat(1, 2.5f);
    EXPECT_FALSE(module.takeWrites().empty());
  }
  // A library unloaded gives its place to the next.
  loaded.pop_back();
  error.clear();
  EXPECT_NE(host::Library::load(path, error), nullptr) << error;
}

}  // namespace
}  // namespace zol
