// A test-only module that crashes when the host reports its passing mode changed after a restored
// open, so that the tests can show that semval repeats such a crash from the scenario as it ran: a
// restored open, then the report. Never shipped.
//
// Text in, Text out, passed on unchanged.
#include <array>
#include <string>

#include "module_definition.h"
#include "plain_converter.h"

namespace zol::testing {
namespace {

constexpr std::array<PlainPin, 3> restoredCrashPins = {{
    plainPassingModePin,
    {PinDataType::Text, PinDirection::Input, "Text"},
    {PinDataType::Text, PinDirection::Output, "Text"},
}};

class RestoredCrashConverter final : public PlainConverter {
public:
  RestoredCrashConverter() : PlainConverter(restoredCrashPins) {}

  void onOpen(bool restored) override {
    restored_ = restored;
    PlainConverter::onOpen(restored);
  }

  void onPinChanged(GuiPin changed) override {
    if (restored_ && changed.index() == 0) {
      volatile int* nowhere = nullptr;
      *nowhere = 1;  // the fault on purpose
    }
    PlainConverter::onPinChanged(changed);
  }

protected:
  void convert(int32_t changedPin) override { setText(changedPin == 1 ? 2 : 1, text(changedPin)); }

private:
  bool restored_ = false;
};

}  // namespace
}  // namespace zol::testing

ZOL_DEFINE_MODULE(zol::testing::RestoredCrashConverter, "ZOL GuiText2GuiText",
                  "ZOL GuiText To GuiText - v0.0.1\nBy Nobody, 01-Jan-01\n\nWebsite: https://example.org\n\n"
                  "Email: nobody@example.org\n\nCrashes on a report after a restored open.\n\n"
                  "Parameter changes reflect in the output immediately.");
