// Texts between the terminal and the host's code page 1252, as semhost converts its arguments and
// its transcript.
#include "terminal_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ansi_text.h"

namespace zol::host {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// "high block" -> "high_block": a case's label as a test name.
std::string testName(std::string_view label) {
  std::string name;
  for (const char c : label) name += c == ' ' || c == '-' ? '_' : c;
  return name;
}

struct ConvertedCase {
  const char* label;
  std::string typed;  // UTF-8
  std::string host;   // code page 1252
};

class ConvertedText : public ::testing::TestWithParam<ConvertedCase> {};

TEST_P(ConvertedText, OneByteForEveryCharacterAndBackUnchanged) {
  const ConvertedCase& c = GetParam();
  const TerminalText utf8("UTF-8");
  EXPECT_EQ(utf8.toHost(c.typed), c.host);
  EXPECT_EQ(utf8.toTerminal(c.host), c.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, ConvertedText,
    ::testing::Values(ConvertedCase{"plain", "List Choices", "List Choices"}, ConvertedCase{"empty", "", ""},
                      ConvertedCase{"accented", "Café crème, à l'œuvre, Ÿ", "Caf\xE9 cr\xE8me, \xE0 l'\x9Cuvre, \x9F"},
                      ConvertedCase{"euro", "10 €", "10 \x80"},
                      // Every character that the code page puts between 0x80 and 0x9F, in byte order.
                      ConvertedCase{
                          "high block", "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
                          "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99"
                          "\x9A\x9B\x9C\x9E\x9F"},
                      // The five bytes the code page leaves unassigned travel as their own control characters.
                      ConvertedCase{"unassigned bytes", "\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
                      ConvertedCase{"latin-1 range", "\u00A0¡ÀÿÞß", "\xA0\xA1\xC0\xFF\xDE\xDF"}),
    [](const auto& testCase) { return testName(testCase.param.label); });

struct RefusedCase {
  const char* label;
  std::string typed;
  std::string named;  // what the message must name
};

class RefusedText : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedText, ErrorNamesTheCharacterOrByte) {
  const RefusedCase& c = GetParam();
  try {
    (void)TerminalText("UTF-8").toHost(c.typed);
    ADD_FAILURE() << "converted without complaint";
  } catch (const TerminalTextError& error) {
    EXPECT_THAT(error.what(), HasSubstr(c.named));
  }
}

INSTANTIATE_TEST_SUITE_P(Utf8, RefusedText,
                         ::testing::Values(RefusedCase{"arrow", "a→b",
                                                       "\"→\" (U+2192) in \"a→b\" is not in the host's code page 1252"},
                                           RefusedCase{"first letter beyond", "Ā", "\"Ā\" (U+0100)"},
                                           RefusedCase{"outside the first plane", "ok 😀", "\"😀\" (U+1F600)"},
                                           RefusedCase{"lone latin-1 byte", "caf\xE9", "byte 0xE9 after \"caf\""},
                                           RefusedCase{"cut sequence", "\xC3", "byte 0xC3 at the start of a text"},
                                           RefusedCase{"overlong slash", "a\xC0\xAF", "byte 0xC0 after \"a\""},
                                           RefusedCase{"surrogate", "\xED\xA0\x80", "byte 0xED"},
                                           RefusedCase{"beyond the last character", "\xF4\x90\x80\x80", "byte 0xF4"}),
                         [](const auto& testCase) { return testName(testCase.param.label); });

// A typed list longer than the 999 characters of the host's list buffer: a module reads the same
// letters as on Windows, one byte each, not two for every accented letter.
TEST(LongText, CutAtTheSameCharacterAsOnWindows) {
  std::string typed;
  size_t characters = 0;
  for (int entry = 1; characters < 1200; ++entry) {
    const std::string piece = (entry > 1 ? ",Café " : "Café ") + std::to_string(entry);
    typed += piece;
    characters += piece.size() - 1;  // "é" takes two bytes here
  }
  const TerminalText utf8("UTF-8");
  const std::string host = utf8.toHost(typed);
  ASSERT_EQ(host.size(), characters);

  char buffer[1000];
  const size_t kept = wideToAnsi(ansiToWide(host), buffer, sizeof buffer);
  ASSERT_EQ(kept, 999u);
  EXPECT_EQ(std::string(buffer, kept), host.substr(0, 999));
  // Back on the terminal: the first 999 letters of what was typed.
  const std::string shown = utf8.toTerminal(std::string(buffer, kept));
  size_t letters = 0;
  for (const char byte : shown) letters += (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u ? 1 : 0;
  EXPECT_EQ(letters, 999u);
  EXPECT_EQ(typed.rfind(shown, 0), 0u);
}

#if !defined(_WIN32)
// Other encodings of a locale, through the C library's converter.
TEST(OtherEncodings, ConvertedThroughTheLocalesEncoding) {
  const TerminalText latin9("ISO-8859-15");
  EXPECT_EQ(latin9.toHost("10 \xA4 caf\xE9"), "10 \x80 caf\xE9");  // the euro sign sits at 0xA4 there
  EXPECT_EQ(latin9.toTerminal("10 \x80 caf\xE9"), "10 \xA4 caf\xE9");
  EXPECT_EQ(latin9.toTerminal("\xA4"), "?");  // the code page's currency sign, which it lacks
  EXPECT_EQ(latin9.toHost("\xBC"), "\x8C");   // "Œ" sits at 0xBC there

  const TerminalText ascii("ANSI_X3.4-1968");
  EXPECT_EQ(ascii.toHost("plain"), "plain");
  EXPECT_EQ(ascii.toTerminal("caf\xE9"), "caf?");
  EXPECT_THAT([&] { (void)ascii.toHost("caf\xC3\xA9"); },
              ::testing::ThrowsMessage<TerminalTextError>(
                  AllOf(HasSubstr("byte 0xC3 after \"caf\""), HasSubstr("ANSI_X3.4-1968"))));
}

TEST(OtherEncodings, UnknownEncodingRefused) { EXPECT_THROW(TerminalText("NO-SUCH-ENCODING"), TerminalTextError); }
#endif

}  // namespace
}  // namespace zol::host
