// The audio-side module object. The converters do no audio work, but the host still creates one
// per module instance and drives it through this record. Owned by the host until opcode 1.
#pragma once

#include <cstdint>
#include <memory>

#include "audio_plug_record.h"
#include "boundary.h"

namespace zol {

class AudioModuleBase;

// One record per host pin, built at open.
struct AudioPinRecord {
  void* valueAddress;
  AudioModuleBase* owner;
  int32_t pinIndex;
  int32_t status;
  int32_t dataType;
  int32_t inlineValue;
};

// Pin properties as the host's and the module's words: 0 variable address, 2 data type, 6 flags.
using AudioPinProperties = intptr_t[8];

inline constexpr intptr_t pinFlagNoRecord = 0x400;
inline constexpr intptr_t pinFlagKeepRecord = 0x8000;
inline constexpr intptr_t pinFlagRepeatLast = 8;

class AudioModuleBase {
public:
  AudioModuleBase() = default;
  AudioModuleBase(const AudioModuleBase&) = delete;
  AudioModuleBase& operator=(const AudioModuleBase&) = delete;
  virtual ~AudioModuleBase() = default;

  void attach(HostCallback callback, void* hostData);
  AudioPlugRecord* record() { return &record_; }

  virtual void onPinStatus(AudioPinRecord&) {}
  virtual void onEvent(const intptr_t* event);
  virtual intptr_t dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float floatValue);
  virtual void open();
  virtual void close() {}
  virtual void extraOperation(int32_t, int32_t) {}
  virtual void setSampleRate(float rate) { sampleRate_ = rate; }
  virtual void setBlockSize(int32_t size) { blockSize_ = size; }
  virtual float sampleRate() const { return sampleRate_; }
  virtual int32_t blockSize() const { return blockSize_; }
  virtual bool getPinProperties(int32_t, intptr_t*) { return false; }
  virtual bool extraQueryA(intptr_t) { return false; }
  virtual bool extraQueryB(intptr_t) { return false; }
  virtual void onAudioOpcode8() {}
  virtual void onAudioOpcode8Count(int32_t) {}
  virtual void onEventKind2(intptr_t, intptr_t, int32_t) {}
  virtual void onAudioOpcode12(int32_t, int32_t, void*) {}

  // Replaces the routine the host calls to process; tells the host when it really changed.
  void setProcessRoutine(ProcessRoutine routine, intptr_t word1, intptr_t word2, intptr_t word3);

  int32_t pinRecordCount() const { return pinRecordCount_; }
  const AudioPinRecord* pinRecords() const { return pinRecords_.get(); }
  const intptr_t* processRoutineReference() const { return processReference_; }

  // One host request on behalf of this object; without a callback the answer is 0.
  intptr_t callHost(int32_t opcode, int32_t index, int32_t value, void* pointer, float floatValue);

private:
  HostCallback callback_ = nullptr;
  AudioPlugRecord record_{};
  float sampleRate_ = 44100.0f;
  int32_t blockSize_ = 1024;
  std::unique_ptr<AudioPinRecord[]> pinRecords_;
  int32_t pinRecordCount_ = 0;
  intptr_t processReference_[4] = {};
};

// The audio side of every converter: no pins; its process routine only notifies the host.
class ConverterAudioModule final : public AudioModuleBase {
public:
  void open() override;
  bool getPinProperties(int32_t, intptr_t*) override { return false; }
};

}  // namespace zol
