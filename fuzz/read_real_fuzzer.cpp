// readReal against glibc's strtod in the C locale, both correctly rounded. The text is first brought
// into the subset both accept: "d" exponents become "e", and where strtod would read a hexadecimal,
// infinity or not-a-number form, readReal reads only the "0" or nothing.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "numbers.h"

namespace {

bool isWhiteSpace(char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

double referenceReading(std::string text) {
  size_t index = 0;
  while (index < text.size() && isWhiteSpace(text[index])) ++index;
  if (index < text.size() && (text[index] == '+' || text[index] == '-')) ++index;
  if (index < text.size()) {
    const char first = text[index];
    if (first == 'i' || first == 'I' || first == 'n' || first == 'N') return 0.0;
    if (first == '0' && index + 1 < text.size() && (text[index + 1] == 'x' || text[index + 1] == 'X')) {
      text.resize(index + 1);
    }
  }
  for (char& byte : text) {
    if (byte == 'd' || byte == 'D') byte = 'e';
  }
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = zol::fuzz::textOf(data, size);
  const double value = zol::readReal(text);
  const double reference = referenceReading(std::string(text.substr(0, text.find('\0'))));
  zol::fuzz::check(std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(reference),
                   "readReal differs from strtod");
  return 0;
}
