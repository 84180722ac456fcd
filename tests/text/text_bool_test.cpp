// zol_gb2gt and zol_gt2gb: the reading of texts as truth values and the writing of truth
// values as the user's texts, through the shared functions and through both deliverables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "test_support.h"
#include "text_bool_converter.h"
#include "zol/host/host.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct TruthCase {
  bool interpret;
  std::string otherTrueWords;
  std::string text;
  bool expected;
};

void PrintTo(const TruthCase& c, std::ostream* out) {
  *out << "interpret " << c.interpret << ", other '" << c.otherTrueWords << "', text '" << c.text << "'";
}

const std::vector<TruthCase> truthCases = {
    // "Interpret Text" off: only the number counts.
    {false, "", "True", false},
    {false, "", "yes", false},
    {false, "", "0", false},
    {false, "", "", false},
    {false, "", "-0", false},
    {false, "", "0x1", false},  // the reading stops after the '0'
    {false, "", "1", true},
    {false, "", "-3", true},
    {false, "", "0.5", true},
    {false, "", " 2.5", true},
    {false, "", "2abc", true},
    {false, "", "1e3", true},
    {false, "", "1d2", true},
    {false, "snork", "snork", false},  // the user's words are held but not consulted
    // "Interpret Text" on: the truth words, case and outer blanks ignored, and still the number.
    {true, "", " YES ", true},
    {true, "", "On", true},
    {true, "", "TRUE", true},
    {true, "", "no", false},
    {true, "", "off", false},
    {true, "", "false", false},
    {true, "", "Aye", false},
    {true, "", "yes please", false},
    {true, "", "7", true},
    {true, "", "0", false},
    // The user's words, compared whole.
    {true, "snork, Foo", "FOO", true},
    {true, "snork, Foo", " snork", true},
    {true, "snork, Foo", "snorkel", false},
    {true, "snork, Foo", "foo bar", false},
    {true, "0", "0", true},
    {true, "a=b", "A=B", true},
    {true, "a=b", "a", false},
    {true, "\xC9t\xC9", "\xC9T\xC9", true},  // bytes 128 to 255 stay as they are
    {true, "\xC9t\xC9", "\xE9t\xE9", false},
    // A piece of blanks between two commas is the empty word, which the empty text then matches.
    {true, "snork, ,foo", "", true},
    {true, "snork,foo", "", false},
};

class TextAsTruth : public ::testing::TestWithParam<TruthCase> {};

TEST_P(TextAsTruth, ReadsAsDescribed) {
  const TruthCase& c = GetParam();
  EXPECT_EQ(readTextAsTruth(c.text, c.interpret, parseOtherTrueWords(c.otherTrueWords)), c.expected);
}

// The same table through both deliverables: the text pin is the left pin of zol_gt2gb and the right
// pin of zol_gb2gt; in the feedback modes it gets the true or the false text back first.
TEST_P(TextAsTruth, BothDeliverablesPassTheTruthAndFeedBackItsText) {
  const TruthCase& c = GetParam();
  for (const auto& [code, textPin, feedbackMode] : {std::tuple{"zol_gt2gb", 1, 3}, std::tuple{"zol_gb2gt", 2, 4}}) {
    host::Host host;
    host::GuiModule& module = host.add(testing::library(code));
    module.setText(3, "Nope");
    module.setText(4, "Yep");
    module.setInt(5, c.interpret ? 1 : 0);
    module.setText(6, c.otherTrueWords);
    module.setInt(0, feedbackMode);
    module.takeWrites();
    module.setText(textPin, c.text);
    const int32_t boolPin = 3 - textPin;
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(std::to_string(textPin) + (c.expected ? "=\"Yep\"" : "=\"Nope\""),
                                                    std::to_string(boolPin) + (c.expected ? "=1" : "=0")))
        << code;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextAsTruth, ::testing::ValuesIn(truthCases));

TEST(OtherTrueWords, AreCleanedLowerCasedAndCut) {
  EXPECT_THAT(parseOtherTrueWords("snork, Foo"), ElementsAre("snork", "foo"));
  EXPECT_THAT(parseOtherTrueWords(" ,,Big Band,,"), ElementsAre("big band"));
  EXPECT_THAT(parseOtherTrueWords("a, ,b"), ElementsAre("a", "", "b"));
  EXPECT_THAT(parseOtherTrueWords("x=1,y"), ElementsAre("x=1", "y"));
  EXPECT_THAT(parseOtherTrueWords(" \t "), IsEmpty());
  EXPECT_THAT(parseOtherTrueWords(""), IsEmpty());
}

TEST(BoolAndText, BoolSideWritesTheChosenTextsExactly) {
  for (const auto& [code, boolPin] : {std::pair{"zol_gb2gt", 1}, std::pair{"zol_gt2gb", 2}}) {
    host::Host host;
    host::GuiModule& module = host.add(testing::library(code));
    module.setText(4, " Yes please ");  // held exactly as delivered, blanks included
    module.setText(3, "");
    module.setInt(0, 5);
    module.takeWrites();
    const std::string pin = std::to_string(boolPin);
    const std::string textPin = std::to_string(3 - boolPin);
    module.setInt(boolPin, 1);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(pin + "=1", textPin + "=\" Yes please \"")) << code;
    module.setInt(boolPin, 0);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(pin + "=0", textPin + "=\"\"")) << code;
    module.setInt(boolPin, -5);  // any value other than 0 is TRUE, and is fed back as 1
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(pin + "=1", textPin + "=\" Yes please \"")) << code;
  }
}

TEST(TextToBool, TypingYesWithFeedbackWritesTheTrueTextBackThenTheBool) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_gt2gb"));
  module.setInt(5, 1);
  module.setInt(0, 3);  // L->R w/FB
  module.takeWrites();
  module.setText(1, "yes");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"True\"", "2=1"));
}

TEST(BoolToText, ChangingTheTextsShowsTheNewWordingAtOnce) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_gb2gt"));
  module.takeWrites();
  module.setBool(1, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"True\""));
  module.setText(4, "On");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"On\""));
  module.setText(3, "Off");  // the bool is still TRUE: the same text again
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"On\""));
  module.setBool(1, false);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"Off\""));
}

TEST(TextToBool, ChangingInterpretTextOrTheWordsResends) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_gt2gb"));
  module.takeWrites();
  module.setText(1, "Snork");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setText(6, "snork,foo");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
  module.setInt(5, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1"));
  module.setText(6, "foo");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
}

TEST(TextToBool, RestoredModuleReadsItsTextsAndWords) {
  host::Host host;
  host::GuiModule& first = host.add(testing::library("zol_gt2gb"));
  first.setText(3, "no");
  first.setText(4, "si");
  first.setInt(5, 1);
  first.setText(6, "Oui, Ja");
  first.setInt(0, 3);
  const auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(testing::library("zol_gt2gb"), saved);
  restored.takeWrites();
  restored.setText(1, "ja");
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=\"si\"", "2=1"));
  restored.setText(1, "nein");
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=\"no\"", "2=0"));
}

}  // namespace
}  // namespace zol
