#include "choice_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace zol {
namespace {

std::vector<std::string> namesOf(const ChoiceList& list) {
  std::vector<std::string> names;
  for (const ChoiceEntry& entry : list.entries()) names.push_back(entry.name);
  return names;
}

std::vector<std::string> keysOf(const ChoiceList& list) {
  std::vector<std::string> keys;
  for (const ChoiceEntry& entry : list.entries()) keys.push_back(entry.key);
  return keys;
}

std::vector<std::string> valuesOf(const ChoiceList& list) {
  std::vector<std::string> values;
  for (const ChoiceEntry& entry : list.entries()) values.push_back(entry.valueText);
  return values;
}

std::vector<int32_t> numbersOf(const ChoiceList& list) {
  std::vector<int32_t> numbers;
  for (const ChoiceEntry& entry : list.entries()) numbers.push_back(entry.valueNumber);
  return numbers;
}

ChoiceList numbered(std::vector<int32_t> values, ValueWidth width = ValueWidth::Bits32) {
  ChoiceList list(width);
  for (const int32_t value : values) {
    ChoiceEntry entry;
    entry.name = std::to_string(value);
    entry.key = entry.name;
    entry.valueNumber = value;
    list.append(entry);
  }
  return list;
}

// ---- parseTextChoices ----

struct TextListCase {
  std::string text;
  bool lowerWhole;
  bool cleanValues;
  std::vector<std::string> names;
  std::vector<std::string> keys;
  std::vector<std::string> values;
};

void PrintTo(const TextListCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << (c.lowerWhole ? " lowered" : "") << (c.cleanValues ? " cleaned" : "");
}

class ParseTextChoicesTest : public ::testing::TestWithParam<TextListCase> {};

TEST_P(ParseTextChoicesTest, BuildsEntries) {
  const TextListCase& c = GetParam();
  const ChoiceList list = parseTextChoices(c.text, {.lowerWhole = c.lowerWhole, .cleanValues = c.cleanValues});
  EXPECT_EQ(namesOf(list), c.names);
  EXPECT_EQ(keysOf(list), c.keys);
  EXPECT_EQ(valuesOf(list), c.values);
  for (const ChoiceEntry& entry : list.entries()) {
    std::string lowered = entry.valueText;
    for (char& byte : lowered) byte = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte;
    EXPECT_EQ(entry.valueKey, lowered);
    EXPECT_EQ(entry.valueNumber, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTextChoicesTest,
    ::testing::Values(
        TextListCase{
            "Zero=0,One=1,Two=2", false, true, {"Zero", "One", "Two"}, {"zero", "one", "two"}, {"0", "1", "2"}},
        // "List Choices" of the list-to-text converter: names and values cleaned.
        TextListCase{" Big Band = Loud ", false, true, {"Big Band"}, {"big band"}, {"Loud"}},
        // Its "Other Conversions": lower-cased as a whole, the value keeps its blanks.
        TextListCase{" Big Band = Loud ", true, false, {"big band"}, {"big band"}, {" loud "}},
        // An entry without "=" is its own value, as typed.
        TextListCase{"Foo", false, true, {"Foo"}, {"foo"}, {"Foo"}},
        TextListCase{" Foo\t", false, false, {"Foo"}, {"foo"}, {" Foo\t"}},
        TextListCase{"Foo=", false, true, {"Foo"}, {"foo"}, {""}},
        TextListCase{"a=b=c", false, true, {"a"}, {"a"}, {"b=c"}},
        TextListCase{"=x", false, true, {"=x"}, {"=x"}, {"=x"}},
        TextListCase{",,a,,b,,", false, true, {"a", "b"}, {"a", "b"}, {"a", "b"}},
        TextListCase{"a, ,b", false, true, {"a", "", "b"}, {"a", "", "b"}, {"a", "", "b"}},
        TextListCase{"a, ,b", false, false, {"a", "", "b"}, {"a", "", "b"}, {"a", " ", "b"}},
        TextListCase{"a,b, ", false, true, {"a", "b", ""}, {"a", "b", ""}, {"a", "b", ""}},
        TextListCase{"", false, true, {}, {}, {}}, TextListCase{",,,", true, false, {}, {}, {}},
        TextListCase{"\xC9=\xC9T\xC9", true, true, {"\xC9"}, {"\xC9"}, {"\xC9t\xC9"}}));

TEST(ChoiceListLookupTest, FindsEarliestKeyAndValueByMatchKey) {
  const ChoiceList list = parseTextChoices("Zero=0,One=1,Two=2", {.cleanValues = true});
  EXPECT_EQ(list.findKey(" TWO "), 2);
  EXPECT_EQ(list.findKey("\tzero\r\n"), 0);
  EXPECT_EQ(list.findKey("Three"), -1);
  EXPECT_EQ(list.findValueKey("1"), 1);
  EXPECT_EQ(list.findValueKey(" 2 "), 2);
  EXPECT_EQ(list.findValueKey("One"), -1);

  const ChoiceList duplicates = parseTextChoices("x=1,x=2,y=1", {.cleanValues = true});
  EXPECT_EQ(duplicates.findKey("x"), 0);
  EXPECT_EQ(duplicates.findValueKey("1"), 0);

  // Inner blanks take part; an entry with an empty name is found by an empty or blank text.
  const ChoiceList blanks = parseTextChoices("Big Band,BigBand, ", {.cleanValues = true});
  EXPECT_EQ(blanks.findKey("bigband"), 1);
  EXPECT_EQ(blanks.findKey("big  band"), -1);
  EXPECT_EQ(blanks.findKey("   "), 2);
}

TEST(ChoiceListLookupTest, ComparesBytesAbove127Exactly) {
  const ChoiceList list = parseTextChoices("\xC9t\xC9=summer,\xE9t\xE9=Sommer", {.cleanValues = true});
  EXPECT_EQ(list.findKey("\xC9T\xC9"), 0);
  EXPECT_EQ(list.findKey("\xE9T\xE9"), 1);
  EXPECT_EQ(list.findKey("\xC9t\xE9"), -1);
}

TEST(ChoiceListLookupTest, MatchKeyFormsAreComparedAsGiven) {
  // "Other Conversions" keeps blanks in its values; a replacement taken from it is looked up without
  // being cleaned again.
  const ChoiceList list = parseTextChoices("Big Band= Loud ", {.lowerWhole = true});
  EXPECT_EQ(list.findValueMatchKey(" loud "), 0);
  EXPECT_EQ(list.findValueKey(" loud "), -1);
  EXPECT_EQ(list.findValueMatchKey(" LOUD "), -1);
  EXPECT_EQ(list.findMatchKey("big band"), 0);
  EXPECT_EQ(list.findMatchKey(" big band"), -1);
  EXPECT_EQ(list.findMatchKey("Big Band"), -1);
}

// ---- parseNumberedChoices ----

struct NumberedCase {
  std::string text;
  bool cleanWhole;
  bool lowerWhole;
  bool cleanNames;
  ValueWidth width;
  std::vector<std::string> names;
  std::vector<int32_t> numbers;
};

void PrintTo(const NumberedCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << (c.cleanWhole ? " cleanWhole" : "") << (c.lowerWhole ? " lowerWhole" : "")
      << (c.cleanNames ? " cleanNames" : "") << (c.width == ValueWidth::Bits16 ? " 16-bit" : " 32-bit");
}

class ParseNumberedChoicesTest : public ::testing::TestWithParam<NumberedCase> {};

TEST_P(ParseNumberedChoicesTest, NumbersEntries) {
  const NumberedCase& c = GetParam();
  const ChoiceList list = parseNumberedChoices(
      c.text, {.cleanWhole = c.cleanWhole, .lowerWhole = c.lowerWhole, .cleanNames = c.cleanNames, .width = c.width});
  EXPECT_EQ(list.width(), c.width);
  EXPECT_EQ(namesOf(list), c.names);
  EXPECT_EQ(numbersOf(list), c.numbers);
  for (const ChoiceEntry& entry : list.entries()) {
    std::string lowered = entry.name;
    for (char& byte : lowered) byte = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte;
    EXPECT_EQ(entry.key, lowered);
  }
}

constexpr ValueWidth bits16 = ValueWidth::Bits16;
constexpr ValueWidth bits32 = ValueWidth::Bits32;

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNumberedChoicesTest,
    ::testing::Values(
        NumberedCase{"I=1,II,III,IV,V,X=10",
                     false,
                     false,
                     true,
                     bits32,
                     {"I", "II", "III", "IV", "V", "X"},
                     {1, 2, 3, 4, 5, 10}},
        NumberedCase{"Ichi=1,Ni,San,Shi,Go,Ju=10",
                     false,
                     false,
                     true,
                     bits16,
                     {"Ichi", "Ni", "San", "Shi", "Go", "Ju"},
                     {1, 2, 3, 4, 5, 10}},
        NumberedCase{"a,b=10,c", false, false, true, bits32, {"a", "b", "c"}, {0, 10, 11}},
        // An empty piece uses no number.
        NumberedCase{",a", false, false, true, bits32, {"a"}, {0}},
        NumberedCase{"a,,b", false, false, true, bits32, {"a", "b"}, {0, 1}},
        NumberedCase{"=5", false, false, true, bits32, {"=5"}, {0}},
        NumberedCase{"a=3,=5", false, false, true, bits32, {"a", "=5"}, {3, 4}},
        NumberedCase{"a=", false, false, true, bits32, {"a"}, {0}},
        NumberedCase{"a=7,b=,c", false, false, true, bits32, {"a", "b", "c"}, {7, 0, 1}},
        NumberedCase{"a=abc,b", false, false, true, bits32, {"a", "b"}, {0, 1}},
        // Values are read with automatic base, signs and blanks.
        NumberedCase{
            "a=0x10,b= -010,c=+7 apples,d=08", false, false, true, bits32, {"a", "b", "c", "d"}, {16, -8, 7, 0}},
        // Saturated values, and the running number wrapping in 32 bits.
        NumberedCase{"a=99999999999,b", false, false, true, bits32, {"a", "b"}, {INT32_MAX, INT32_MIN}},
        NumberedCase{"a=-99999999999,b", false, false, true, bits32, {"a", "b"}, {INT32_MIN, INT32_MIN + 1}},
        // 16-bit lists keep the low 16 bits, read as signed; the running number itself stays 32-bit.
        NumberedCase{"a=65536,b", false, false, true, bits16, {"a", "b"}, {0, 1}},
        NumberedCase{"a=65535,b=32767,c", false, false, true, bits16, {"a", "b", "c"}, {-1, 32767, -32768}},
        NumberedCase{"a=2147483647,b,c", false, false, true, bits16, {"a", "b", "c"}, {-1, 0, 1}},
        NumberedCase{"a=65535,b", false, false, true, bits32, {"a", "b"}, {65535, 65536}},
        // Names cleaned or kept as typed.
        NumberedCase{" Big\tBand =1, Two ", false, false, true, bits32, {"BigBand", "Two"}, {1, 2}},
        NumberedCase{" Big\tBand =1, Two ", false, false, false, bits32, {" Big\tBand ", " Two "}, {1, 2}},
        NumberedCase{"a, ,b", false, false, true, bits32, {"a", "", "b"}, {0, 1, 2}},
        NumberedCase{"a, ,b", false, false, false, bits32, {"a", " ", "b"}, {0, 1, 2}},
        // The trailing blank piece survives unless the whole text is cleaned first.
        NumberedCase{"a,b, ", false, false, true, bits32, {"a", "b", ""}, {0, 1, 2}},
        NumberedCase{"a,b, ", true, true, true, bits32, {"a", "b"}, {0, 1}},
        // Cleaning the whole text deletes control bytes everywhere, also inside values.
        NumberedCase{"\tOne=1\r\n,T\two=2\t2", true, false, false, bits32, {"One", "Two"}, {1, 22}},
        NumberedCase{"One=1,TWO", false, true, false, bits32, {"one", "two"}, {1, 2}},
        NumberedCase{"", false, false, true, bits32, {}, {}}, NumberedCase{",,,", true, true, true, bits16, {}, {}},
        NumberedCase{" ", true, false, true, bits32, {}, {}}));

// ---- Look-ups on numbered lists ----

TEST(FindNumberTest, ComparesAtTheListsWidth) {
  const ChoiceList wide = parseNumberedChoices("a=5,b=65535,c=5,d=-1", {.cleanNames = true, .width = bits32});
  EXPECT_EQ(wide.findNumber(5), 0);
  EXPECT_EQ(wide.findNumber(65535), 1);
  EXPECT_EQ(wide.findNumber(-1), 3);
  EXPECT_EQ(wide.findNumber(65536 + 5), -1);
  EXPECT_EQ(wide.findNumber(6), -1);

  const ChoiceList narrow = parseNumberedChoices("a=5,b=65535", {.cleanNames = true, .width = bits16});
  EXPECT_EQ(narrow.findNumber(-1), 1);
  EXPECT_EQ(narrow.findNumber(65535), 1);
  EXPECT_EQ(narrow.findNumber(65536 + 5), 0);
  EXPECT_EQ(narrow.findNumber(INT32_MIN + 5), 0);
  EXPECT_EQ(narrow.findNumber(6), -1);

  EXPECT_EQ(ChoiceList().findNumber(0), -1);
}

struct NearestCase {
  std::vector<int32_t> values;
  ValueWidth width;
  int32_t n;
  int32_t position;
};

void PrintTo(const NearestCase& c, std::ostream* os) {
  *os << "n " << c.n << " in " << ::testing::PrintToString(c.values)
      << (c.width == ValueWidth::Bits16 ? " 16-bit" : "");
}

class NearestChoiceValueTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestChoiceValueTest, PicksEarliestNearest) {
  const NearestCase& c = GetParam();
  EXPECT_EQ(numbered(c.values, c.width).nearestChoiceValue(c.n), c.position);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearestChoiceValueTest,
    ::testing::Values(NearestCase{{1, 2, 3, 4, 5, 10}, bits32, 7, 4}, NearestCase{{1, 2, 3, 4, 5, 10}, bits32, 8, 5},
                      NearestCase{{1, 2, 3, 4, 5, 10}, bits32, -100, 0}, NearestCase{{1, 2, 3, 4, 5, 10}, bits32, 4, 3},
                      // Equal distances: the earlier entry wins, whichever side it lies on.
                      NearestCase{{0, 10}, bits32, 5, 0}, NearestCase{{10, 0}, bits32, 5, 0},
                      NearestCase{{3, 7, 3}, bits32, 3, 0}, NearestCase{{42}, bits32, INT32_MIN, 0},
                      // Distances up to 4294967295 must not overflow.
                      NearestCase{{INT32_MIN, INT32_MAX}, bits32, INT32_MAX, 1},
                      NearestCase{{INT32_MAX, INT32_MIN}, bits32, INT32_MIN, 1},
                      NearestCase{{INT32_MIN, INT32_MAX}, bits32, 0, 1},
                      NearestCase{{INT32_MIN, INT32_MAX}, bits32, -1, 0},
                      NearestCase{{INT32_MAX, 0}, bits32, INT32_MIN, 1},
                      // A 16-bit list reduces n to its low 16 bits first.
                      NearestCase{{-32768, 32767}, bits16, 65535, 0}, NearestCase{{-32768, 32767}, bits16, 32768, 0},
                      NearestCase{{-32768, 32767}, bits16, 98303, 1}, NearestCase{{0, 100}, bits16, 65536 + 90, 1},
                      NearestCase{{0, 100}, bits32, 65536 + 90, 1}, NearestCase{{0, 100}, bits16, 65536 + 10, 0}));

TEST(NearestChoiceValueTest, EmptyListHasNoPosition) { EXPECT_EQ(ChoiceList().nearestChoiceValue(0), -1); }

TEST(ClampPositionTest, ReducesTo16BitsThenBounds) {
  const ChoiceList three = numbered({10, 20, 30});
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {-1, 0},    {0, 0},     {1, 1},     {2, 2},     {3, 2},         {7, 2},         {65536, 0}, {65537, 1},
      {65538, 2}, {65535, 0}, {32767, 2}, {32768, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}, {-65535, 1}};
  for (const auto& [p, expected] : cases) EXPECT_EQ(three.clampPosition(p), expected) << "p = " << p;
  EXPECT_EQ(numbered({1}).clampPosition(5), 0);
  EXPECT_EQ(ChoiceList().clampPosition(0), -1);
}

TEST(JoinNamesTest, JoinsNamesWithSingleCommas) {
  EXPECT_EQ(parseTextChoices("Zero=0, One =1,Two", {.cleanValues = true}).joinNames(), "Zero,One,Two");
  EXPECT_EQ(parseTextChoices("a, ,b", {.cleanValues = true}).joinNames(), "a,,b");
  EXPECT_EQ(parseNumberedChoices("a, ,b", {.width = bits32}).joinNames(), "a, ,b");
  EXPECT_EQ(parseTextChoices(",,x,,", {.cleanValues = true}).joinNames(), "x");
  EXPECT_EQ(parseTextChoices(" ", {.cleanValues = true}).joinNames(), "");
  EXPECT_EQ(ChoiceList().joinNames(), "");
}

TEST(PlaceholderTest, StandsInForAnEmptyList) {
  const ChoiceList list = ChoiceList::placeholder("<NO LIST>", bits16);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.width(), bits16);
  EXPECT_EQ(list[0].name, "<NO LIST>");
  EXPECT_EQ(list[0].key, "<NO LIST>");  // not lower-cased
  EXPECT_EQ(list[0].valueText, "0");
  EXPECT_EQ(list[0].valueKey, "0");
  EXPECT_EQ(list[0].valueNumber, 0);
  EXPECT_EQ(list.joinNames(), "<NO LIST>");
  EXPECT_EQ(list.findValueKey(" 0 "), 0);
  EXPECT_EQ(list.findNumber(65536), 0);
  EXPECT_EQ(ChoiceList::placeholder("x").width(), bits32);
}

TEST(ChoiceListTest, LongListParsesInLinearTime) {
  // Lists are rebuilt on every text change; a long one must stay cheap and exact.
  std::string text;
  constexpr int32_t entryCount = 20000;
  for (int32_t index = 0; index < entryCount; ++index) text += "Entry" + std::to_string(index) + ",";
  const ChoiceList list =
      parseNumberedChoices(text, {.cleanWhole = true, .lowerWhole = true, .cleanNames = true, .width = bits32});
  ASSERT_EQ(list.count(), entryCount);
  EXPECT_EQ(list.findKey("ENTRY19999"), entryCount - 1);
  EXPECT_EQ(list.findNumber(12345), 12345);
  EXPECT_EQ(list.nearestChoiceValue(INT32_MAX), entryCount - 1);
}

}  // namespace
}  // namespace zol
