#include "text_recipes.h"

#include <cstdio>

#include "ansi_text.h"
#include "random.h"

namespace zol::semval {
namespace {

std::string hexByte(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof(buffer), "\\x%02x", value & 0xFFu);
  return buffer;
}

std::string escaped(const std::string& text, size_t limit) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += hexByte(c);
    }
  }
  out += text.size() > limit ? "\"..." : "\"";
  return out;
}

const char* const wordPool[] = {"one", "Twenty", "first", "twentieth", "true",      "FALSE", "no",
                                "yes", "a",      "B",     "0",         "-5",        "3.5",   "0x1f",
                                "  ",  "nan",    "=",     ",",         "<NO LIST>", "=,",    "007",
                                "-0",  "1e9",    "on",    "Off",       "x=",        "\t",    "2147483648"};

}  // namespace

const std::vector<std::string>& literalTexts() {
  static const std::vector<std::string> texts = {"",
                                                 "0",
                                                 "-0",
                                                 "1",
                                                 "-1",
                                                 "7",
                                                 "10",
                                                 "2147483647",
                                                 "2147483648",
                                                 "-2147483648",
                                                 "-2147483649",
                                                 "4294967296",
                                                 "99999999999999999999999999",
                                                 "0x7fffffff",
                                                 "0xffffffff",
                                                 "0x",
                                                 "-0x80000000",
                                                 "010",
                                                 "09",
                                                 "1e38",
                                                 "1e39",
                                                 "-1e39",
                                                 "1e-45",
                                                 "1e-46",
                                                 "3.4028235e38",
                                                 "nan",
                                                 "NaN",
                                                 "-nan",
                                                 "inf",
                                                 "-inf",
                                                 "infinity",
                                                 " ",
                                                 "  1  ",
                                                 "=",
                                                 "==",
                                                 ",",
                                                 ",,,",
                                                 "=,=",
                                                 "a=",
                                                 "=a",
                                                 "a=b,c=d",
                                                 "true",
                                                 "FALSE",
                                                 "yes",
                                                 "no",
                                                 "twenty",
                                                 "twentieth",
                                                 "first",
                                                 "one hundred",
                                                 "<NO LIST>",
                                                 "<No List>",
                                                 "a=1,b,c",
                                                 "a=2147483647,b",
                                                 "a=-2147483648,b",
                                                 "x=abc,y",
                                                 "\t\r\n",
                                                 "\x7f",
                                                 "\xff",
                                                 "\xa0",
                                                 "1.5",
                                                 "-1.5",
                                                 "0.49999997",
                                                 "2.5",
                                                 "1,5",
                                                 "1.#INF",
                                                 "1e",
                                                 "e5",
                                                 "--1",
                                                 "+1",
                                                 "+-1",
                                                 ".",
                                                 "-.",
                                                 "1..2",
                                                 "Zero=0,One=1",
                                                 "A=B,B=A",
                                                 "A=,=B",
                                                 "a=b=c",
                                                 "One,Two,Three",
                                                 " , = , ",
                                                 "\xe9t\xe9",
                                                 "\x80\x81\x82",
                                                 "0=0,1=1,2=2",
                                                 "TRUE=FALSE,FALSE=TRUE",
                                                 "1=2,2=3,3=1",
                                                 "-2147483648=2147483647"};
  return texts;
}

std::string makeText(const TextSpec& spec) {
  Random random(spec.seed);
  std::string text;
  switch (spec.pattern) {
    case TextPattern::Literal: return literalTexts()[spec.seed % literalTexts().size()];
    case TextPattern::Repeat: return std::string(spec.length, static_cast<char>(spec.byte == 0 ? 'a' : spec.byte));
    case TextPattern::AllBytes:
      for (uint32_t i = 0; i < spec.length; ++i) text += static_cast<char>(1 + (spec.byte + i) % 255);
      return text;
    case TextPattern::Digits:
      for (uint32_t i = 0; i < spec.length; ++i) text += static_cast<char>('0' + random.below(10));
      return text;
    case TextPattern::RandomBytes:
      for (uint32_t i = 0; i < spec.length; ++i) text += static_cast<char>(1 + random.below(255));
      return text;
    case TextPattern::RandomWords:
      while (text.size() < spec.length) text += wordPool[random.below(sizeof(wordPool) / sizeof(wordPool[0]))];
      text.resize(spec.length);
      return text;
    case TextPattern::Entries:
      for (uint32_t i = 0; i < spec.length; ++i) {
        if (i > 0) text += ',';
        // Appended piece by piece: GCC 12 at -O3 falsely warns (-Wrestrict) about a literal put
        // before a temporary string.
        text += 'c';
        text += std::to_string(i);
        if (i % 3 == 2) {
          text += '=';
          text += std::to_string(static_cast<int64_t>(i) * 7 - 3);
        }
      }
      return text;
    case TextPattern::ListOfLength:
      for (uint32_t i = 0; text.size() < spec.length; ++i) text += (i > 0 ? ",entry" : "entry") + std::to_string(i);
      text.resize(spec.length);
      return text;
    case TextPattern::WideMixed: return wideToAnsi(makeWideText(spec));
  }
  return text;
}

std::u16string makeWideText(const TextSpec& spec) {
  if (spec.pattern != TextPattern::WideMixed) return ansiToWide(makeText(spec));
  static const char16_t units[] = {u'a',   u'Z',   u'5',   u',',   u'=',   u' ',   0x00E9, 0x00FF, 0x20AC, 0x4E2D,
                                   0xFFFF, 0xFFFE, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x0080, 0x009F, 0x0001, 0x007F};
  Random random(spec.seed);
  std::u16string text;
  while (text.size() < spec.length) {
    if (random.chance(10)) {
      text += static_cast<char16_t>(0xD83D);  // a well-formed pair
      text += static_cast<char16_t>(0xDE00);
    } else {
      text += units[random.below(sizeof(units) / sizeof(units[0]))];
    }
  }
  text.resize(spec.length);
  return text;
}

std::string describeText(const TextSpec& spec) {
  const std::string length = std::to_string(spec.length);
  const std::string seed = " (seed " + std::to_string(spec.seed) + ")";
  switch (spec.pattern) {
    case TextPattern::Literal: return escaped(makeText(spec), 60);
    case TextPattern::Repeat: return length + " times " + escaped(std::string(1, static_cast<char>(spec.byte)), 4);
    case TextPattern::AllBytes: return length + " bytes cycling through 1 to 255 from " + std::to_string(spec.byte + 1);
    case TextPattern::Digits: return length + " random digits" + seed;
    case TextPattern::RandomBytes: return length + " random bytes" + seed;
    case TextPattern::RandomWords: {
      const std::string text = makeText(spec);
      return text.size() <= 60 ? escaped(text, 60) : length + " bytes of words" + seed;
    }
    case TextPattern::Entries: return "a list of " + length + " entries " + escaped(makeText(spec), 40);
    case TextPattern::ListOfLength: return "a list text of exactly " + length + " characters";
    case TextPattern::WideMixed: return length + " random UTF-16 units with lone surrogates" + seed;
  }
  return "?";
}
}  // namespace zol::semval
