// zol_gt2gf and zol_gf2gt: texts read as floats and floats written with 10 significant digits,
// through the shared functions and through both deliverables. Includes what the descriptions leave
// open: texts beyond the float range give the largest finite float of their sign; infinite and NaN
// floats are written as "inf", "-inf" and "nan" and fed back as the largest finite float or 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "numbers.h"
#include "test_support.h"
#include "text_float_converter.h"
#include "zol/host/host.h"

namespace zol {
namespace {

using ::testing::ElementsAre;

constexpr float largest = std::numeric_limits<float>::max();
constexpr float infinity = std::numeric_limits<float>::infinity();
const float notANumber = std::numeric_limits<float>::quiet_NaN();

std::string floatWrite(int32_t pin, float value) { return std::to_string(pin) + "=" + host::formatFloat(value); }
std::string textWrite(int32_t pin, const std::string& text) { return std::to_string(pin) + "=\"" + text + "\""; }

struct TextCase {
  std::string text;
  float value;           // the pass value, compared bit for bit
  std::string feedback;  // floatToText(value), written back to the text pin
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << "'" << c.text << "'"; }

const std::vector<TextCase> textCases = {
    {"3.14159", 3.14159f, "3.141590118"},
    {" -2e3xyz", -2000.0f, "-2000."},
    {"", 0.0f, "0."},
    {"abc", 0.0f, "0."},
    {"2.50", 2.5f, "2.5"},
    {"0.1", 0.1f, "0.1000000015"},
    {"1d2", 100.0f, "100."},
    {"2D-1", 0.2f, "0.200000003"},
    {"12abc", 12.0f, "12."},
    {"1e10", 1.0e10f, "1.e+010"},
    {"0x10", 0.0f, "0."},
    {"-0", -0.0f, "-0."},  // the C runtime keeps the sign of a negative zero
    {"1e-45", std::numeric_limits<float>::denorm_min(), "1.401298464e-045"},
    // Beyond the float range: the largest finite float of the same sign, whose text reads back as it.
    {"1e39", largest, "3.402823466e+038"},
    {"-1e39", -largest, "-3.402823466e+038"},
    {"1e400", largest, "3.402823466e+038"},
    {"-9e99999", -largest, "-3.402823466e+038"},
    {"3.4028235e38", largest, "3.402823466e+038"},
    {"3.402823466e+038", largest, "3.402823466e+038"},
    // Too small for a float: rounded to zero as any rounding does.
    {"1e-50", 0.0f, "0."},
    {"-1e-50", -0.0f, "-0."},
    // No words: the module's own texts for infinities and NaN read as no number.
    {"inf", 0.0f, "0."},
    {"-inf", 0.0f, "0."},
    {"nan", 0.0f, "0."},
};

class TextAsFloat : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextAsFloat, ReadsAsDescribed) {
  const TextCase& c = GetParam();
  EXPECT_EQ(std::bit_cast<uint32_t>(textToFloat(c.text)), std::bit_cast<uint32_t>(c.value));
  EXPECT_EQ(floatToText(c.value), c.feedback);
  // Whatever the text, the normalised text reads back as the same float.
  EXPECT_EQ(std::bit_cast<uint32_t>(textToFloat(c.feedback)), std::bit_cast<uint32_t>(c.value));
}

TEST_P(TextAsFloat, BothDeliverablesPassTheFloatAndFeedBackItsText) {
  const TextCase& c = GetParam();
  for (const auto& [code, textPin, feedbackMode] : {std::tuple{"zol_gt2gf", 1, 3}, std::tuple{"zol_gf2gt", 2, 4}}) {
    host::Host host;
    host::GuiModule& module = host.add(testing::library(code));
    module.setInt(0, feedbackMode);
    module.takeWrites();
    module.setText(textPin, c.text);
    const int32_t floatPin = 3 - textPin;
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(textWrite(textPin, c.feedback), floatWrite(floatPin, c.value)))
        << code;
    EXPECT_EQ(module.pin(floatPin).storage->bits, std::bit_cast<uint32_t>(c.value)) << code;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TextAsFloat, ::testing::ValuesIn(textCases));

struct FloatCase {
  float value;
  std::string text;  // the pass value
  float feedback;    // written back to the float pin, compared bit for bit
};

void PrintTo(const FloatCase& c, std::ostream* out) { *out << host::formatFloat(c.value); }

const std::vector<FloatCase> floatCases = {
    {0.5f, "0.5", 0.5f},
    {100.0f, "100.", 100.0f},
    {0.05f, "5.000000075e-002", 0.05f},
    {1.0e10f, "1.e+010", 1.0e10f},
    {0.1f, "0.1000000015", 0.1f},
    {0.0f, "0.", 0.0f},
    {-2.5f, "-2.5", -2.5f},
    {1.0f / 3.0f, "0.3333333433", 1.0f / 3.0f},
    {440.0f, "440.", 440.0f},
    {123456789.0f, "123456792.", 123456789.0f},
    {std::numeric_limits<float>::denorm_min(), "1.401298464e-045", std::numeric_limits<float>::denorm_min()},
    {largest, "3.402823466e+038", largest},
    {-largest, "-3.402823466e+038", -largest},
    // Not finite: a readable text, and a finite value for the float pin in the feedback modes.
    {infinity, "inf", largest},
    {-infinity, "-inf", -largest},
    {notANumber, "nan", 0.0f},
    {-notANumber, "nan", 0.0f},
};

class FloatAsText : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatAsText, WritesTenSignificantDigits) {
  const FloatCase& c = GetParam();
  EXPECT_EQ(floatToText(c.value), c.text);
  EXPECT_EQ(std::bit_cast<uint32_t>(floatRoundTrip(c.value)), std::bit_cast<uint32_t>(c.feedback));
}

TEST_P(FloatAsText, BothDeliverablesPassTheTextAndFeedBackTheFloatAfterItsTrip) {
  const FloatCase& c = GetParam();
  for (const auto& [code, floatPin, feedbackMode] : {std::tuple{"zol_gf2gt", 1, 3}, std::tuple{"zol_gt2gf", 2, 4}}) {
    host::Host host;
    host::GuiModule& module = host.add(testing::library(code));
    module.setInt(0, feedbackMode);
    module.takeWrites();
    module.setFloat(floatPin, c.value);
    const int32_t textPin = 3 - floatPin;
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(floatWrite(floatPin, c.feedback), textWrite(textPin, c.text)))
        << code;
    EXPECT_EQ(module.pin(floatPin).storage->bits, std::bit_cast<uint32_t>(c.feedback)) << code;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatAsText, ::testing::ValuesIn(floatCases));

// Every finite float survives the trip through its 10-digit text; a sample across the range.
TEST(FloatRoundTrip, FiniteFloatsComeBackUnchanged) {
  for (uint32_t bits = 0; bits < 0x7F800000u; bits += 0x00012345u) {
    for (const uint32_t sign : {0u, 0x80000000u}) {
      const auto value = std::bit_cast<float>(bits | sign);
      ASSERT_EQ(std::bit_cast<uint32_t>(floatRoundTrip(value)), bits | sign) << floatToText(value);
    }
  }
}

TEST(TextToFloat, ExamplesWithoutFeedback) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_gt2gf"));
  module.takeWrites();
  module.setText(1, "3.14159");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre(floatWrite(2, 3.14159f)));
  module.setText(1, " -2e3xyz");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=-2000"));
  module.setText(1, "abc");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0"));
}

TEST(TextToFloat, TypingPointOneWithFeedbackRewritesTheTextFirst) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_gt2gf"));
  module.setInt(0, 3);
  module.takeWrites();
  module.setText(1, "0.1");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"0.1000000015\"", floatWrite(2, 0.1f)));
}

TEST(FloatToText, Examples) {
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_gf2gt"));
  module.takeWrites();
  for (const auto& [value, text] : {std::pair{0.5f, "0.5"}, std::pair{100.0f, "100."},
                                    std::pair{0.05f, "5.000000075e-002"}, std::pair{1.0e10f, "1.e+010"}}) {
    module.setFloat(1, value);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(textWrite(2, text)));
  }
  module.setInt(0, 1);  // L<-R: the last change was on the left, so nothing is sent
  EXPECT_THAT(takeWriteTexts(module), ::testing::IsEmpty());
  module.setText(2, "12abc");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=12"));
}

TEST(FloatToText, OutOfRangeTextKeepsTheFloatPinUsable) {
  // A text too large for a float, typed on the text side of zol_gf2gt in "L<->R w/FB", and the float
  // then sent back through the module: nothing becomes infinite on the way.
  host::Host host;
  host::GuiModule& module = host.add(testing::library("zol_gf2gt"));
  module.setInt(0, 5);
  module.takeWrites();
  module.setText(2, "-1e99");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"-3.402823466e+038\"", floatWrite(1, -largest)));
  module.setFloat(1, module.floatValue(1));
  EXPECT_THAT(takeWriteTexts(module), ElementsAre(floatWrite(1, -largest), "2=\"-3.402823466e+038\""));
  module.setFloat(1, infinity);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre(floatWrite(1, largest), "2=\"inf\""));
  EXPECT_TRUE(std::isfinite(module.floatValue(1)));
}

}  // namespace
}  // namespace zol
