// Wide list-choices texts into the narrow ANSI code page, as the host's platform converts them
// (no flags, no default character: what the code page cannot show becomes '?').
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "boundary.h"

namespace zol {

// Converts text into out, which has room for capacity bytes (at least 1). The result is always
// terminated and at most capacity - 1 bytes long; a text that needs more is cut at a character
// boundary. Returns the number of bytes before the terminator.
size_t wideToAnsi(std::u16string_view text, char* out, size_t capacity);

// The whole text, however long.
std::string wideToAnsi(std::u16string_view text);

// The reverse, for the stand-in host that hands narrow texts back as wide ones.
std::u16string ansiToWide(std::string_view text);

}  // namespace zol
