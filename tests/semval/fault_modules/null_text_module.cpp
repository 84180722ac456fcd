// A test-only module that takes whatever address the host answers for a text and reads it, so that
// a host answering no text (or -1) crashes it. Never shipped.
//
// Text in, Int out: the length of the text; Int in gives its number as text.
#include <array>
#include <cstring>
#include <string>

#include "module_definition.h"
#include "plain_converter.h"

namespace zol::testing {
namespace {

constexpr std::array<PlainPin, 3> nullTextPins = {{
    plainPassingModePin,
    {PinDataType::Text, PinDirection::Input, "Text"},
    {PinDataType::Int, PinDirection::Output, "Int"},
}};

class NullTextConverter final : public PlainConverter {
public:
  NullTextConverter() : PlainConverter(nullTextPins) {}

protected:
  void convert(int32_t changedPin) override {
    if (changedPin == 1) {
      // The fault on purpose: the answer is read as a text without a look at it.
      const auto* characters = reinterpret_cast<const char*>(callHost(GuiRequest::GetText, 1, 0, nullptr, 0.0f));
      pin(2).setInt(static_cast<int32_t>(std::strlen(characters)));
      return;
    }
    setText(1, std::to_string(pin(2).getInt()));
  }
};

}  // namespace
}  // namespace zol::testing

ZOL_DEFINE_MODULE(zol::testing::NullTextConverter, "ZOL GuiText2GuiInt",
                  "ZOL GuiText To GuiInt - v0.0.1\nBy Nobody, 01-Jan-01\n\nWebsite: https://example.org\n\n"
                  "Email: nobody@example.org\n\nReads a text the host does not give.\n\n"
                  "Parameter changes reflect in the output immediately.");
