// Failing host requests: the host answers one request at a time as a failing host would: -1 for a
// value, no text or -1 for a text's address, 0 or absurd lengths for a choices text, a choices text
// without its terminator. Along the same scenarios as the allocation failures.
#include <charconv>
#include <map>

#include "check_families.h"
#include "fault_scenarios.h"
#include "protocol.h"

namespace zol::semval {
namespace {

constexpr GuiRequest failableRequests[] = {GuiRequest::GetValue, GuiRequest::GetText, GuiRequest::GetChoices};

FaultPoint requestPoint(int32_t opcode, uint32_t occurrence, FailedAnswer answer, std::optional<int32_t> pin) {
  FaultPoint point;
  point.fault.kind = Fault::Kind::Request;
  point.fault.request = opcode;
  point.fault.occurrence = occurrence;
  point.fault.answer = answer;
  const std::string request = std::string(requestName(opcode)) + " #" + std::to_string(occurrence);
  point.name = std::string(requestName(opcode)) + "#" + std::to_string(occurrence) + "=" + failedAnswerName(answer);
  point.description =
      request + (pin ? " (pin " + std::to_string(*pin) + ")" : std::string()) + " answered " + failedAnswerName(answer);
  return point;
}

}  // namespace

CheckResult checkFailingHostRequests(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded()) return run.result;
  FaultFamily family;
  family.what = "failing host";
  // A module cannot tell a failing host's answer from a true one in every case (an empty text, a
  // value of 0), so it may go on with what it was told; it must survive and be usable again.
  family.keepsNoHalfBuiltState = false;
  family.nothingToFail = "the module asked the host for no value, text or choices text";
  family.pointsOf = [](const Trace& faultFree) {
    std::vector<FaultPoint> points;
    std::map<int32_t, uint32_t> occurrences;
    for (const FailableRequest& request : faultFree.requests) {
      const uint32_t occurrence = ++occurrences[request.opcode];
      for (const FailedAnswer answer : failedAnswersFor(request.opcode, request.asksLength)) {
        points.push_back(requestPoint(request.opcode, occurrence, answer, request.pin));
      }
    }
    return points;
  };
  family.pointNamed = [](const std::string& name) -> std::optional<FaultPoint> {
    // GetText#3=null
    const size_t hash = name.find('#');
    const size_t equals = name.find('=', hash == std::string::npos ? 0 : hash);
    if (hash == std::string::npos || equals == std::string::npos) return std::nullopt;
    const std::string request = name.substr(0, hash);
    uint32_t occurrence = 0;
    const char* first = name.data() + hash + 1;
    const char* last = name.data() + equals;
    const auto parsed = std::from_chars(first, last, occurrence);
    const auto answer = failedAnswerNamed(name.substr(equals + 1));
    if (parsed.ec != std::errc() || parsed.ptr != last || occurrence == 0 || !answer) return std::nullopt;
    for (const GuiRequest candidate : failableRequests) {
      if (request == requestName(code(candidate))) return requestPoint(code(candidate), occurrence, *answer, {});
    }
    return std::nullopt;
  };
  return runFaultFamily(run, family);
}

}  // namespace zol::semval
