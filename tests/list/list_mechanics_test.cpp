// The shared list mechanics and the fixed-size reading of a list pin's choices text.
#include "list_mechanics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ansi_text.h"

namespace zol {
namespace {

using ::testing::ElementsAre;

// A converter whose only purpose is to read choices texts, answered by a callback of the test's own.
class ChoicesReader final : public ConverterModule {
public:
  ChoicesReader() : ConverterModule({}) {}
  using ConverterModule::getListChoices;
  Conversion convert(Side) override { return {}; }
};

// What the fake host holds as the choices text of every pin, and how often it was asked.
std::u16string hostChoices;
int lengthQuestions = 0;

intptr_t ZOL_CDECL answerChoices(void*, int32_t opcode, int32_t, int32_t value, void* pointer, float) {
  if (opcode != static_cast<int32_t>(GuiRequest::GetChoices)) return 0;
  if (value <= 0 || pointer == nullptr) {
    ++lengthQuestions;
    return static_cast<intptr_t>(hostChoices.size() + 1);
  }
  const size_t units = std::min(hostChoices.size(), static_cast<size_t>(value) - 1);
  auto* buffer = static_cast<WideChar*>(pointer);
  std::copy_n(hostChoices.data(), units, buffer);
  buffer[units] = u'\0';
  return 0;
}

class FixedSizeChoices : public ::testing::Test {
protected:
  FixedSizeChoices() {
    reader.attach(&answerChoices, nullptr);
    lengthQuestions = 0;
  }
  ChoicesReader reader;
};

struct LongChoicesCase {
  const char* label;
  std::u16string hostText;
  std::string expected;  // the narrow text, at most 999 bytes
  bool cut;
};

class LongChoices : public FixedSizeChoices, public ::testing::WithParamInterface<LongChoicesCase> {};

TEST_P(LongChoices, AlwaysATerminatedTextOfAtMost999Bytes) {
  const LongChoicesCase& c = GetParam();
  hostChoices = c.hostText;
  const std::string plain = reader.getListChoices(1);
  bool cut = !c.cut;
  const std::string checked = reader.getListChoices(1, cut);
  EXPECT_LE(plain.size(), 999u);
  EXPECT_EQ(plain.find('\0'), std::string::npos);
  EXPECT_EQ(checked, plain);
  EXPECT_EQ(cut, c.cut);
#if defined(_WIN32)
  // The system converts: which code page and how it shows a surrogate pair is its own affair, but the
  // text is always the start of the whole text's conversion.
  const std::string whole = wideToAnsi(c.hostText);
  EXPECT_EQ(whole.substr(0, plain.size()), plain);
#else
  EXPECT_EQ(plain, c.expected);
#endif
}

std::u16string repeated(std::u16string_view piece, size_t times) {
  std::u16string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string repeatedNarrow(std::string_view piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, LongChoices,
    ::testing::Values(LongChoicesCase{"Empty", u"", "", false},
                      LongChoicesCase{"Short", u"Low,Mid,High", "Low,Mid,High", false},
                      LongChoicesCase{"Exactly999", repeated(u"a", 999), std::string(999, 'a'), false},
                      LongChoicesCase{"Exactly1000", repeated(u"a", 1000), std::string(999, 'a'), true},
                      LongChoicesCase{"Huge", repeated(u"b,", 40000), repeatedNarrow("b,", 500).substr(0, 999), true},
                      // Code page 1252 shows the euro sign and e acute; Cyrillic and Chinese become '?'.
                      LongChoicesCase{"OutsideTheCodePage", u"\u20ac,\u00e9,\u0416,\u4e2d", "\x80,\xe9,?,?", false},
                      // A surrogate pair is one character: one '?', never two.
                      LongChoicesCase{"SurrogatePair", u"a\U0001F600b", "a?b", false},
                      // 998 letters and a pair whose high half is the 999th unit: the buffer keeps the half alone.
                      LongChoicesCase{"PairAcrossTheBufferEnd", repeated(u"a", 998) + u"\U0001F600",
                                      std::string(998, 'a') + "?", true},
                      LongChoicesCase{"ManyPairs", repeated(u"\U0001F600", 800), std::string(499, '?') + "?", true}),
    [](const ::testing::TestParamInfo<LongChoicesCase>& param) { return std::string(param.param.label); });

TEST_F(FixedSizeChoices, AsksForTheLengthOnlyWhenTheBufferCameBackFull) {
  hostChoices = u"Low,Mid,High";
  bool cut = true;
  reader.getListChoices(1, cut);
  EXPECT_FALSE(cut);
  EXPECT_EQ(lengthQuestions, 0);
  hostChoices = repeated(u"x", 999);
  reader.getListChoices(1, cut);
  EXPECT_FALSE(cut);
  EXPECT_EQ(lengthQuestions, 1);
}

struct WholeEntriesCase {
  const char* text;
  bool cut;
  const char* expected;
};

class WholeEntries : public ::testing::TestWithParam<WholeEntriesCase> {};

TEST_P(WholeEntries, DropsOnlyWhatTheCutLeftIncomplete) {
  const WholeEntriesCase& c = GetParam();
  EXPECT_EQ(wholeEntries(c.text, c.cut), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Examples, WholeEntries,
                         ::testing::Values(WholeEntriesCase{"a,b,x=10", false, "a,b,x=10"},
                                           WholeEntriesCase{"a,b,x=10", true, "a,b"},
                                           WholeEntriesCase{"a,b,", true, "a,b"},
                                           WholeEntriesCase{"Seventeen", true, ""}, WholeEntriesCase{"", true, ""},
                                           WholeEntriesCase{"", false, ""}));

TEST(Placeholders, OneEntryNamedNoListWithValueZero) {
  const ChoiceList text = textPlaceholderList();
  ASSERT_EQ(text.count(), 1);
  EXPECT_EQ(text[0].name, "<NO LIST>");
  EXPECT_EQ(text[0].key, "<NO LIST>");  // not lower-cased: typing the name never finds it
  EXPECT_EQ(text[0].valueText, "0");
  EXPECT_EQ(text.findKey("<NO LIST>"), -1);
  EXPECT_EQ(text.findValueKey("0"), 0);
  const ChoiceList numbered = numberedPlaceholderList(ValueWidth::Bits16);
  ASSERT_EQ(numbered.count(), 1);
  EXPECT_EQ(numbered[0].name, "<NO LIST>");
  EXPECT_EQ(numbered[0].valueNumber, 0);
  EXPECT_EQ(numbered.joinNames(), "<NO LIST>");
}

TEST(SharedPins, NamesTypesDefaultsAndChoices) {
  const PinDeclaration chooseBy = chooseByPinDeclaration();
  EXPECT_STREQ(chooseBy.name, "Choose by ");
  EXPECT_EQ(chooseBy.dataType, PinDataType::List);
  EXPECT_EQ(chooseBy.direction, PinDirection::Parameter);
  EXPECT_EQ(chooseBy.defaultInt, 0);
  EXPECT_STREQ(chooseBy.choices, "Value,Index");
  const PinDeclaration retrieve = retrieveListTextPinDeclaration();
  EXPECT_STREQ(retrieve.name, "Retrieve List Text");
  EXPECT_EQ(retrieve.dataType, PinDataType::Bool);
  EXPECT_EQ(retrieve.direction, PinDirection::Parameter);
  EXPECT_EQ(retrieve.defaultInt, 0);
  const PinDeclaration check = checkForValidChoicePinDeclaration();
  EXPECT_STREQ(check.name, "Check For Valid Choice");
  EXPECT_EQ(check.dataType, PinDataType::Bool);
  EXPECT_EQ(check.direction, PinDirection::Parameter);
  EXPECT_EQ(check.defaultInt, 1);
  const PinDeclaration update = updatePinDeclaration();
  EXPECT_STREQ(update.name, "Update");
  EXPECT_EQ(update.dataType, PinDataType::Bool);
  EXPECT_EQ(update.direction, PinDirection::Input);
  EXPECT_EQ(update.defaultInt, 0);
}

}  // namespace
}  // namespace zol
