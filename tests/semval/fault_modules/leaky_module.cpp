// A test-only module that leaks on a failed path: it copies the text into a block of its own and
// then builds the result; when building the result fails, the block is never freed. Never shipped.
//
// Text in, Text out: the text in capitals, and back unchanged.
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "module_definition.h"
#include "plain_converter.h"

namespace zol::testing {
namespace {

constexpr std::array<PlainPin, 3> leakyPins = {{
    plainPassingModePin,
    {PinDataType::Text, PinDirection::Input, "Text"},
    {PinDataType::Text, PinDirection::Output, "Text"},
}};

class LeakyConverter final : public PlainConverter {
public:
  LeakyConverter() : PlainConverter(leakyPins) {}

protected:
  void convert(int32_t changedPin) override {
    if (changedPin == 2) {
      setText(1, text(2));
      return;
    }
    const std::string input = text(1);
    char* copy = new char[input.size() + 1];
    std::memcpy(copy, input.c_str(), input.size() + 1);
    // The fault on purpose: if this allocation fails, the copy above is never freed.
    std::string result;
    result.reserve(input.size() + 32);
    for (const char* character = copy; *character != '\0'; ++character) {
      result += static_cast<char>(std::toupper(static_cast<unsigned char>(*character)));
    }
    delete[] copy;
    setText(2, result);
  }
};

}  // namespace
}  // namespace zol::testing

ZOL_DEFINE_MODULE(zol::testing::LeakyConverter, "ZOL GuiText2GuiText",
                  "ZOL GuiText To GuiText - v0.0.1\nBy Nobody, 01-Jan-01\n\nWebsite: https://example.org\n\n"
                  "Email: nobody@example.org\n\nLoses a block when memory runs out.\n\n"
                  "Parameter changes reflect in the output immediately.");
