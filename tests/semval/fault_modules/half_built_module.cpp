// A test-only module that ignores a failed allocation: it empties its word list and adds the words
// one by one, and a word it cannot add is simply left out, so that after a failure it goes on with a
// half-built list as if it were whole. Never shipped.
//
// Text in, Int out: the position of the text among the words of "Words", or the number of words when
// the text is none of them; Int in gives the word at that position.
#include <array>
#include <new>
#include <string>
#include <vector>

#include "module_definition.h"
#include "plain_converter.h"

namespace zol::testing {
namespace {

constexpr std::array<PlainPin, 4> halfBuiltPins = {{
    plainPassingModePin,
    {PinDataType::Text, PinDirection::Input, "Text"},
    {PinDataType::Int, PinDirection::Output, "Int"},
    {PinDataType::Text, PinDirection::Parameter, "Words"},
}};

class HalfBuiltConverter final : public PlainConverter {
public:
  HalfBuiltConverter() : PlainConverter(halfBuiltPins) {}

protected:
  void readParameter(int32_t index) override {
    if (index != 3) return;
    const std::string list = text(3);
    words_.clear();
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(',', start);
      if (end == std::string::npos) end = list.size();
      try {
        words_.emplace_back(list, start, end - start);
      } catch (const std::bad_alloc&) {
        // The fault on purpose: the word is left out and the list taken as whole.
      }
      start = end + 1;
    }
  }

  void convert(int32_t changedPin) override {
    if (changedPin == 1) {
      const std::string wanted = text(1);
      size_t position = 0;
      while (position < words_.size() && words_[position] != wanted) ++position;
      pin(2).setInt(static_cast<int32_t>(position));
      return;
    }
    const int32_t position = pin(2).getInt();
    const bool known = position >= 0 && static_cast<size_t>(position) < words_.size();
    setText(1, known ? words_[static_cast<size_t>(position)] : std::string());
  }

private:
  std::vector<std::string> words_;
};

}  // namespace
}  // namespace zol::testing

ZOL_DEFINE_MODULE(zol::testing::HalfBuiltConverter, "ZOL GuiText2GuiInt",
                  "ZOL GuiText To GuiInt - v0.0.1\nBy Nobody, 01-Jan-01\n\nWebsite: https://example.org\n\n"
                  "Email: nobody@example.org\n\nGoes on with a half-built word list.\n\n"
                  "Parameter changes reflect in the output immediately.");
