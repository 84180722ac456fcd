// The audio-side object: the converters' one, which only notifies the host, and the test-only probe's,
// which has pins, so that pin records and events can be checked. Records, replies and events are read
// and written in the module's memory with its address width.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>

#include "test_support.h"
#include "zol/host/library_probes.h"

namespace zol {
namespace {

int countRequests(const host::Host& host, int32_t opcode) {
  int count = 0;
  for (const auto& entry : host.transcript()) {
    if (entry.kind == host::TranscriptEntry::Kind::AudioRequest && entry.opcode == opcode) ++count;
  }
  return count;
}

// The pointer-sized word index at address.
host::Address wordAt(const host::Library& library, host::Address address, size_t index) {
  return library.readAddress(address + index * library.wordSize());
}

TEST(ConverterAudio, RecordFields) {
  host::Host host;
  host::AudioModule& audio = host.createAudio(testing::library("zol_gf2gi"));
  const host::AudioRecordFields record = audio.recordFields();
  EXPECT_EQ(record.magic, 0x5345504C);
  EXPECT_EQ(record.version, 1);
  EXPECT_EQ(record.hostData, static_cast<host::Address>(audio.id()));
  EXPECT_NE(record.object, 0u);
  EXPECT_EQ(record.reserved1, 0);
  EXPECT_NE(record.dispatcher, 0u);
  EXPECT_NE(record.processRoutine, 0u);
  EXPECT_NE(record.eventRoutine, 0u);
  for (int32_t word : record.reserved2) EXPECT_EQ(word, 0);
}

TEST(ConverterAudio, OpenInstallsTheNotifyingRoutineOnce) {
  host::Host host;
  host::AudioModule& audio = host.createAudio(testing::library("zol_gf2gi"));
  const host::Address before = audio.recordFields().processRoutine;
  audio.process(0, 64);  // the routine before open does nothing
  EXPECT_EQ(audio.processNotices, 0);
  EXPECT_EQ(audio.dispatch(code(AudioOpcode::Open)), 0);
  EXPECT_EQ(audio.processChanges, 1);
  EXPECT_EQ(countRequests(host, 14), 1);  // GetPinCount
  EXPECT_NE(audio.recordFields().processRoutine, before);
  audio.process(0, 64);
  audio.process(64, 64);
  EXPECT_EQ(audio.processNotices, 2);
  EXPECT_EQ(audio.dispatch(code(AudioOpcode::Open)), 0);  // the same routine again: the host is not told twice
  EXPECT_EQ(audio.processChanges, 1);
}

TEST(ConverterAudio, DispatchTable) {
  host::Host host;
  const host::Library& library = testing::library("zol_gf2gi");
  host::AudioModule& audio = host.createAudio(library);
  audio.dispatch(code(AudioOpcode::Open));
  const host::ModuleWords properties(library, 8);
  for (int32_t index : {0, 1, 2, 100, -1})
    EXPECT_EQ(audio.dispatch(code(AudioOpcode::GetPinProperties), index, 0, properties.address()), 0) << index;
  for (int32_t opcode : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 15, 100, -1}) {
    EXPECT_EQ(audio.dispatch(opcode, 3, 3, 0, 48000.0f), 0) << opcode;
  }
  const auto reply = static_cast<host::Address>(audio.dispatch(code(AudioOpcode::Opcode13)));
  ASSERT_NE(reply, 0u);
  EXPECT_EQ(wordAt(library, reply, 0), 1u);
  EXPECT_EQ(wordAt(library, reply, 1), 16u);
  const host::Address reference = wordAt(library, reply, 2);
  ASSERT_NE(reference, 0u);
  EXPECT_EQ(wordAt(library, reference, 0), audio.recordFields().processRoutine);
  EXPECT_EQ(wordAt(library, reference, 1), 0u);
  EXPECT_EQ(wordAt(library, reference, 2), 0u);
  EXPECT_EQ(wordAt(library, reference, 3), 0u);
  EXPECT_EQ(wordAt(library, reply, 3), 0u);
}

TEST(ConverterAudio, CloseAnswersOne) {
  host::Host host;
  host::AudioModule& audio = host.createAudio(testing::library("zol_gf2gi"));
  audio.dispatch(code(AudioOpcode::Open));
  audio.close();
  EXPECT_EQ(host.transcript().back().opcode, code(AudioOpcode::Close));
  EXPECT_EQ(host.transcript().back().result, 1);
}

// A pin record as the probe copies it: value address, owner, then pin index, status, data type and
// the inline value as 32-bit words.
struct PinRecord {
  host::Address valueAddress = 0;
  host::Address owner = 0;
  int32_t pinIndex = 0;
  int32_t status = 0;
  int32_t dataType = 0;
};

// What the probe reports through opcode 12 with value 1: two 32-bit words, two pointer-sized words,
// then a 32-bit word, the sample rate and the block size.
struct ProbeReport {
  int32_t statusSeen = 0;
  int32_t statusCalls = 0;
  int64_t kind2Word0 = 0;
  int64_t kind2Word2 = 0;
  int32_t kind2Low16 = 0;
  float sampleRate = 0.0f;
  int32_t blockSize = 0;
};

class ProbeAudio : public ::testing::Test {
protected:
  const host::Library& probe() const { return testing::library("zol_probe"); }
  unsigned word() const { return probe().wordSize(); }

  void open(int32_t hostPins) {
    audio_ = &host_.createAudio(probe());
    audio_->pinCountAnswer = hostPins;
    audio_->dispatch(code(AudioOpcode::Open));
  }
  PinRecord record(int32_t index) {
    const host::ModuleBuffer copy(probe(), 2 * word() + 16);
    audio_->dispatch(code(AudioOpcode::Opcode12), index, 0, copy.address());
    PinRecord pin;
    pin.valueAddress = probe().readAddress(copy.address());
    pin.owner = probe().readAddress(copy.address() + word());
    pin.pinIndex = probe().readInt32(copy.address() + 2 * word());
    pin.status = probe().readInt32(copy.address() + 2 * word() + 4);
    pin.dataType = probe().readInt32(copy.address() + 2 * word() + 8);
    return pin;
  }
  ProbeReport report() {
    const host::ModuleBuffer copy(probe(), 8 + 2 * word() + 16);
    audio_->dispatch(code(AudioOpcode::Opcode12), 0, 1, copy.address());
    const host::Address words = copy.address() + 8;  // a pointer-sized word starts on a multiple of its size
    const host::Address after = words + 2 * word();
    ProbeReport seen;
    seen.statusSeen = probe().readInt32(copy.address());
    seen.statusCalls = probe().readInt32(copy.address() + 4);
    seen.kind2Word0 = static_cast<int64_t>(probe().readAddress(words));
    seen.kind2Word2 = static_cast<int64_t>(probe().readAddress(words + word()));
    seen.kind2Low16 = probe().readInt32(after);
    seen.sampleRate = std::bit_cast<float>(probe().readInt32(after + 4));
    seen.blockSize = probe().readInt32(after + 8);
    return seen;
  }
  void sendEvent(int64_t word0, int64_t kind, int64_t word2, int64_t word3, int64_t word4) {
    const host::ModuleWords event(probe(), {word0, kind, word2, word3, word4, 0, 0, 0});
    audio_->sendEvent(event.address());
  }

  host::Host host_;
  host::AudioModule* audio_ = nullptr;
};

TEST_F(ProbeAudio, NewObjectHasDefaultRateAndBlockSize) {
  open(0);
  EXPECT_EQ(report().sampleRate, 44100.0f);
  EXPECT_EQ(report().blockSize, 1024);
  audio_->dispatch(code(AudioOpcode::SetSampleRate), 0, 0, 0, 48000.0f);
  audio_->dispatch(code(AudioOpcode::SetBlockSize), 0, 256);
  EXPECT_EQ(report().sampleRate, 48000.0f);
  EXPECT_EQ(report().blockSize, 256);
}

TEST_F(ProbeAudio, PinRecordsFollowThePinProperties) {
  open(6);
  // Pin 0 has its own variable; pin 1 gets no record; pin 2 keeps one despite the flag; pin 3 is
  // repeated for every further host pin.
  const int32_t expectedTypes[] = {6, 8, 0, 0, 0, 0};
  for (int32_t k = 0; k < 6; ++k) {
    const PinRecord pinRecord = record(k);
    EXPECT_EQ(pinRecord.pinIndex, k);
    EXPECT_EQ(pinRecord.dataType, expectedTypes[k]) << k;
    EXPECT_EQ(pinRecord.status, 0);
    EXPECT_EQ(pinRecord.owner, audio_->recordFields().object);
    EXPECT_NE(pinRecord.valueAddress, 0u) << k;
  }
}

TEST_F(ProbeAudio, FewerHostPinsThanModulePins) {
  open(1);
  EXPECT_EQ(record(0).dataType, 6);
}

TEST_F(ProbeAudio, PinStatusEvents) {
  open(3);
  sendEvent(0, 0, 1, 0, 1);
  EXPECT_EQ(report().statusSeen, 1);
  EXPECT_EQ(record(1).status, 0);  // status 1 is reset after the module saw it
  sendEvent(0, 0, 2, 0, 2);
  EXPECT_EQ(report().statusSeen, 2);
  EXPECT_EQ(record(2).status, 2);
  sendEvent(0, 0, 2, 0, 99);  // no record: no call
  sendEvent(0, 0, 2, 0, -1);
  EXPECT_EQ(report().statusCalls, 2);
}

TEST_F(ProbeAudio, KindTwoPassesTheLow16BitsOfWordThree) {
  open(0);
  sendEvent(11, 2, 22, 0x12345, 0);
  EXPECT_EQ(report().kind2Word0, 11);
  EXPECT_EQ(report().kind2Word2, 22);
  EXPECT_EQ(report().kind2Low16, 0x2345);
}

TEST_F(ProbeAudio, KindTwentyOneCallsTheRoutineOnTheObject) {
  open(0);
  host::Address calledWith = 0;
  const host::Address routine =
      host::probesOf(probe()).routineAddress([&](host::Address object) { calledWith = object; });
  sendEvent(0, 21, 0, 0, static_cast<int64_t>(routine));
  EXPECT_EQ(calledWith, audio_->recordFields().object);
  sendEvent(0, 21, 0, 0, 0);  // no routine: nothing
  sendEvent(0, 99, 0, 0, 0);  // unknown kind: nothing
}

}  // namespace
}  // namespace zol
