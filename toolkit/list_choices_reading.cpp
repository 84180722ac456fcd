// Reading the choices text of a list pin, apart from the rest of the skeleton: it converts the
// host's wide text to the ANSI code page, which only the list converters need, so the other
// Windows modules link neither this nor the conversion.
#include <algorithm>
#include <array>

#include "ansi_text.h"
#include "converter_module.h"

namespace zol {

std::string ConverterModule::getListChoices(int32_t pin) { return readListChoices(pin, nullptr); }

std::string ConverterModule::getListChoices(int32_t pin, bool& cut) { return readListChoices(pin, &cut); }

std::string ConverterModule::readListChoices(int32_t pin, bool* cut) {
  constexpr int32_t capacity = 1000;
  std::array<WideChar, capacity> wide{};
  callHost(GuiRequest::GetChoices, pin, capacity, wide.data(), 0.0f);
  // A text longer than the buffer comes back cut, with its terminator; one without a terminator is
  // not a text at all.
  if (std::find(wide.begin(), wide.end(), u'\0') == wide.end()) throw UnusableHostAnswer();
  const std::u16string_view text(wide.data());
  std::array<char, capacity> narrow{};
  const size_t length = wideToAnsi(text, narrow.data(), narrow.size());
  if (cut != nullptr) {
    // Either the code page needed more than the narrow buffer, or the wide buffer was full and the
    // host holds more than it could take.
    *cut = length < wideToAnsi(text).size();
    if (!*cut && text.size() == static_cast<size_t>(capacity) - 1) {
      const intptr_t needed = callHost(GuiRequest::GetChoices, pin, 0, nullptr, 0.0f);
      // The host just gave this pin's text: no length, or none with room for the terminator, is an answer.
      if (needed <= 0) throw UnusableHostAnswer();
      *cut = needed > capacity;
    }
  }
  return std::string(narrow.data(), length);
}

std::string ConverterModule::getListChoicesUnlimited(int32_t pin) {
  return wideToAnsi(this->pin(pin).getListChoicesWide());
}

}  // namespace zol
