// readInteger against the C library's strtoll with automatic base, narrowed with saturation to 32
// bits (the process runs in the C locale, so the C library's white space is the six bytes of ours).
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = zol::fuzz::textOf(data, size);
  const int32_t value = zol::readInteger(text);

  // The C library stops at a zero byte, readInteger at a byte that is no digit: the same place.
  const std::string terminated(text.substr(0, text.find('\0')));
  errno = 0;
  const long long reference = std::strtoll(terminated.c_str(), nullptr, 0);
  const long long saturated = reference > INT32_MAX ? INT32_MAX : reference < INT32_MIN ? INT32_MIN : reference;
  zol::fuzz::check(value == saturated, "readInteger differs from strtoll saturated to 32 bits");
  return 0;
}
