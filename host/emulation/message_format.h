// How the emulator writes numbers and names from a module into its messages. Every message is one
// line that a terminal shows as it is, whatever bytes the module's file holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zol::emulation {

// An address in the 32-bit machine, always eight digits, so that addresses line up: 0x0040A1B0.
inline std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

// A number from a file (an offset, a size, a relative address) in as few digits as it needs: 0x3C.
inline std::string shortHex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof(text), "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// A count of bytes as people read it: "512 bytes", "64 KiB", "16 MiB" (exact multiples only).
inline std::string byteCount(uint64_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// A name as the file spells it, made safe for a one-line message: printable ASCII stays, any other
// byte (a line break, an escape sequence, a byte of another code page) becomes \xNN.
inline std::string printable(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (const char character : name) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown.push_back(character);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace zol::emulation
