// zol_gt2gi and zol_gi2gt: the reading of texts as integers and the writing of integers as
// text, through the shared functions and through both deliverables' real exports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "text_int_converter.h"
#include "zol/host/host.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

struct ReadingCase {
  bool interpret;
  std::string otherConversions;
  std::string text;
  int32_t expected;
};

void PrintTo(const ReadingCase& c, std::ostream* out) {
  *out << "interpret " << c.interpret << ", other '" << c.otherConversions << "', text '" << c.text << "'";
}

const std::vector<ReadingCase> readingCases = {
    // "Interpret Text" off: readInteger alone, words count for nothing.
    {false, "", "twelve", 0},
    {false, "", "12abc", 12},
    {false, "", "0x1F", 31},
    {false, "", "0X1f", 31},
    {false, "", "017", 15},
    {false, "", "08", 0},
    {false, "", " -5", -5},
    {false, "", "+7", 7},
    {false, "", "", 0},
    {false, "", "99999999999", INT32_MAX},
    {false, "", "-99999999999", INT32_MIN},
    {false, "Ichi=1,Ni", "ni", 0},  // the list is held but not consulted
    // "Interpret Text" on: number words, case and outer blanks do not matter, inner blanks do.
    {true, "", "Twelve", 12},
    {true, "", " TWENTY ", 20},
    {true, "", "twenty one", 0},
    {true, "", "zero", 0},
    {true, "", "Seven", 7},
    {true, "", "\tnine\r\n", 9},
    {true, "", "five.", 0},  // not a word, and readInteger finds no digit
    {true, "", "42", 42},
    {true, "", "0x10", 16},
    // The user's words.
    {true, "Ichi=1,Ni,San,Shi,Go,Ju=10", "NI", 2},
    {true, "Ichi=1,Ni,San,Shi,Go,Ju=10", " ju ", 10},
    {true, "Ichi=1,Ni,San,Shi,Go,Ju=10", "Roku", 0},
    {true, "Ichi=1,Ni,San,Shi,Go,Ju=10", "go", 5},
    {true, "Zero,One,Two", "zero", 0},
    {true, "a=0x10,b", "b", 17},
    {true, "x=1,x=2", "X", 1},   // the earliest duplicate wins
    {true, ",,a,,b,,", "b", 1},  // empty pieces use up no number
    {true, " Big Band = 3 ", "big band", 3},
    // Number words win over the user's words, the user's words over a number the text spells.
    {true, "5=50", "5", 50},
    {true, "One=100", "one", 1},
    {true, "Twelve=3", " twelve", 12},
};

class TextAsInteger : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(TextAsInteger, ReadsAsDescribed) {
  const ReadingCase& c = GetParam();
  EXPECT_EQ(readTextAsInteger(c.text, c.interpret, parseOtherConversions(c.otherConversions)), c.expected);
}

// The same table through both deliverables: the text pin is the left pin of zol_gt2gi and the right
// pin of zol_gi2gt.
TEST_P(TextAsInteger, BothDeliverablesPassTheIntegerAndFeedBackItsDecimalText) {
  const ReadingCase& c = GetParam();
  for (const auto& [code, textPin, feedbackMode] : {std::tuple{"zol_gt2gi", 1, 3}, std::tuple{"zol_gi2gt", 2, 4}}) {
    host::Host host;
    host::GuiModule& module = host.add(testing::library(code));
    module.setInt(3, c.interpret ? 1 : 0);
    module.setText(4, c.otherConversions);
    module.setInt(0, feedbackMode);
    module.takeWrites();
    module.setText(textPin, c.text);
    const int32_t integerPin = 3 - textPin;
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(std::to_string(textPin) + "=" + quoted(std::to_string(c.expected)),
                                                    std::to_string(integerPin) + "=" + std::to_string(c.expected)))
        << code;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextAsInteger, ::testing::ValuesIn(readingCases));

class IntegerAsText : public ::testing::TestWithParam<std::pair<int32_t, const char*>> {};

TEST_P(IntegerAsText, IsWrittenInDecimalOnEitherSide) {
  const auto& [value, text] = GetParam();
  for (const auto& [code, integerPin] : {std::pair{"zol_gi2gt", 1}, std::pair{"zol_gt2gi", 2}}) {
    host::Host host;
    host::GuiModule& module = host.add(testing::library(code));
    module.setInt(0, 5);  // L<->R w/FB: the integer comes back unchanged, then the text
    module.takeWrites();
    module.setInt(integerPin, value);
    const int32_t textPin = 3 - integerPin;
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(std::to_string(integerPin) + "=" + std::to_string(value),
                                                    std::to_string(textPin) + "=" + quoted(text)))
        << code;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerAsText,
                         ::testing::Values(std::pair{-42, "-42"}, std::pair{0, "0"}, std::pair{7, "7"},
                                           std::pair{INT32_MIN, "-2147483648"}, std::pair{INT32_MAX, "2147483647"}));

TEST(OtherConversions, AreNumberedFromTheRunningValue) {
  const ChoiceList japanese = parseOtherConversions("Ichi=1,Ni,San,Shi,Go,Ju=10");
  ASSERT_EQ(japanese.count(), 6);
  const std::vector<std::pair<const char*, int32_t>> expected = {{"ichi", 1}, {"ni", 2}, {"san", 3},
                                                                 {"shi", 4},  {"go", 5}, {"ju", 10}};
  for (int32_t position = 0; position < 6; ++position) {
    EXPECT_EQ(japanese[position].key, expected[static_cast<size_t>(position)].first);
    EXPECT_EQ(japanese[position].valueNumber, expected[static_cast<size_t>(position)].second);
  }
  const ChoiceList counting = parseOtherConversions("Zero,One,Two");
  ASSERT_EQ(counting.count(), 3);
  EXPECT_EQ(counting[2].valueNumber, 2);
  const ChoiceList hexadecimal = parseOtherConversions("a=0x10,b");
  ASSERT_EQ(hexadecimal.count(), 2);
  EXPECT_EQ(hexadecimal[0].valueNumber, 16);
  EXPECT_EQ(hexadecimal[1].valueNumber, 17);
  // The whole text is cleaned first, so a trailing piece of blanks disappears.
  EXPECT_EQ(parseOtherConversions("a,b, ").count(), 2);
  EXPECT_TRUE(parseOtherConversions("").empty());
}

TEST(TextToInt, TypingSevenWithFeedbackRewritesTheTextFirst) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_gt2gi"));
  module.setInt(3, 1);
  module.setInt(0, 3);  // L->R w/FB
  module.takeWrites();
  module.setText(1, "seven");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"7\"", "2=7"));
  EXPECT_EQ(module.text(1), "7");
  EXPECT_EQ(module.intValue(2), 7);
}

TEST(IntToText, TextOnTheRightIsReadTheSameWay) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_gi2gt"));
  module.setInt(3, 1);
  module.setInt(0, 4);  // L<-R w/FB
  module.takeWrites();
  module.setText(2, "Seven");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"7\"", "1=7"));
  // The integer side in "L<-R w/FB" only gets its own value back.
  module.setInt(1, 12);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=12"));
}

TEST(TextToInt, ChangingInterpretTextOrOtherConversionsResends) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_gt2gi"));
  module.takeWrites();
  module.setText(1, "Roku");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setText(4, "Roku=6");  // held while "Interpret Text" is off, but not consulted
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setInt(3, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=6"));
  module.setText(4, "Ichi,Ni,San,Shi,Go,Roku");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=5"));
  module.setText(4, "");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setInt(3, 0);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
}

TEST(TextToInt, RestoredModuleReadsInterpretTextAndOtherConversions) {
  host::Host host;
  host::GuiModule& first = host.add(testing::library("zol_gt2gi"));
  first.setInt(3, 1);
  first.setText(4, "Ichi=1,Ni,San,Shi,Go,Ju=10");
  const auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gt2gi"), saved);
  restored.takeWrites();
  restored.setText(1, "SHI");
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("2=4"));
  restored.setText(1, "twenty");
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("2=20"));
}

TEST(TextToInt, NothingWrittenWhenOnlyParametersChangeAfterOpen) {
  host::Host host(host::ReportMode::Always);
  host::GuiModule& module = host.add(testing::library("zol_gt2gi"));
  module.takeWrites();
  module.setInt(3, 1);
  module.setText(4, "a,b,c");
  module.setInt(0, 5);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

}  // namespace
}  // namespace zol
