// The pair table as plain code: how the two fields become pairs, and how each direction looks up.
#include "translation_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

constexpr auto AToB = InterpretDirection::AToB;
constexpr auto BToA = InterpretDirection::BToA;
constexpr auto Both = InterpretDirection::Both;

InterpretDirection directionValue(int32_t value) { return static_cast<InterpretDirection>(value); }

// The sides of every pair, in table order.
template <class Value>
std::vector<std::pair<Value, Value>> sidesOf(const TranslationTable<Value>& table) {
  std::vector<std::pair<Value, Value>> sides;
  for (const auto& pair : table.pairs()) sides.emplace_back(pair.a, pair.b);
  return sides;
}

TranslationTable<std::string> textTable(std::string_view conversions1, std::string_view conversions2 = "") {
  TranslationTable<std::string> table;
  table.build(conversions1, conversions2);
  return table;
}

template <class Value>
TranslationTable<Value> valueTable(std::string_view conversions1, std::string_view conversions2 = "") {
  TranslationTable<Value> table;
  table.build(conversions1, conversions2);
  return table;
}

// ---- building a text table ----------------------------------------------------------------------

struct TextBuildCase {
  const char* name;
  std::string conversions1;
  std::string conversions2;
  std::vector<std::pair<std::string, std::string>> pairs;
};

class TextTableBuild : public ::testing::TestWithParam<TextBuildCase> {};

TEST_P(TextTableBuild, GivesThePairsInTextOrder) {
  const TextBuildCase& c = GetParam();
  EXPECT_EQ(sidesOf(textTable(c.conversions1, c.conversions2)), c.pairs);
}

using Sides = std::vector<std::pair<std::string, std::string>>;

INSTANTIATE_TEST_SUITE_P(
    Rules, TextTableBuild,
    ::testing::Values(
        TextBuildCase{"BothEmpty", "", "", {}}, TextBuildCase{"OnlyCommas", ",,", " ,", Sides{{" ", ""}}},
        TextBuildCase{"FirstEmpty", "", "a=b", Sides{{"a", "b"}}},
        TextBuildCase{"SecondEmpty", "a=b", "", Sides{{"a", "b"}}},
        // The comma goes in between: the fields never run into each other.
        TextBuildCase{"FieldsJoinedWithComma", "a=b", "c=d", Sides{{"a", "b"}, {"c", "d"}}},
        TextBuildCase{"FieldEndingInCommaGivesNoExtraPair", "a=b,", "c=d", Sides{{"a", "b"}, {"c", "d"}}},
        // Only the blanks at both ends of the joined text go; blanks around "=" and "," stay in the sides.
        TextBuildCase{"OuterBlanksOfWholeTextGo", "  a = b  ", " c=d ", Sides{{"a ", " b  "}, {" c", "d"}}},
        TextBuildCase{"InnerBlankPieceIsAPair", "a, ,b", "", Sides{{"a", ""}, {" ", ""}, {"b", ""}}},
        TextBuildCase{"CaseIsKept", "Wiggly Wave=Sine, Pointy Wave=Triangle", "",
                      Sides{{"Wiggly Wave", "Sine"}, {" Pointy Wave", "Triangle"}}},
        // Bytes 7 to 13 vanish from the whole text: a line break between pairs glues them together.
        TextBuildCase{"LineBreakGluesPairs", "a=b\r\nc=d", "", Sides{{"a", "bc=d"}}},
        TextBuildCase{"TabInsideAWordJoinsIt", "Big\tBand=Lo\x07ud", "", Sides{{"BigBand", "Loud"}}},
        TextBuildCase{"ControlBytesAtTheEndsThenBlanks", "\t x=y \n", "\r", Sides{{"x", "y "}}},
        TextBuildCase{"OtherControlBytesStay", "a\x01=b\x1f", "", Sides{{"a\x01", "b\x1f"}}},
        TextBuildCase{"NoEqualsSign", "Gone", "", Sides{{"Gone", ""}}},
        TextBuildCase{"LeadingEqualsSignIsPartOfTheASide", "=x", "", Sides{{"=x", ""}}},
        TextBuildCase{"EmptyValuePart", "a=", "", Sides{{"a", ""}}},
        TextBuildCase{"SplitsAtTheFirstEqualsSign", "k=v=w", "", Sides{{"k", "v=w"}}},
        TextBuildCase{"DuplicatesKept", "a=1,a=2", "a=1", Sides{{"a", "1"}, {"a", "2"}, {"a", "1"}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TextTable, KeysAreCleanedAndLowerCasedSides) {
  const auto table = textTable(" Big Band = LOUD \x01,\xC9=x", "");
  ASSERT_EQ(table.pairs().size(), 2u);
  EXPECT_EQ(table.pairs()[0].aKey, "big band");
  EXPECT_EQ(table.pairs()[0].bKey, "loud \x01");
  EXPECT_EQ(table.pairs()[1].aKey, "\xC9");  // no locale: bytes above 127 keep their case
}

TEST(TextTable, SwappedFieldsGiveTheSameTable) {
  EXPECT_EQ(sidesOf(textTable("", "a=b")), sidesOf(textTable("a=b", "")));
}

TEST(TextTable, RebuildReplacesTheWholeTable) {
  auto table = textTable("a=b,c=d");
  table.build("e=f", "");
  EXPECT_THAT(sidesOf(table), ElementsAre(Pair("e", "f")));
  table.build("", "");
  EXPECT_THAT(table.pairs(), IsEmpty());
}

// ---- text look-ups ------------------------------------------------------------------------------

struct TextLookupCase {
  const char* table;
  int32_t direction;
  std::string input;
  std::string expected;
};

class TextTableLookup : public ::testing::TestWithParam<TextLookupCase> {};

TEST_P(TextTableLookup, GivesThePartnerOfTheEarliestMatch) {
  const TextLookupCase& c = GetParam();
  EXPECT_EQ(textTable(c.table).translate(c.input, directionValue(c.direction)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, TextTableLookup,
    ::testing::Values(
        // Keys ignore case, outer blanks and bytes 7 to 13 of the input; the output is the typed side.
        TextLookupCase{"Red=Rot", 0, "  RED ", "Rot"}, TextLookupCase{"Red=Rot", 0, "R\ted", "Rot"},
        TextLookupCase{"Red=Rot", 0, "Rot", "Rot"}, TextLookupCase{"Red=Rot", 1, "rot", "Red"},
        TextLookupCase{"Red=Rot", 1, "Red", "Red"}, TextLookupCase{"Red=Rot", 2, "red", "Rot"},
        TextLookupCase{"Red=Rot", 2, "ROT", "Red"},
        TextLookupCase{"Wiggly Wave=Sine, Pointy Wave=Triangle", 0, "pointy wave", "Triangle"},
        TextLookupCase{"Wiggly Wave=Sine, Pointy Wave=Triangle", 1, "triangle", " Pointy Wave"},
        // Earliest pair wins.
        TextLookupCase{"a=1,a=2", 0, "a", "1"}, TextLookupCase{"x=1,y=1", 1, "1", "x"},
        TextLookupCase{"x=y,y=x", 2, "x", "y"}, TextLookupCase{"x=y,y=x", 2, "y", "x"},
        // Both ways: an earlier pair matching on its B side beats a later one matching on its A side.
        TextLookupCase{"p=q,q=r", 2, "q", "p"},
        // Within one pair the A side is tried first.
        TextLookupCase{"s=s2,t=T", 2, "S", "s2"}, TextLookupCase{"same=SAME", 2, "same", "SAME"},
        // Sides without a value part.
        TextLookupCase{"Gone", 0, "gone", ""}, TextLookupCase{"Gone", 1, "", "Gone"},
        TextLookupCase{"Gone", 1, "   ", "Gone"}, TextLookupCase{"Gone", 2, "", "Gone"},
        TextLookupCase{"=x", 0, "=x", ""}, TextLookupCase{"k=v=w", 0, "k", "v=w"},
        TextLookupCase{"a=b\nc=d", 0, "a", "bc=d"},
        // Whole keys, lengths included; bytes above 127 are not folded.
        TextLookupCase{"ab=x", 0, "a", "a"}, TextLookupCase{"a=x", 0, "ab", "ab"},
        TextLookupCase{"a b=x", 0, "ab", "ab"}, TextLookupCase{"\xC9=E", 0, "\xE9", "\xE9"},
        // No hit gives the input exactly as received.
        TextLookupCase{"a=b", 0, "  Foo\t", "  Foo\t"}, TextLookupCase{"", 2, " X ", " X "},
        // Directions outside 0 to 2 translate nothing.
        TextLookupCase{"a=b", 3, "a", "a"}, TextLookupCase{"a=b", -1, "a", "a"}, TextLookupCase{"a=b", 65536, "a", "a"},
        TextLookupCase{"a=b", INT32_MIN, "b", "b"}));

TEST(TextTable, ThousandsOfPairsTranslateFromEitherEnd) {
  std::string conversions1;
  std::string conversions2;
  for (int i = 0; i < 5000; ++i) {
    std::string& field = i < 2500 ? conversions1 : conversions2;
    field += "Key" + std::to_string(i) + "=Value" + std::to_string(i) + ",";
  }
  conversions2 += "key0=late duplicate";
  const auto table = textTable(conversions1, conversions2);
  ASSERT_EQ(table.pairs().size(), 5001u);
  EXPECT_EQ(table.translate("KEY4999", AToB), "Value4999");
  EXPECT_EQ(table.translate("key2500", AToB), "Value2500");
  EXPECT_EQ(table.translate("value2499", BToA), "Key2499");
  EXPECT_EQ(table.translate("key0", AToB), "Value0");
  EXPECT_EQ(table.translate("late duplicate", Both), "key0");
  EXPECT_EQ(table.translate("Key5000", Both), "Key5000");
}

// ---- reading the sides of number and truth-value tables -----------------------------------------

TEST(IntegerTable, ReadsSidesWithAutomaticBaseAndSaturation) {
  struct Case {
    const char* text;
    int32_t a, b;
  };
  const Case cases[] = {
      {"010=5", 8, 5},
      {"0x10=1", 16, 1},
      {"0X1f=-0x10", 31, -16},
      {" 12 = 13 ", 12, 13},
      {"08=1", 0, 1},  // octal stops at the 8
      {"7", 7, 0},
      {"7=", 7, 0},
      {"=5", 0, 0},  // read whole as the A side
      {"abc=4", 0, 4},
      {"-7abc=+3", -7, 3},
      {"99999999999=-99999999999", INT32_MAX, INT32_MIN},
      {"2147483647=-2147483648", INT32_MAX, INT32_MIN},
      {"1=2=3", 1, 2},
      {"\t\n 5=\r6", 5, 6},  // the field is not cleaned, but white space before a number is skipped
  };
  for (const Case& c : cases) {
    EXPECT_THAT(sidesOf(valueTable<int32_t>(c.text)), ElementsAre(Pair(c.a, c.b))) << c.text;
  }
}

TEST(IntegerTable, ControlBytesInsideAFieldEndTheNumber) {
  // Nothing is cleaned as a whole: a line break after a number stops its reading, it glues nothing.
  EXPECT_THAT(sidesOf(valueTable<int32_t>("1=2\r\n3=4")), ElementsAre(Pair(1, 2)));
  EXPECT_THAT(sidesOf(valueTable<int32_t>("1\t2=3")), ElementsAre(Pair(1, 3)));
}

TEST(IntegerTable, EmptyPiecesGiveNoPair) {
  EXPECT_THAT(sidesOf(valueTable<int32_t>("", "0=5")), ElementsAre(Pair(0, 5)));
  EXPECT_THAT(sidesOf(valueTable<int32_t>(",,1=2,", ",3=4,")), ElementsAre(Pair(1, 2), Pair(3, 4)));
  EXPECT_THAT(sidesOf(valueTable<int32_t>("1=2, ")), ElementsAre(Pair(1, 2), Pair(0, 0)));
  EXPECT_THAT(valueTable<int32_t>("", "").pairs(), IsEmpty());
}

TEST(FloatTable, ReadsDecimalsRoundedTo32Bits) {
  struct Case {
    const char* text;
    float a, b;
  };
  const Case cases[] = {
      {"3.4=7.2", 3.4f, 7.2f},
      {"2d3=1.5D-1", 2000.0f, 0.15f},
      {"1e3=-2E-2", 1000.0f, -0.02f},
      {" .5 = 5. ", 0.5f, 5.0f},
      {"0x1=inf", 0.0f, 0.0f},  // no hexadecimal and no infinity words
      {"7", 7.0f, 0.0f},
      {"=2.5", 0.0f, 0.0f},
      {"1e39=-1e39", std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()},
      {"1e-50=0.1000000000000000000001", 0.0f, 0.1f},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(sidesOf(valueTable<float>(c.text)), ElementsAre(Pair(c.a, c.b))) << c.text;
  }
}

TEST(BoolTable, ReadsTruthWordsAndNonZeroNumbers) {
  struct Case {
    const char* side;
    bool value;
  };
  const Case cases[] = {
      {"TRUE", true}, {" On ", true}, {"yes", true},         {"\tYes\n", true},  {"1", true},
      {"-2", true},   {"0.5", true},  {"2d3", true},         {"3 apples", true}, {"False", false},
      {"no", false},  {"off", false}, {"Aye", false},        {"", false},        {"0", false},
      {"-0", false},  {"0x1", false}, {"yes please", false}, {"zero", false},
  };
  for (const Case& c : cases) {
    const std::string piece = std::string(c.side) + "=" + c.side;
    EXPECT_THAT(sidesOf(valueTable<bool>(piece)), ElementsAre(Pair(c.value, c.value))) << piece;
  }
  EXPECT_THAT(sidesOf(valueTable<bool>("Yes")), ElementsAre(Pair(true, false)));
}

// ---- number and truth-value look-ups ------------------------------------------------------------

TEST(IntegerTable, EachDirectionFindsTheEarliestMatch) {
  const auto table = valueTable<int32_t>("3=7,4=2,6=1,9=8");
  EXPECT_EQ(table.translate(3, AToB), 7);
  EXPECT_EQ(table.translate(5, AToB), 5);
  EXPECT_EQ(table.translate(7, AToB), 7);
  EXPECT_EQ(table.translate(7, BToA), 3);
  EXPECT_EQ(table.translate(3, BToA), 3);
  EXPECT_EQ(table.translate(2, Both), 4);
  EXPECT_EQ(table.translate(4, Both), 2);
  EXPECT_EQ(table.translate(4, directionValue(3)), 4);

  const auto chain = valueTable<int32_t>("1=2,2=3,5=1");
  EXPECT_EQ(chain.translate(2, Both), 1);  // pair 1 on its B side before pair 2 on its A side
  EXPECT_EQ(chain.translate(1, Both), 2);  // pair 1 on its A side before pair 3 on its B side
  EXPECT_EQ(chain.translate(1, BToA), 5);

  const auto missing = valueTable<int32_t>("7");
  EXPECT_EQ(missing.translate(7, AToB), 0);
  EXPECT_EQ(missing.translate(0, BToA), 7);

  const auto extremes = valueTable<int32_t>("-2147483648=2147483647");
  EXPECT_EQ(extremes.translate(INT32_MIN, AToB), INT32_MAX);
  EXPECT_EQ(extremes.translate(INT32_MAX, BToA), INT32_MIN);
}

TEST(FloatTable, ComparesAs32BitFloats) {
  const auto table = valueTable<float>("3.4=7.2,4.3=2.0,6.9=1.1,9.5=8.9");
  EXPECT_EQ(table.translate(3.4f, AToB), 7.2f);
  EXPECT_EQ(table.translate(3.40001f, AToB), 3.40001f);
  EXPECT_EQ(table.translate(std::nextafter(3.4f, 4.0f), AToB), std::nextafter(3.4f, 4.0f));
  EXPECT_EQ(table.translate(1.1f, BToA), 6.9f);
  EXPECT_EQ(table.translate(2.0f, Both), 4.3f);
  EXPECT_EQ(table.translate(9.5f, Both), 8.9f);
}

TEST(FloatTable, NegativeZeroEqualsZero) {
  EXPECT_EQ(valueTable<float>("0=5").translate(-0.0f, AToB), 5.0f);
  EXPECT_EQ(valueTable<float>("-0=5").translate(0.0f, AToB), 5.0f);
  // The partner comes out as typed: '-0' gives negative zero.
  EXPECT_TRUE(std::signbit(valueTable<float>("1=-0").translate(1.0f, AToB)));
}

TEST(FloatTable, NotANumberMatchesNothingAndPassesThroughUnchanged) {
  // A pair that reads 0 on both sides, infinities, and a piece without "=": nothing may take a NaN.
  const auto table = valueTable<float>("abc=def,1e39=-1e39,0,=1");
  const float quiet = std::bit_cast<float>(0x7FC00123u);
  const float negative = std::bit_cast<float>(0xFFC00000u);
  for (const float nan : {quiet, negative}) {
    for (const InterpretDirection direction : {AToB, BToA, Both}) {
      EXPECT_EQ(std::bit_cast<uint32_t>(table.translate(nan, direction)), std::bit_cast<uint32_t>(nan));
    }
  }
  EXPECT_EQ(table.translate(std::numeric_limits<float>::infinity(), AToB), -std::numeric_limits<float>::infinity());
}

TEST(BoolTable, EachDirectionFindsTheEarliestMatch) {
  const auto invert = valueTable<bool>("False=True,True=False");
  for (const InterpretDirection direction : {AToB, BToA, Both}) {
    EXPECT_FALSE(invert.translate(true, direction));
    EXPECT_TRUE(invert.translate(false, direction));
  }
  const auto yes = valueTable<bool>("Yes");
  EXPECT_FALSE(yes.translate(true, AToB));
  EXPECT_FALSE(yes.translate(false, AToB));
  EXPECT_TRUE(yes.translate(false, BToA));
  // Both A sides read FALSE: the first pair decides FALSE, and TRUE matches no A side.
  const auto aye = valueTable<bool>("Aye=TRUE,Nay=FALSE");
  EXPECT_TRUE(aye.translate(false, AToB));
  EXPECT_TRUE(aye.translate(true, AToB));
  EXPECT_FALSE(aye.translate(true, BToA));
  EXPECT_TRUE(valueTable<bool>("").translate(true, Both));
  EXPECT_TRUE(invert.translate(true, directionValue(7)));
}

}  // namespace
}  // namespace zol
