#include "words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text.h"

namespace zol {
namespace {

TEST(NumberWordValueTest, KnowsOneToTwenty) {
  const char* const words[] = {"one",     "two",     "three",     "four",     "five",     "six",      "seven",
                               "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen", "fourteen",
                               "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
  for (int32_t value = 1; value <= 20; ++value) {
    EXPECT_EQ(numberWordValue(words[value - 1]), value) << words[value - 1];
    EXPECT_EQ(ordinalRank(words[value - 1]), std::nullopt) << words[value - 1];
  }
}

TEST(OrdinalRankTest, KnowsFirstToTwentieth) {
  const char* const words[] = {"first",     "second",      "third",      "fourth",     "fifth",
                               "sixth",     "seventh",     "eighth",     "ninth",      "tenth",
                               "eleventh",  "twelfth",     "thirteenth", "fourteenth", "fifteenth",
                               "sixteenth", "seventeenth", "eighteenth", "nineteenth", "twentieth"};
  for (int32_t rank = 1; rank <= 20; ++rank) {
    EXPECT_EQ(ordinalRank(words[rank - 1]), rank) << words[rank - 1];
    EXPECT_EQ(numberWordValue(words[rank - 1]), std::nullopt) << words[rank - 1];
  }
}

struct WordCase {
  std::string typed;
  std::optional<int32_t> number;
  std::optional<int32_t> rank;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.typed); }

class TypedWordTest : public ::testing::TestWithParam<WordCase> {};

// Callers look words up by the matchKey of what was typed.
TEST_P(TypedWordTest, MatchesThroughMatchKey) {
  const std::string key = matchKey(GetParam().typed);
  EXPECT_EQ(numberWordValue(key), GetParam().number);
  EXPECT_EQ(ordinalRank(key), GetParam().rank);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedWordTest,
                         ::testing::Values(WordCase{"Five", 5, {}}, WordCase{" five ", 5, {}}, WordCase{"FIVE", 5, {}},
                                           WordCase{"\tTwelve\r\n", 12, {}}, WordCase{" TWELVE ", 12, {}},
                                           WordCase{"five.", {}, {}}, WordCase{"fifty", {}, {}},
                                           WordCase{"zero", {}, {}}, WordCase{"twenty-one", {}, {}},
                                           WordCase{"twenty one", {}, {}}, WordCase{"fi ve", {}, {}},
                                           WordCase{"", {}, {}}, WordCase{"Twentieth", {}, 20},
                                           WordCase{"twenty first", {}, {}}, WordCase{" First", {}, 1},
                                           WordCase{"zeroth", {}, {}}, WordCase{"1st", {}, {}}, WordCase{"5", {}, {}}));

TEST(NumberWordValueTest, ComparesTheKeyAsGiven) {
  // The key is not cleaned or lowered again: that is the caller's matchKey.
  EXPECT_EQ(numberWordValue("Five"), std::nullopt);
  EXPECT_EQ(numberWordValue(" five"), std::nullopt);
  EXPECT_EQ(ordinalRank("FIRST"), std::nullopt);
}

TEST(IsTruthWordTest, MatchesThreeWordsElseFallback) {
  for (const char* word : {"true", "yes", "on", "TRUE", " Yes ", "\tON\r\n", "oN"}) {
    EXPECT_TRUE(isTruthWord(word, false)) << word;
  }
  for (const char* word : {"false", "no", "off", "Aye", "y", "t", "1", "", "yes please", "o n", "truth"}) {
    EXPECT_FALSE(isTruthWord(word, false)) << word;
    EXPECT_TRUE(isTruthWord(word, true)) << word;
  }
}

struct BoolCase {
  std::string text;
  bool expected;
};

void PrintTo(const BoolCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text); }

class TextToBoolTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(TextToBoolTest, TruthWordOrNonZeroNumber) { EXPECT_EQ(textToBool(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, TextToBoolTest,
                         ::testing::Values(BoolCase{"1", true}, BoolCase{"-2", true}, BoolCase{"0.5", true},
                                           BoolCase{"3 apples", true}, BoolCase{" On ", true}, BoolCase{"YES", true},
                                           BoolCase{"1e3", true}, BoolCase{"2d-3", true}, BoolCase{"1e-400", false},
                                           BoolCase{"1e999", true}, BoolCase{"0", false}, BoolCase{"", false},
                                           BoolCase{"false", false}, BoolCase{"no", false}, BoolCase{"off", false},
                                           BoolCase{"Aye", false}, BoolCase{"zero", false},
                                           BoolCase{"yes please", false}, BoolCase{"0x1", false}, BoolCase{"-0", false},
                                           BoolCase{"0.000", false}, BoolCase{".", false}, BoolCase{"\ttrue\n", true},
                                           BoolCase{"inf", false}, BoolCase{"nan", false}));

}  // namespace
}  // namespace zol
