// A test-only converter whose every hook notes in a journal that it ran, and whether the guard was
// held then ("choicesSet*" for a guarded run, "(not as promised)" where that is not what the
// skeleton's hook table promises for the run the hook was given), so that the order of the hooks,
// their guard and what runs again after a failure can be read through the exports. Each note makes exactly one
// allocation before anything else, so that failing the module's k-th allocation stops its k-th hook
// where it starts. Never shipped.
//
// Pins: 0 "Passing Mode", 1 "Left" and 2 "Right" (integers), 3 "Offset" (pass value = value + offset,
// feedback value = value negated), 4 "Journal": the notes since it was last written, written by every
// beforeConversion.
#include <array>
#include <string>

#include "converter_module.h"
#include "module_definition.h"

namespace zol {
namespace {

constexpr std::array<PinDeclaration, 5> journalPins = {
    passingModePinDeclaration(),
    intPin(PinDirection::Input, "Left"),
    intPin(PinDirection::Output, "Right"),
    intPin(PinDirection::Parameter, "Offset", 1000),
    textPin(PinDirection::Output, "Journal"),
};

constexpr int32_t offsetPin = pinIndex(journalPins, "Offset");
constexpr int32_t journalPin = pinIndex(journalPins, "Journal");

class HookJournalConverter final : public ConverterModule {
public:
  HookJournalConverter() : ConverterModule(journalPins) { journal_.reserve(4096); }

private:
  // Each hook notes whether the guard is held as the skeleton's hook table promises for its run.
  void opening(OpenRun run) override { note("opening", run == OpenRun::Late); }
  std::string defaultText(int32_t pin) override {
    note("defaultText", true);
    return ConverterModule::defaultText(pin);
  }
  void choicesSet(OpenRun run) override { note("choicesSet", run != OpenRun::Restored); }
  void guardCleared(OpenRun run) override { note("guardCleared", run == OpenRun::Late); }
  void readParameters(OpenRun run) override {
    note("readParameters", run == OpenRun::Late);
    ConverterModule::readParameters(run);
  }
  void opened(OpenRun run) override { note("opened", run == OpenRun::Late); }
  // Also called by readParameters, under whatever guard that has.
  void readParameter(int32_t pin) override {
    note("readParameter", guarded());
    if (pin == offsetPin) offset_ = getInt(offsetPin);
  }
  void beforeConversion(int32_t) override {
    note("beforeConversion", true);
    setText(journalPin, journal_);
    journal_.clear();
  }
  Conversion convert(Side changed) override {
    note("convert", true);
    const int32_t value = getInt(pinOf(changed));
    return {PinValue::integer(value + offset_), PinValue::integer(-value)};
  }
  void pinConnected(int32_t, WiringRun run) override { note("pinConnected", run == WiringRun::Late); }
  void pinDisconnected(int32_t, WiringRun run) override { note("pinDisconnected", run == WiringRun::Late); }

  // One allocation, which may fail, then the note; the journal's own room was taken at construction.
  void note(const char* hook, bool guardPromised) {
    std::string entry;
    entry.reserve(48);
    entry += hook;
    if (guarded()) entry += '*';
    if (guarded() != guardPromised) entry += "(not as promised)";
    if (!journal_.empty()) journal_ += ' ';
    journal_ += entry;
  }

  std::string journal_;
  int32_t offset_ = 0;
};

}  // namespace
}  // namespace zol

ZOL_DEFINE_MODULE(zol::HookJournalConverter, "ZOL Hook Journal",
                  ZOL_ABOUT("ZOL Hook Journal - v0", "01-Jan-00", "Test only."));
