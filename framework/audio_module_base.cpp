#include "audio_module_base.h"

#include <cstring>
#include <new>

#include "protocol.h"

namespace zol {
namespace {

void ZOL_CDECL noProcessing(void*, int32_t, int32_t) {}

intptr_t ZOL_CDECL audioDispatcherEntry(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                        float floatValue) {
  if (record == nullptr) return 0;
  auto* object = static_cast<AudioModuleBase*>(static_cast<AudioPlugRecord*>(record)->object);
  if (object == nullptr) return 0;
  try {
    return object->dispatch(opcode, index, value, pointer, floatValue);
  } catch (...) {
    return 0;
  }
}

void ZOL_CDECL audioEventEntry(void* object, intptr_t* event) {
  if (object == nullptr || event == nullptr) return;
  try {
    static_cast<AudioModuleBase*>(object)->onEvent(event);
  } catch (...) {
  }
}

void ZOL_CDECL converterProcess(void* object, int32_t, int32_t) {
  if (object == nullptr) return;
  static_cast<AudioModuleBase*>(object)->callHost(code(AudioRequest::ProcessNotice), 0, 0, nullptr, 0.0f);
}

// The reply to opcode 13 is one record per library, as the host expects a lasting address.
intptr_t opcode13Reply[4] = {1, 16, 0, 0};

}  // namespace

void AudioModuleBase::attach(HostCallback callback, void* hostData) {
  callback_ = callback;
  record_ = AudioPlugRecord{};
  record_.magic = audioRecordMagic;
  record_.version = 1;
  record_.hostData = hostData;
  record_.object = this;
  record_.dispatcher = &audioDispatcherEntry;
  record_.processRoutine = &noProcessing;
  record_.eventRoutine = &audioEventEntry;
  processReference_[0] = reinterpret_cast<intptr_t>(&noProcessing);
}

intptr_t AudioModuleBase::callHost(int32_t opcode, int32_t index, int32_t value, void* pointer, float floatValue) {
  if (callback_ == nullptr) return 0;
  return callback_(&record_, opcode, index, value, pointer, floatValue);
}

void AudioModuleBase::setProcessRoutine(ProcessRoutine routine, intptr_t word1, intptr_t word2, intptr_t word3) {
  const auto address = reinterpret_cast<intptr_t>(routine);
  if (address == processReference_[0] &&
      (routine == nullptr ||
       (word1 == processReference_[1] && word2 == processReference_[2] && word3 == processReference_[3]))) {
    return;
  }
  processReference_[0] = address;
  processReference_[1] = word1;
  processReference_[2] = word2;
  processReference_[3] = word3;
  record_.processRoutine = routine;
  if (callback_ != nullptr) callHost(code(AudioRequest::ProcessChanged), 0, 0, nullptr, 0.0f);
}

intptr_t AudioModuleBase::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float floatValue) {
  switch (static_cast<AudioOpcode>(opcode)) {
    case AudioOpcode::Open: open(); return 0;
    case AudioOpcode::Close:
      close();
      delete this;
      return 1;
    case AudioOpcode::SetSampleRate: setSampleRate(floatValue); return 0;
    case AudioOpcode::SetBlockSize: setBlockSize(value); return 0;
    case AudioOpcode::GetPinProperties: return getPinProperties(index, static_cast<intptr_t*>(pointer)) ? 1 : 0;
    case AudioOpcode::Opcode8:
      onAudioOpcode8();
      if (index > 0) onAudioOpcode8Count(index);
      return 0;
    case AudioOpcode::Opcode12: onAudioOpcode12(value, index, pointer); return 0;
    case AudioOpcode::Opcode13:
      opcode13Reply[2] = reinterpret_cast<intptr_t>(processReference_);
      return reinterpret_cast<intptr_t>(opcode13Reply);
  }
  return 0;
}

void AudioModuleBase::open() {
  const intptr_t hostPins = callHost(code(AudioRequest::GetPinCount), 0, 0, nullptr, 0.0f);
  // A pin count no host could mean is treated as none rather than trusted with an allocation.
  const int32_t count = hostPins > 0 && hostPins <= 65536 ? static_cast<int32_t>(hostPins) : 0;
  pinRecords_.reset();
  pinRecordCount_ = 0;
  if (count == 0) return;
  pinRecords_.reset(new (std::nothrow) AudioPinRecord[static_cast<size_t>(count)]());
  if (!pinRecords_) return;
  pinRecordCount_ = count;

  const auto skipped = [](const AudioPinProperties& properties) {
    return (properties[6] & pinFlagNoRecord) != 0 && (properties[6] & pinFlagKeepRecord) == 0;
  };
  int32_t filled = 0;
  int32_t walked = 0;
  AudioPinProperties properties{};
  while (filled < count) {
    std::memset(properties, 0, sizeof(properties));
    if (!getPinProperties(walked, properties)) break;
    ++walked;
    if (skipped(properties)) continue;
    AudioPinRecord& pinRecord = pinRecords_[static_cast<size_t>(filled)];
    pinRecord.pinIndex = filled;
    pinRecord.dataType = static_cast<int32_t>(properties[2]);
    pinRecord.valueAddress = reinterpret_cast<void*>(properties[0]);
    ++filled;
  }
  if (walked > 0) {
    std::memset(properties, 0, sizeof(properties));
    getPinProperties(walked - 1, properties);
    if (!skipped(properties) && (properties[6] & pinFlagRepeatLast) != 0) {
      for (int32_t k = filled; k < count; ++k) {
        AudioPinRecord& pinRecord = pinRecords_[static_cast<size_t>(k)];
        pinRecord.pinIndex = k;
        pinRecord.dataType = static_cast<int32_t>(properties[2]);
        pinRecord.valueAddress = nullptr;
      }
    }
  }
  for (int32_t k = 0; k < count; ++k) {
    AudioPinRecord& pinRecord = pinRecords_[static_cast<size_t>(k)];
    pinRecord.owner = this;
    if (pinRecord.valueAddress != nullptr) continue;
    switch (pinRecord.dataType) {
      case code(PinDataType::List):
        pinRecord.inlineValue = static_cast<int32_t>(static_cast<uint32_t>(pinRecord.inlineValue) & 0xFFFF0000u);
        pinRecord.valueAddress = &pinRecord.inlineValue;
        break;
      case code(PinDataType::Bool):
        pinRecord.inlineValue = static_cast<int32_t>(static_cast<uint32_t>(pinRecord.inlineValue) & 0xFFFFFF00u);
        pinRecord.valueAddress = &pinRecord.inlineValue;
        break;
      case code(PinDataType::Float):
      case code(PinDataType::Int):
        pinRecord.inlineValue = 0;
        pinRecord.valueAddress = &pinRecord.inlineValue;
        break;
      case 5:
        pinRecord.inlineValue = static_cast<int32_t>(callHost(code(AudioRequest::Opcode7), k, 0, nullptr, 0.0f));
        pinRecord.valueAddress = &pinRecord.inlineValue;
        break;
      default: break;
    }
  }
}

void AudioModuleBase::onEvent(const intptr_t* event) {
  switch (event[1]) {
    case 0: {
      const intptr_t pinIndex = event[4];
      if (pinIndex < 0 || pinIndex >= pinRecordCount_) return;  // only pins with a record have events
      AudioPinRecord& pinRecord = pinRecords_[static_cast<size_t>(pinIndex)];
      pinRecord.status = static_cast<int32_t>(event[2]);
      onPinStatus(pinRecord);
      if (pinRecord.status == 1) pinRecord.status = 0;
      return;
    }
    case 2: onEventKind2(event[0], event[2], static_cast<int32_t>(event[3] & 0xFFFF)); return;
    case 21: {
      if (event[4] == 0) return;
      const auto routine = reinterpret_cast<void(ZOL_CDECL*)(void*)>(event[4]);
      routine(this);
      return;
    }
    default: return;
  }
}

void ConverterAudioModule::open() {
  setProcessRoutine(&converterProcess, 0, 0, 0);
  AudioModuleBase::open();
}

}  // namespace zol
