// The audio-side object: the converters' one, which only notifies the host, and the test-only probe's,
// which has pins, so that pin records and events can be checked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio_module_base.h"
#include "audio_plug_record.h"
#include "test_support.h"

namespace zol {
namespace {

struct ProbeReport {  // as the probe module writes it for opcode 12 with value 1
  int32_t statusSeen;
  int32_t statusCalls;
  intptr_t kind2Word0;
  intptr_t kind2Word2;
  int32_t kind2Low16;
  float sampleRate;
  int32_t blockSize;
};

int countRequests(const host::Host& host, int32_t opcode) {
  int count = 0;
  for (const auto& entry : host.transcript()) {
    if (entry.kind == host::TranscriptEntry::Kind::AudioRequest && entry.opcode == opcode) ++count;
  }
  return count;
}

TEST(ConverterAudio, RecordFields) {
  host::Host host;
  host::AudioModule& audio = host.createAudio(testing::library("zol_gf2gi"));
  const AudioPlugRecord* record = audio.record();
  EXPECT_EQ(record->magic, 0x5345504C);
  EXPECT_EQ(record->version, 1);
  EXPECT_EQ(record->hostData, &audio);
  EXPECT_NE(record->object, nullptr);
  EXPECT_EQ(record->reserved1, 0);
  EXPECT_NE(record->dispatcher, nullptr);
  EXPECT_NE(record->processRoutine, nullptr);
  EXPECT_NE(record->eventRoutine, nullptr);
  for (int32_t word : record->reserved2) EXPECT_EQ(word, 0);
}

TEST(ConverterAudio, OpenInstallsTheNotifyingRoutineOnce) {
  host::Host host;
  host::AudioModule& audio = host.createAudio(testing::library("zol_gf2gi"));
  const ProcessRoutine before = audio.record()->processRoutine;
  before(audio.record()->object, 0, 64);  // the routine before open does nothing
  EXPECT_EQ(audio.processNotices, 0);
  EXPECT_EQ(audio.dispatch(code(AudioOpcode::Open)), 0);
  EXPECT_EQ(audio.processChanges, 1);
  EXPECT_EQ(countRequests(host, 14), 1);  // GetPinCount
  const ProcessRoutine installed = audio.record()->processRoutine;
  EXPECT_NE(installed, before);
  installed(audio.record()->object, 0, 64);
  installed(audio.record()->object, 64, 64);
  EXPECT_EQ(audio.processNotices, 2);
  EXPECT_EQ(audio.dispatch(code(AudioOpcode::Open)), 0);  // the same routine again: the host is not told twice
  EXPECT_EQ(audio.processChanges, 1);
}

TEST(ConverterAudio, DispatchTable) {
  host::Host host;
  host::AudioModule& audio = host.createAudio(testing::library("zol_gf2gi"));
  audio.dispatch(code(AudioOpcode::Open));
  intptr_t properties[8] = {};
  for (int32_t index : {0, 1, 2, 100, -1})
    EXPECT_EQ(audio.dispatch(code(AudioOpcode::GetPinProperties), index, 0, properties), 0) << index;
  for (int32_t opcode : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 15, 100, -1}) {
    EXPECT_EQ(audio.dispatch(opcode, 3, 3, nullptr, 48000.0f), 0) << opcode;
  }
  const auto* reply = reinterpret_cast<const intptr_t*>(audio.dispatch(code(AudioOpcode::Opcode13)));
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply[0], 1);
  EXPECT_EQ(reply[1], 16);
  const auto* reference = reinterpret_cast<const intptr_t*>(reply[2]);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference[0], reinterpret_cast<intptr_t>(audio.record()->processRoutine));
  EXPECT_EQ(reference[1], 0);
  EXPECT_EQ(reference[2], 0);
  EXPECT_EQ(reference[3], 0);
  EXPECT_EQ(reply[3], 0);
}

TEST(ConverterAudio, CloseAnswersOne) {
  host::Host host;
  host::AudioModule& audio = host.createAudio(testing::library("zol_gf2gi"));
  audio.dispatch(code(AudioOpcode::Open));
  audio.close();
  EXPECT_EQ(host.transcript().back().opcode, code(AudioOpcode::Close));
  EXPECT_EQ(host.transcript().back().result, 1);
}

class ProbeAudio : public ::testing::Test {
protected:
  void open(int32_t hostPins) {
    audio_ = &host_.createAudio(testing::library("zol_probe"));
    audio_->pinCountAnswer = hostPins;
    audio_->dispatch(code(AudioOpcode::Open));
  }
  AudioPinRecord record(int32_t index) {
    AudioPinRecord copy{};
    audio_->dispatch(code(AudioOpcode::Opcode12), index, 0, &copy);
    return copy;
  }
  ProbeReport report() {
    ProbeReport copy{};
    audio_->dispatch(code(AudioOpcode::Opcode12), 0, 1, &copy);
    return copy;
  }
  void sendEvent(intptr_t word0, intptr_t kind, intptr_t word2, intptr_t word3, intptr_t word4) {
    intptr_t event[8] = {word0, kind, word2, word3, word4, 0, 0, 0};
    audio_->record()->eventRoutine(audio_->record()->object, event);
  }

  host::Host host_;
  host::AudioModule* audio_ = nullptr;
};

TEST_F(ProbeAudio, NewObjectHasDefaultRateAndBlockSize) {
  open(0);
  EXPECT_EQ(report().sampleRate, 44100.0f);
  EXPECT_EQ(report().blockSize, 1024);
  audio_->dispatch(code(AudioOpcode::SetSampleRate), 0, 0, nullptr, 48000.0f);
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
    const AudioPinRecord pinRecord = record(k);
    EXPECT_EQ(pinRecord.pinIndex, k);
    EXPECT_EQ(pinRecord.dataType, expectedTypes[k]) << k;
    EXPECT_EQ(pinRecord.status, 0);
    EXPECT_EQ(pinRecord.owner, audio_->record()->object);
    EXPECT_NE(pinRecord.valueAddress, nullptr) << k;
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

void* calledWith = nullptr;
void ZOL_CDECL rememberObject(void* object) { calledWith = object; }

TEST_F(ProbeAudio, KindTwentyOneCallsTheRoutineOnTheObject) {
  open(0);
  calledWith = nullptr;
  sendEvent(0, 21, 0, 0, reinterpret_cast<intptr_t>(&rememberObject));
  EXPECT_EQ(calledWith, audio_->record()->object);
  sendEvent(0, 21, 0, 0, 0);  // no routine: nothing
  sendEvent(0, 99, 0, 0, 0);  // unknown kind: nothing
}

}  // namespace
}  // namespace zol
