// A host that fails: the stand-in host asks a RequestFaults, where one is set, before it answers a
// module's request to read a pin it holds, and gives the failing answer in place of its own. Tools
// use it to show what a module does when the host answers -1 for a value, no text, or a choices
// text of an absurd length or without its terminator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zol/host/library.h"

namespace zol::host {

// A request as the failing host sees it.
struct AnsweredRequest {
  int module = 0;  // the module's id in its host
  int32_t opcode = 0;
  int32_t pin = 0;
  int32_t value = 0;    // GetChoices: the capacity given, in wide characters
  bool buffer = false;  // a slot or a buffer came with the request
};

// How a failing host answers one request.
struct FailingAnswer {
  intptr_t result = 0;
  // GetChoices with a buffer: the buffer is filled to the capacity given, with no terminator in it.
  bool unterminatedChoices = false;
};

class RequestFaults {
public:
  virtual ~RequestFaults() = default;
  // Asked for GetValue, GetText and GetChoices on pins the host holds; a failing answer takes the
  // place of the host's, and nothing is written into the module's slot or buffer but what it says.
  virtual std::optional<FailingAnswer> failingAnswer(const AnsweredRequest& request) = 0;
};

// The requests a RequestFaults is asked about.
bool isFailableRequest(int32_t opcode);

// Gives a failing answer: fills the module's buffer where the answer says so (from the pin's own
// choices text, continued without a terminator) and returns the answer's result.
intptr_t giveFailingAnswer(const FailingAnswer& answer, const AnsweredRequest& request, const Library& library,
                           Address pointer, const std::u16string& choices);

}  // namespace zol::host
