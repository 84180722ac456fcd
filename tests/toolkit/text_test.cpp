#include "text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zol {
namespace {

using namespace std::string_literals;

struct CleanCase {
  std::string input;
  std::string expected;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.input); }

class CleanTextTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanTextTest, DeletesControlBytesThenOuterBlanks) {
  EXPECT_EQ(cleanText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanTextTest,
    ::testing::Values(CleanCase{"", ""}, CleanCase{"word", "word"}, CleanCase{"  word  ", "word"},
                      CleanCase{" two words ", "two words"},
                      // A tab inside a word joins its halves.
                      CleanCase{"Big\tBand", "BigBand"},
                      // Every byte from 7 to 13 goes, wherever it stands.
                      CleanCase{"\x07"
                                "a\x08"
                                "b\tc\nd\x0b"
                                "e\x0c"
                                "f\r",
                                "abcdef"},
                      // Blanks freed by a deleted control byte are outer blanks too.
                      CleanCase{"\t a b \r", "a b"}, CleanCase{" \x07 ", ""}, CleanCase{"   ", ""},
                      CleanCase{"\r\n", ""},
                      // Neighbours of the deleted range, the other control bytes and the high bytes stay.
                      CleanCase{"\x06\x0e", "\x06\x0e"}, CleanCase{"\x01\x1f", "\x01\x1f"},
                      // 135 to 141 are 7 to 13 plus 128: not deleted.
                      CleanCase{"\x87\x8d\xff\x80", "\x87\x8d\xff\x80"},
                      // Only byte 32 is a blank at the ends; a non-breaking space (160) stays.
                      CleanCase{"\xa0x\xa0", "\xa0x\xa0"}, CleanCase{"\x1fx ", "\x1fx"},
                      // A zero byte is an ordinary byte of the text.
                      CleanCase{" a\0b "s, "a\0b"s}));

TEST(LowerTextTest, LowersOnlyAsciiLetters) {
  EXPECT_EQ(lowerText("AZaz09 @[`{"), "azaz09 @[`{");
  EXPECT_EQ(lowerText("\xC9\xE9"), "\xC9\xE9");  // É and é in the ANSI code page stay distinct
  EXPECT_EQ(lowerText(" MiXeD\t"), " mixed\t");  // no cleaning
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
  const std::string lowered = lowerText(everyByte);
  ASSERT_EQ(lowered.size(), 256u);
  for (int byte = 0; byte < 256; ++byte) {
    const int expected = byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
    EXPECT_EQ(static_cast<unsigned char>(lowered[static_cast<size_t>(byte)]), expected) << "byte " << byte;
  }
}

TEST(MatchKeyTest, CleansThenLowers) {
  EXPECT_EQ(matchKey(" TWELVE "), "twelve");
  EXPECT_EQ(matchKey("\tBig\tBand \r\n"), "bigband");
  EXPECT_EQ(matchKey("Big Band"), "big band");  // inner blanks count
  EXPECT_EQ(matchKey("\xC9"), "\xC9");
  EXPECT_EQ(matchKey(" \t "), "");
}

struct SplitCase {
  std::string text;
  std::vector<std::string> pieces;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class SplitChoicesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitChoicesTest, DropsOnlyEmptyPieces) {
  const std::vector<std::string_view> pieces = splitChoices(GetParam().text);
  EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitChoicesTest,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{",", {}}, SplitCase{",,,", {}},
                                           SplitCase{"a", {"a"}}, SplitCase{"a,b", {"a", "b"}},
                                           SplitCase{",,a,,b,,", {"a", "b"}}, SplitCase{"a, ,b", {"a", " ", "b"}},
                                           SplitCase{"a,b, ", {"a", "b", " "}}, SplitCase{" ", {" "}},
                                           SplitCase{" a = 1 , b ", {" a = 1 ", " b "}},
                                           SplitCase{"a=1,=,b=", {"a=1", "=", "b="}}, SplitCase{"\t,x", {"\t", "x"}}));

TEST(SplitChoicesTest, PiecesAreViewsIntoTheText) {
  const std::string text = "ab,cd";
  const std::vector<std::string_view> pieces = splitChoices(text);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].data(), text.data());
  EXPECT_EQ(pieces[1].data(), text.data() + 3);
}

struct EntryCase {
  std::string piece;
  std::string name;
  bool hasValue;
  std::string value;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.piece); }

class SplitEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(SplitEntryTest, CutsAtFirstEqualsFromPositionOne) {
  const EntryParts parts = splitEntry(GetParam().piece);
  EXPECT_EQ(parts.name, GetParam().name);
  EXPECT_EQ(parts.hasValue, GetParam().hasValue);
  EXPECT_EQ(parts.value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitEntryTest,
                         ::testing::Values(EntryCase{"Foo", "Foo", false, ""}, EntryCase{"Foo=", "Foo", true, ""},
                                           EntryCase{"Foo=Bar", "Foo", true, "Bar"},
                                           EntryCase{"a=b=c", "a", true, "b=c"}, EntryCase{"=x", "=x", false, ""},
                                           EntryCase{"=", "=", false, ""},
                                           // Only the first "=" is looked at: in front, it makes no cut at all.
                                           EntryCase{"==", "==", false, ""}, EntryCase{"=a=b", "=a=b", false, ""},
                                           EntryCase{"a==", "a", true, "="},
                                           EntryCase{" Big Band = Loud ", " Big Band ", true, " Loud "},
                                           EntryCase{"", "", false, ""}));

}  // namespace
}  // namespace zol
