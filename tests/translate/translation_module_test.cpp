// zol_gt2gt, zol_gi2gi, zol_gf2gf and zol_gb2gb through their real exports and the stand-in host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "test_support.h"
#include "zol_author.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr const char* passingModeChoicesWrite = "0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\"";
constexpr const char* directionChoicesWrite = "3:choices=\"A->B,A<-B,A<->B\"";

constexpr int32_t passingModePin = 0;
constexpr int32_t leftPin = 1;
constexpr int32_t rightPin = 2;
constexpr int32_t directionPin = 3;
constexpr int32_t conversions1Pin = 4;
constexpr int32_t conversions2Pin = 5;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Host fixture: every test ends with a host that saw no fault (null texts, report loops, unknown records).
class TranslationModule : public ::testing::Test {
protected:
  explicit TranslationModule(host::ReportMode reportMode = host::ReportMode::Always) : host(reportMode) {}
  void TearDown() override { EXPECT_THAT(host.faults(), IsEmpty()); }

  // A new module with its open writes already taken.
  host::GuiModule& add(const char* name) {
    host::GuiModule& module = host.add(testing::library(name));
    module.takeWrites();
    return module;
  }

  // How often the module asked for the text of pin since transcript position from.
  int textReads(const host::GuiModule& module, int32_t pin, size_t from = 0) const {
    int reads = 0;
    const auto& transcript = host.transcript();
    for (size_t i = from; i < transcript.size(); ++i) {
      const host::TranscriptEntry& entry = transcript[i];
      if (entry.kind == host::TranscriptEntry::Kind::Request && entry.module == module.id() && entry.opcode == 7 &&
          entry.index == pin) {
        ++reads;
      }
    }
    return reads;
  }

  host::Host host;
};

// ---- what each deliverable declares ------------------------------------------------------------

struct ModuleDescription {
  const char* library;
  const char* moduleName;
  const char* title;
  const char* releaseDate;
  std::vector<std::string> paragraphs;
  const char* sideName;
  int32_t sideType;
  const char* sideDefault;  // as the host shows the written default
};

const std::vector<ModuleDescription>& moduleDescriptions() {
  static const std::vector<ModuleDescription> descriptions = {
      {"zol_gt2gt",
       "ZOL GuiText2GuiText",
       "ZOL GuiText To GuiText - v1.1.0",
       "15-Dec-05",
       {"Converts text to text, dependant on choices made in the parameters.",
        "You can enter your own 'translation' pairs in the 'Conversions 1' and 'Conversions 2' fields. The format "
        "is 'word=word,word=word', etc. For example, you could put 'Wiggly Wave=Sine,Pointy Wave=Triangle,Blocky "
        "Wave=Square' to rename some common waveforms. If no value is noted, then the word will be translated to "
        "nothing at all.",
        "There is no functional difference between 'Conversions 1' and 'Conversions 2'; both hold approximately "
        "1000 characters. Both lists are joined together internally to make one list.",
        "'Interpret Direction' selects how the words will be translated. If the first words in the pairs was "
        "English, and the second Gaelic, then A->B would be an English To Gaelic dictionary, A<-B a Gaelic To "
        "English, and A<->B would translate both ways.",
        "Parameter changes reflect in the output immediately."},
       "Text",
       1,
       "\"\""},
      {"zol_gi2gi",
       "ZOL GuiInt2GuiInt",
       "ZOL GuiInt To GuiInt - v1.1.0",
       "24-Dec-05",
       {"Converts integers to integers, dependant on choices made in the parameters.",
        "You can enter your own 'translation' pairs in the 'Conversions 1' and 'Conversions 2' fields. The format "
        "is 'integer=integer,integer=integer', etc. For example, you could put '3=7,4=2,6=1,9=8' to give people "
        "headaches. If no value is noted, then the integer will be translated to '0'.",
        "There is no functional difference between 'Conversions 1' and 'Conversions 2'; both hold approximately "
        "1000 characters. Both lists are joined together internally to make one list.",
        "'Interpret Direction' selects how the integers will be translated.",
        "Parameter changes reflect in the output immediately."},
       "Int",
       8,
       "0"},
      {"zol_gf2gf",
       "ZOL GuiFloat2GuiFloat",
       "ZOL GuiFloat To GuiFloat - v1.1.0",
       "24-Dec-05",
       {"Converts floats to floats, dependant on choices made in the parameters.",
        "You can enter your own 'translation' pairs in the 'Conversions 1' and 'Conversions 2' fields. For "
        "example, you could put '3.4=7.2,4.3=2.0,6.9=1.1,9.5=8.9' to give people headaches.",
        "There is no functional difference between 'Conversions 1' and 'Conversions 2'; both hold approximately "
        "1000 characters. Both lists are joined together internally to make one list.",
        "Parameter changes reflect in the output immediately."},
       "Float",
       6,
       "0"},
      {"zol_gb2gb",
       "ZOL GuiBool2GuiBool",
       "ZOL GuiBool To GuiBool - v1.1.0",
       "24-Dec-05",
       {"Converts booleans to booleans, dependant on choices made in the parameters.",
        "You can enter your own 'translation' pairs in the 'Conversions 1' and 'Conversions 2' fields. The format "
        "is 'boolean=boolean,boolean=boolean', etc. For example, you could put 'False=True,True=False' to invert "
        "the boolean. Why you would use this rather than a normal invert module, I have no clue... I just wanted "
        "to complete the series. >>grins<<",
        "There is no functional difference between 'Conversions 1' and 'Conversions 2'; both hold approximately "
        "1000 characters. Both lists are joined together internally to make one list.",
        "Parameter changes reflect in the output immediately."},
       "Bool",
       4,
       "0"},
  };
  return descriptions;
}

class EachTranslationModule : public TranslationModule, public ::testing::WithParamInterface<ModuleDescription> {};

TEST_P(EachTranslationModule, PropertiesNameTheModuleAndGiveItsAboutText) {
  const ModuleDescription& d = GetParam();
  const host::Library& library = testing::library(d.library);
  EXPECT_EQ(library.moduleName(), d.moduleName);
  std::string about = std::string(d.title) + "\nBy " + ZOL_AUTHOR_NAME + ", " + d.releaseDate +
                      "\n\nWebsite: " + ZOL_AUTHOR_WEBSITE + "\n\nEmail: " + ZOL_AUTHOR_EMAIL;
  for (const std::string& paragraph : d.paragraphs) about += "\n\n" + paragraph;
  EXPECT_EQ(library.aboutText(), about);
}

TEST_P(EachTranslationModule, NewModuleDeclaresSixPinsAndWritesDefaultsInPinOrder) {
  const ModuleDescription& d = GetParam();
  host::GuiModule& module = host.create(testing::library(d.library));
  module.open(false);
  struct Expected {
    const char* name;
    int32_t dataType, direction;
  };
  const Expected pins[] = {{"Passing Mode", 0, 3},        {d.sideName, d.sideType, 0}, {d.sideName, d.sideType, 1},
                           {"Interpret Direction", 0, 0}, {"Conversions 1", 1, 0},     {"Conversions 2", 1, 0}};
  ASSERT_EQ(module.pinCount(), 6);
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(module.pin(i).name, pins[i].name) << i;
    EXPECT_EQ(module.pin(i).dataType, pins[i].dataType) << i;
    EXPECT_EQ(module.pin(i).direction, pins[i].direction) << i;
  }
  const std::string side = d.sideDefault;
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("0=0", "1=" + side, "2=" + side, "3=0", "4=\"\"", "5=\"\"",
                                                  passingModeChoicesWrite, directionChoicesWrite));
}

TEST_P(EachTranslationModule, ChangesBeforeAnyValueWriteNothing) {
  host::GuiModule& module = add(GetParam().library);
  module.setInt(directionPin, 2);
  module.setText(conversions1Pin, "1=0");
  module.setText(conversions2Pin, "0=1");
  module.setInt(passingModePin, 5);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

TEST_P(EachTranslationModule, OpenReadsEachConversionsFieldOnce) {
  const char* library = GetParam().library;
  const size_t start = host.transcript().size();
  host::GuiModule& fresh = add(library);
  EXPECT_EQ(textReads(fresh, conversions1Pin, start), 1);
  EXPECT_EQ(textReads(fresh, conversions2Pin, start), 1);

  const size_t restoreStart = host.transcript().size();
  host::GuiModule& restored = host.restore(testing::library(library), fresh.savePins());
  EXPECT_EQ(textReads(restored, conversions1Pin, restoreStart), 1);
  EXPECT_EQ(textReads(restored, conversions2Pin, restoreStart), 1);

  // A change of either field builds the table once from both.
  const size_t changeStart = host.transcript().size();
  restored.setText(conversions2Pin, "1=1");
  EXPECT_EQ(textReads(restored, conversions1Pin, changeStart), 1);
  EXPECT_EQ(textReads(restored, conversions2Pin, changeStart), 1);
}

TEST_P(EachTranslationModule, RestoredOpenWritesOnlyChoicesAndKeepsTheSavedSettings) {
  const char* library = GetParam().library;
  host::GuiModule& first = add(library);
  first.setInt(passingModePin, 2);
  first.setInt(directionPin, 1);
  first.setText(conversions1Pin, "1=0");
  const auto saved = first.savePins();
  first.close();

  host::GuiModule& restored = host.restore(testing::library(library), saved);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre(passingModeChoicesWrite, directionChoicesWrite));
  restored.setInt(directionPin, 1);  // unchanged settings re-read, still no side to convert
  EXPECT_THAT(takeWriteTexts(restored), IsEmpty());
  // L<->R and A<-B came back: the right side's 0 (or "0") finds the B side of '1=0'.
  if (GetParam().sideType == 1) {
    restored.setText(rightPin, "0");
    EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=\"1\""));
  } else if (GetParam().sideType == 6) {
    restored.setFloat(rightPin, 0.0f);
    EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=1"));
  } else {
    restored.setInt(rightPin, 0);
    EXPECT_THAT(takeWriteTexts(restored), ElementsAre("1=1"));
  }
}

TEST_P(EachTranslationModule, PatchWithoutConversionsPinsPassesValuesThrough) {
  // An older patch may lack later pins: the host answers -1 for them and the table stays empty.
  const char* library = GetParam().library;
  host::GuiModule& first = add(library);
  first.setInt(directionPin, 2);
  first.setText(conversions1Pin, "1=0");
  first.setText(conversions2Pin, "0=1");
  auto saved = first.savePins();
  saved.resize(4);
  host::GuiModule& restored = host.restore(testing::library(library), saved);
  restored.takeWrites();
  std::string expected = "2=1";
  if (GetParam().sideType == 1) {
    restored.setText(leftPin, "1");
    expected = "2=\"1\"";
  } else if (GetParam().sideType == 6) {
    restored.setFloat(leftPin, 1.0f);
  } else {
    restored.setInt(leftPin, 1);
  }
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre(expected));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, EachTranslationModule, ::testing::ValuesIn(moduleDescriptions()),
                         [](const auto& testInfo) { return std::string(testInfo.param.library); });

// ---- passing modes -----------------------------------------------------------------------------

struct PassingCase {
  int32_t mode;
  std::vector<std::string> leftWrites;   // after the left text 'l' arrives
  std::vector<std::string> rightWrites;  // after the right text 'r' arrives
};

const std::vector<PassingCase>& passingCases() {
  static const std::string toRight = "2=\"Left out\"";
  static const std::string backLeft = "1=\"Left out\"";
  static const std::string toLeft = "1=\"Right out\"";
  static const std::string backRight = "2=\"Right out\"";
  static const std::vector<PassingCase> cases = {
      {0, {toRight}, {}},
      {1, {}, {toLeft}},
      {2, {toRight}, {toLeft}},
      {3, {backLeft, toRight}, {backRight}},
      {4, {backLeft}, {backRight, toLeft}},
      {5, {backLeft, toRight}, {backRight, toLeft}},
      {6, {}, {}},
      {-1, {}, {}},
  };
  return cases;
}

class PassingModes : public TranslationModule,
                     public ::testing::WithParamInterface<std::tuple<PassingCase, host::ReportMode>> {
protected:
  PassingModes() : TranslationModule(std::get<1>(GetParam())) {}
};

TEST_P(PassingModes, WritesFeedbackFirstThenPasses) {
  const PassingCase& c = std::get<0>(GetParam());
  host::GuiModule& module = add("zol_gt2gt");
  module.setText(conversions1Pin, "l=Left out");
  module.setText(conversions2Pin, "Right out=r");
  module.setInt(directionPin, 2);
  module.setInt(passingModePin, c.mode);
  module.takeWrites();
  module.setText(leftPin, "l");
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.leftWrites));
  module.setText(rightPin, "r");
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(c.rightWrites));
}

INSTANTIATE_TEST_SUITE_P(EveryMode, PassingModes,
                         ::testing::Combine(::testing::ValuesIn(passingCases()),
                                            ::testing::Values(host::ReportMode::Always, host::ReportMode::OnChange,
                                                              host::ReportMode::Never)));

// ---- the text module ---------------------------------------------------------------------------

TEST_F(TranslationModule, TextParameterChangesResendTheLastSide) {
  host::GuiModule& module = add("zol_gt2gt");
  module.setText(conversions1Pin, "a=x");
  module.setText(leftPin, "A");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"x\""));
  module.setText(conversions2Pin, "a=z");  // a later duplicate changes nothing
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"x\""));
  module.setText(conversions1Pin, "");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"z\""));
  module.setInt(directionPin, 1);  // 'A' is no B side: passes through as received
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"A\""));
  module.setInt(directionPin, 2);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"z\""));
  module.setInt(passingModePin, 1);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
  module.setInt(passingModePin, 3);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"z\"", "2=\"z\""));
}

TEST_F(TranslationModule, TextFeedbackReplacesTheTypedText) {
  host::GuiModule& module = add("zol_gt2gt");
  module.setText(conversions1Pin, "A=B");
  module.setInt(passingModePin, 3);
  module.setText(leftPin, "a");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=\"B\"", "2=\"B\""));
  EXPECT_EQ(module.text(leftPin), "B");
}

TEST_F(TranslationModule, TextDirectionsAndFieldRulesThroughTheHost) {
  struct Case {
    const char* conversions1;
    const char* conversions2;
    int32_t direction;
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      {"Red=Rot", "", 0, "  RED ", "Rot"},
      {"Red=Rot", "", 0, "Rot", "Rot"},
      {"Red=Rot", "", 1, "rot", "Red"},
      {"", "Wiggly Wave=Sine, Pointy Wave=Triangle", 1, "triangle", " Pointy Wave"},
      {"x=y", "y=x", 2, "y", "x"},
      {"Gone", "", 0, "gone", ""},
      {"Gone", "", 1, " ", "Gone"},
      {"=x", "", 0, "=x", ""},
      {"k=v=w", "", 0, "k", "v=w"},
      {"a=b\r\n", "c=d", 0, "c", "d"},  // the comma between the fields survives the cleaning
      {"a=b\r\nc=d", "", 0, "a", "bc=d"},
      {"a=b", "", 3, "a", "a"},
      {"a=b", "", 65536, "a", "b"},  // the direction is held in 16 bits: 65536 is "A->B"
      {"a=b", "", 65539, "a", "a"},
      {"a=b", "", -2, " a\t", " a\t"},
  };
  host::GuiModule& module = add("zol_gt2gt");
  for (const Case& c : cases) {
    module.setText(conversions1Pin, c.conversions1);
    module.setText(conversions2Pin, c.conversions2);
    module.setInt(directionPin, c.direction);
    module.takeWrites();
    module.setText(leftPin, c.input);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=" + quoted(c.output)))
        << c.conversions1 << " | " << c.conversions2 << " | " << c.direction << " | " << c.input;
  }
}

TEST_F(TranslationModule, TextTablesOfThousandsOfPairsInBothFields) {
  std::string conversions1;
  std::string conversions2;
  for (int i = 0; i < 4000; ++i) {
    std::string& field = i % 2 == 0 ? conversions1 : conversions2;
    field += "Word " + std::to_string(i) + "=Mot " + std::to_string(i) + ",";
  }
  host::GuiModule& module = add("zol_gt2gt");
  module.setText(conversions1Pin, conversions1);
  module.setText(conversions2Pin, conversions2);
  module.setInt(directionPin, 2);
  module.setInt(passingModePin, 2);
  module.setText(leftPin, "word 3998");
  module.setText(rightPin, " MOT 3999 ");
  module.setText(leftPin, "word 4000");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=\"Mot 3998\"", "1=\"Word 3999\"", "2=\"word 4000\""));
}

TEST_F(TranslationModule, AnyBytesInAnyFieldTranslateWithoutHarm) {
  std::string everyByte;
  for (int byte = 1; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
  std::string huge;
  for (int i = 0; i < 1000; ++i) huge += everyByte;  // a quarter megabyte, full of "=" and ","
  const char* libraries[] = {"zol_gt2gt", "zol_gi2gi", "zol_gf2gf", "zol_gb2gb"};
  for (const char* library : libraries) {
    host::GuiModule& module = add(library);
    module.setInt(directionPin, 2);
    module.setText(conversions1Pin, huge);
    module.setText(conversions2Pin, everyByte);
    module.setInt(leftPin, -1);
    module.setText(leftPin, everyByte);
    module.setInt(directionPin, 1);
    EXPECT_EQ(takeWriteTexts(module).size(), 3u) << library;
  }
}

// ---- the number and truth-value modules --------------------------------------------------------

TEST_F(TranslationModule, IntegersTranslateInEachDirection) {
  host::GuiModule& module = add("zol_gi2gi");
  module.setText(conversions1Pin, "3=7,4=2");
  module.setText(conversions2Pin, "6=1,9=8,010=5,0x10=1, 12 = 13 ");
  module.setInt(leftPin, 3);
  module.setInt(leftPin, 5);
  module.setInt(leftPin, 8);  // '010' is octal
  module.setInt(leftPin, 10);
  module.setInt(leftPin, 16);
  module.setInt(leftPin, 12);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=7", "2=5", "2=5", "2=10", "2=1", "2=13"));
  module.setInt(directionPin, 1);
  module.setInt(leftPin, 7);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=12", "2=3"));  // resent 12 is no B side; 7 is
  module.setInt(directionPin, 2);
  module.setInt(passingModePin, 5);  // the left 7 again, now with feedback
  module.setInt(rightPin, 2);
  module.setInt(rightPin, 4);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=3", "1=3", "2=3", "2=4", "1=4", "2=2", "1=2"));
  module.setInt(directionPin, -1);  // translates nothing: the right pin, fed back 2 last, stays 2
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=2", "1=2"));
}

TEST_F(TranslationModule, IntegerPiecesWithoutValueTranslateToZero) {
  host::GuiModule& module = add("zol_gi2gi");
  module.setText(conversions2Pin, "7");
  module.setInt(leftPin, 7);
  module.setInt(directionPin, 1);
  module.setInt(leftPin, 0);
  module.setInt(leftPin, INT32_MIN);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0", "2=7", "2=7", "2=-2147483648"));
}

TEST_F(TranslationModule, FloatsCompareAs32BitValues) {
  host::GuiModule& module = add("zol_gf2gf");
  module.setText(conversions1Pin, "3.4=7.2,0=5,2d3=1.5D-1");
  module.setFloat(leftPin, 3.4f);
  module.setFloat(leftPin, 3.40001f);
  module.setFloat(leftPin, -0.0f);  // equals the 0 of the table
  module.setFloat(leftPin, 2000.0f);
  module.setInt(passingModePin, 4);  // L<-R w/FB: the left value is only rewritten
  module.setFloat(rightPin, 7.2f);   // no A side
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=7.2", "2=3.40001", "2=5", "2=0.15", "1=0.15", "2=7.2", "1=7.2"));
  module.setInt(directionPin, 1);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=3.4", "1=3.4"));
}

TEST_F(TranslationModule, FloatNotANumberPassesThroughUnchanged) {
  host::GuiModule& module = add("zol_gf2gf");
  module.setText(conversions1Pin, "0,nan=1,=2,0=3");
  module.setInt(passingModePin, 5);
  const float nan = std::bit_cast<float>(0x7FC00123u);
  for (const int32_t direction : {0, 1, 2}) {
    module.setInt(directionPin, direction);
    module.setFloat(leftPin, nan);
    EXPECT_EQ(std::bit_cast<uint32_t>(module.floatValue(leftPin)), 0x7FC00123u) << direction;
    EXPECT_EQ(std::bit_cast<uint32_t>(module.floatValue(rightPin)), 0x7FC00123u) << direction;
  }
}

TEST_F(TranslationModule, BooleansReadAnyNonZeroValueAsTrue) {
  host::GuiModule& module = add("zol_gb2gb");
  module.setText(conversions1Pin, "False=True,True=False");
  module.setInt(leftPin, -1);
  module.setInt(leftPin, 0);
  module.setInt(leftPin, 2);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=0", "2=1", "2=0"));
  module.setInt(passingModePin, 4);
  module.setBool(rightPin, true);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("1=0", "2=0", "1=0"));
}

TEST_F(TranslationModule, BooleanTablesUseTruthWords) {
  host::GuiModule& module = add("zol_gb2gb");
  module.setText(conversions1Pin, "Aye=TRUE,Nay=FALSE");
  module.setBool(leftPin, false);
  module.setBool(leftPin, true);
  module.setText(conversions1Pin, "Yes");
  module.setBool(leftPin, false);
  module.setInt(directionPin, 1);
  module.setText(conversions1Pin, " On =0.5,0=no");
  EXPECT_THAT(takeWriteTexts(module), ElementsAre("2=1", "2=1", "2=0", "2=0", "2=1", "2=0"));
}

// ---- tables of thousands of pairs: the earliest pair still wins ---------------------------------

// Pairs that match none of the values below, to stand between the ones that do: texts for the text
// module, and numbers from 900 on for the others.
std::string fillerPairs(int count) {
  std::string pairs;
  for (int i = 0; i < count; ++i) {
    // Appended piece by piece: a literal put before a temporary draws a false -Wrestrict from GCC 12 at -O3.
    pairs += "90";
    pairs += std::to_string(i);
    pairs += "=80";
    pairs += std::to_string(i);
    pairs += ',';
  }
  return pairs;
}

struct EarliestPairCase {
  const char* name;
  const char* library;
  std::string conversions1;
  std::string conversions2;
  int32_t direction;
  std::string input;     // put on the left pin
  std::string expected;  // the write to the right pin
};

class LargeTables : public TranslationModule, public ::testing::WithParamInterface<EarliestPairCase> {};

TEST_P(LargeTables, GiveThePartnerOfTheEarliestMatchingPair) {
  const EarliestPairCase& c = GetParam();
  host::GuiModule& module = add(c.library);
  module.setText(conversions1Pin, c.conversions1);
  module.setText(conversions2Pin, c.conversions2);
  module.setInt(directionPin, c.direction);
  module.takeWrites();
  const std::string library = c.library;
  if (library == "zol_gt2gt") {
    module.setText(leftPin, c.input);
  } else if (library == "zol_gf2gf") {
    module.setFloat(leftPin, std::stof(c.input));
  } else {
    module.setInt(leftPin, std::stoi(c.input));
  }
  EXPECT_THAT(takeWriteTexts(module), ElementsAre(c.expected));
}

const std::string filler = fillerPairs(3000);

INSTANTIATE_TEST_SUITE_P(
    EveryValueType, LargeTables,
    ::testing::Values(
        // The same key written differently, in the same field and in the other one.
        EarliestPairCase{"TextSameKeyWrittenDifferently", "zol_gt2gt", "Key=first," + filler + " KEY =second",
                         "key=third", 0, "kEy", "2=\"first\""},
        EarliestPairCase{"TextSameBSideInTheOtherField", "zol_gt2gt", "Key=first," + filler, "Other= FIRST", 1, "first",
                         "2=\"Key\""},
        EarliestPairCase{"IntegerSameValueWrittenDifferently", "zol_gi2gi", "8=1," + filler + "010=2", "0x8=3", 0, "8",
                         "2=1"},
        EarliestPairCase{"IntegerSameBSide", "zol_gi2gi", "5=7," + filler + "6=7", "", 1, "7", "2=5"},
        EarliestPairCase{"FloatNegativeZeroBeforeZero", "zol_gf2gf", "0=1," + filler + "-0=2", "", 0, "-0", "2=1"},
        EarliestPairCase{"FloatZeroBeforeNegativeZero", "zol_gf2gf", "-0=1," + filler + "0=2", "", 0, "0", "2=1"},
        EarliestPairCase{"FloatSameValueWrittenDifferently", "zol_gf2gf", "1=5," + filler + "1.0=6", "1e0=7", 0, "1",
                         "2=5"},
        EarliestPairCase{"FloatSameBSide", "zol_gf2gf", "2=9.5," + filler + "3=9.50", "", 1, "9.5", "2=2"},
        // In a truth table thousands of pairs share each key.
        EarliestPairCase{"TruthFalseOnASide", "zol_gb2gb", "Off=On,On=Off," + filler + "0=0", "", 0, "0", "2=1"},
        EarliestPairCase{"TruthTrueOnASide", "zol_gb2gb", "Off=On,On=Off," + filler + "0=0", "", 0, "1", "2=0"},
        EarliestPairCase{"TruthFalseOnBSide", "zol_gb2gb", "Off=On,On=Off," + filler + "0=0", "", 1, "0", "2=1"},
        EarliestPairCase{"TruthBothWays", "zol_gb2gb", "Off=On,On=Off," + filler + "0=0", "", 2, "1", "2=0"},
        // Both ways, a later pair matching on its A side loses to an earlier one matching on its B
        // side, and the other way round.
        EarliestPairCase{"TextEarlierBSideBeforeLaterASide", "zol_gt2gt", "x=k," + filler + "k=y", "", 2, "K",
                         "2=\"x\""},
        EarliestPairCase{"TextEarlierASideBeforeLaterBSide", "zol_gt2gt", "k=y," + filler + "x=k", "", 2, "k",
                         "2=\"y\""},
        EarliestPairCase{"IntegerEarlierBSideBeforeLaterASide", "zol_gi2gi", "1=2," + filler + "2=3", "", 2, "2",
                         "2=1"},
        EarliestPairCase{"IntegerEarlierASideBeforeLaterBSide", "zol_gi2gi", "2=3," + filler + "1=2", "", 2, "2",
                         "2=3"},
        EarliestPairCase{"FloatEarlierBSideBeforeLaterASide", "zol_gf2gf", "1=2.5," + filler + "2.5=3", "", 2, "2.5",
                         "2=1"},
        // The keys 'word 17035' and 'word 172000' differ but hash alike: only the whole key decides.
        EarliestPairCase{"TextSameHashLaterKey", "zol_gt2gt", "Word 17035=one," + filler + "word 172000=two", "", 0,
                         "WORD 172000", "2=\"two\""},
        EarliestPairCase{"TextSameHashEarlierKey", "zol_gt2gt", "word 172000=two," + filler + "Word 17035=one", "", 2,
                         "word 17035", "2=\"one\""},
        EarliestPairCase{"TextSameHashAbsentKey", "zol_gt2gt", "Word 17035=one," + filler, "", 0, "word 172000",
                         "2=\"word 172000\""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(TranslationModule, TablesArrivingThroughAWireReplaceTheWholeTable) {
  // The table comes from another module's text output, as a patch may build it.
  host::GuiModule& source = add("zol_gt2gt");  // with no pairs it passes its text on unchanged
  host::GuiModule& translator = add("zol_gi2gi");
  host::GuiModule& reader = add("zol_gi2gi");
  host.wire(source, rightPin, translator, conversions1Pin);
  host.wire(translator, rightPin, reader, leftPin);
  translator.setInt(leftPin, 5);
  const struct {
    std::string table;
    int32_t direction;
    int32_t expected;
  } steps[] = {
      {filler + "5=50", 0, 50},
      {"5=51," + filler + "5=50", 0, 51},
      {"1=2", 0, 5},  // the thousands of pairs before are all gone
      {"", 0, 5},
      {filler + "50=5,5=52", 0, 52},
      {filler + "50=5,5=52", 2, 50},  // both ways the B side of the earlier pair wins
      {filler + "53=5,5=52", 2, 53},
      {filler + "5=52,53=5", 2, 52},
      {filler + "5=52,53=5", 1, 53},
      {"6=7", 1, 5},
  };
  for (const auto& step : steps) {
    translator.setInt(directionPin, step.direction);
    source.setText(leftPin, step.table);
    EXPECT_EQ(translator.text(conversions1Pin), step.table);
    EXPECT_EQ(translator.intValue(rightPin), step.expected) << step.table.substr(0, 40) << " " << step.direction;
    EXPECT_EQ(reader.intValue(rightPin), step.expected);
  }
}

}  // namespace
}  // namespace zol
