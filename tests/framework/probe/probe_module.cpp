// A test-only module: a plain integer converter whose pass and feedback values differ, so that the
// write table can be read off its writes, and an audio side with pins, so that pin records can be
// checked. Never shipped.
#include <array>
#include <cstring>

#include "audio_module_base.h"
#include "converter_module.h"
#include "module_definition.h"

namespace zol {
namespace {

constexpr std::array<PinDeclaration, 4> probePins = {
    passingModePinDeclaration(),
    intPin(PinDirection::Input, "Left"),
    intPin(PinDirection::Output, "Right"),
    intPin(PinDirection::Parameter, "Offset", 1000),
};

// Pass: the value plus the offset. Feedback: the value negated.
class ProbeConverter final : public ConverterModule {
public:
  ProbeConverter() : ConverterModule(probePins) {}

protected:
  void readParameter(int32_t pin) override {
    if (pin == 3) offset_ = getInt(3);
  }
  Conversion convert(Side changed) override {
    const int32_t value = getInt(pinOf(changed));
    return {PinValue::integer(value + offset_), PinValue::integer(-value)};
  }

private:
  int32_t offset_ = 0;
};

// What the audio probe reports through opcode 12: pin record `index` copied to pointer, or, with
// value 1, the last kind-0 status seen by onPinStatus and the last kind-2 arguments.
struct ProbeReport {  // keep in step with the copy in audio_test.cpp
  int32_t statusSeen;
  int32_t statusCalls;
  intptr_t kind2Word0;
  intptr_t kind2Word2;
  int32_t kind2Low16;
  float sampleRate;
  int32_t blockSize;
};

class ProbeAudioModule final : public AudioModuleBase {
public:
  void open() override { AudioModuleBase::open(); }

  bool getPinProperties(int32_t index, intptr_t* properties) override {
    switch (index) {
      case 0:  // a pin with a variable of its own
        properties[0] = reinterpret_cast<intptr_t>(&variable_);
        properties[2] = 6;
        return true;
      case 1:  // no record
        properties[2] = 8;
        properties[6] = pinFlagNoRecord;
        return true;
      case 2:  // the "no record" flag overridden
        properties[2] = 8;
        properties[6] = pinFlagNoRecord | pinFlagKeepRecord;
        return true;
      case 3:  // the last pin repeats for every further host pin
        properties[2] = 0;
        properties[6] = pinFlagRepeatLast;
        return true;
      default: return false;
    }
  }

  void onPinStatus(AudioPinRecord& record) override {
    report_.statusSeen = record.status;
    ++report_.statusCalls;
  }
  void onEventKind2(intptr_t word0, intptr_t word2, int32_t low16) override {
    report_.kind2Word0 = word0;
    report_.kind2Word2 = word2;
    report_.kind2Low16 = low16;
  }
  void onAudioOpcode12(int32_t value, int32_t index, void* pointer) override {
    if (pointer == nullptr) return;
    if (value == 1) {
      report_.sampleRate = sampleRate();
      report_.blockSize = blockSize();
      std::memcpy(pointer, &report_, sizeof(report_));
    } else if (index >= 0 && index < pinRecordCount()) {
      std::memcpy(pointer, &pinRecords()[index], sizeof(AudioPinRecord));
    }
  }

private:
  float variable_ = 0.0f;
  ProbeReport report_{};
};

}  // namespace
}  // namespace zol

const zol::ModuleDefinition zol::thisModule = {"ZOL Probe", ZOL_ABOUT("ZOL Probe - v0", "01-Jan-00", "Test only."),
                                               &zol::makeGuiModule<zol::ProbeConverter>,
                                               &zol::makeAudioModule<zol::ProbeAudioModule>};
