#include "request_faults.h"

#include "boundary.h"
#include "protocol.h"

namespace zol::host {

bool isFailableRequest(int32_t opcode) {
  return opcode == code(GuiRequest::GetValue) || opcode == code(GuiRequest::GetText) ||
         opcode == code(GuiRequest::GetChoices);
}

intptr_t giveFailingAnswer(const FailingAnswer& answer, const AnsweredRequest& request, void* pointer,
                           const std::u16string& choices) {
  if (answer.unterminatedChoices && pointer != nullptr && request.value > 0) {
    auto* buffer = static_cast<WideChar*>(pointer);
    const auto capacity = static_cast<size_t>(request.value);
    for (size_t unit = 0; unit < capacity; ++unit) {
      // The text the host holds, then more of the same kind where the terminator belonged.
      const WideChar held = unit < choices.size() && choices[unit] != u'\0' ? choices[unit] : u'x';
      buffer[unit] = unit == choices.size() ? u',' : held;
    }
  }
  return answer.result;
}

}  // namespace zol::host
