#include "zol/host/request_faults.h"

#include "protocol.h"

namespace zol::host {

bool isFailableRequest(int32_t opcode) {
  return opcode == code(GuiRequest::GetValue) || opcode == code(GuiRequest::GetText) ||
         opcode == code(GuiRequest::GetChoices);
}

intptr_t giveFailingAnswer(const FailingAnswer& answer, const AnsweredRequest& request, const Library& library,
                           Address pointer, const std::u16string& choices) {
  if (answer.unterminatedChoices && pointer != 0 && request.value > 0) {
    const auto capacity = static_cast<size_t>(request.value);
    std::u16string filled(capacity, u'x');
    for (size_t unit = 0; unit < capacity; ++unit) {
      // The text the host holds, then more of the same kind where the terminator belonged.
      const char16_t held = unit < choices.size() && choices[unit] != u'\0' ? choices[unit] : u'x';
      filled[unit] = unit == choices.size() ? u',' : held;
    }
    library.write(pointer, filled.data(), capacity * sizeof(char16_t));
  }
  return answer.result;
}

}  // namespace zol::host
