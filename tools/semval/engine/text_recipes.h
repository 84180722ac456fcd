// Texts kept as recipes (a pattern, a length, a byte, a seed) and made only when an event runs, so
// that a 100,000-byte text costs a few bytes to remember, to shrink and to send from a child process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zol::semval {

// How a text is made.
enum class TextPattern : uint8_t {
  Literal,       // entry `seed` of literalTexts()
  Repeat,        // `length` times `byte`
  AllBytes,      // the bytes 1 to 255 in turn, `length` bytes
  Digits,        // `length` random decimal digits
  RandomBytes,   // `length` random bytes 1 to 255
  RandomWords,   // words, numbers, '=' and ',' at random, cut to `length`
  Entries,       // a comma list of `length` entries "c0,c1,...", every third with a value
  ListOfLength,  // a comma list cut to exactly `length` characters
  WideMixed,     // as a wide text: `length` random UTF-16 units, lone surrogates and pairs included
};

struct TextSpec {
  TextPattern pattern = TextPattern::Literal;
  uint8_t byte = 0;
  uint32_t length = 0;
  uint32_t seed = 0;
};

// Ordinary and troublesome texts a user or a wired module could send.
const std::vector<std::string>& literalTexts();

std::string makeText(const TextSpec& spec);
std::u16string makeWideText(const TextSpec& spec);
std::string describeText(const TextSpec& spec);

}  // namespace zol::semval
