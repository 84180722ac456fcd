#include "scenario.h"

#include "protocol.h"

namespace zol::semval {

Scenario withEvents(const Scenario& scenario, std::vector<Event> events) {
  Scenario other = scenario;
  other.events = std::move(events);
  return other;
}

namespace {

const FailedAnswer everyFailedAnswer[] = {FailedAnswer::MinusOne,     FailedAnswer::Null,    FailedAnswer::Zero,
                                          FailedAnswer::MostNegative, FailedAnswer::TwoTo31, FailedAnswer::TwoTo33,
                                          FailedAnswer::Unterminated};

}  // namespace

const char* failedAnswerName(FailedAnswer answer) {
  switch (answer) {
    case FailedAnswer::MinusOne: return "-1";
    case FailedAnswer::Null: return "null";
    case FailedAnswer::Zero: return "0";
    case FailedAnswer::MostNegative: return "-2147483648";
    case FailedAnswer::TwoTo31: return "2147483648";
    case FailedAnswer::TwoTo33: return "8589934592";
    case FailedAnswer::Unterminated: return "unterminated";
  }
  return "?";
}

std::optional<FailedAnswer> failedAnswerNamed(const std::string& name) {
  for (const FailedAnswer answer : everyFailedAnswer) {
    if (name == failedAnswerName(answer)) return answer;
  }
  return std::nullopt;
}

std::vector<FailedAnswer> failedAnswersFor(int32_t opcode, bool asksLength) {
  switch (static_cast<GuiRequest>(opcode)) {
    case GuiRequest::GetValue: return {FailedAnswer::MinusOne};
    case GuiRequest::GetText: return {FailedAnswer::Null, FailedAnswer::MinusOne};
    case GuiRequest::GetChoices: {
      if (!asksLength) return {FailedAnswer::Unterminated};
      std::vector<FailedAnswer> answers = {FailedAnswer::Zero, FailedAnswer::MinusOne, FailedAnswer::MostNegative};
      // Lengths beyond 32 bits only travel where the answer is as wide as an address.
      if (sizeof(intptr_t) > 4) answers.insert(answers.end(), {FailedAnswer::TwoTo31, FailedAnswer::TwoTo33});
      return answers;
    }
    default: return {};
  }
}

}  // namespace zol::semval
