// One table over the six text converters and the four bool-threshold converters, for what they share: module
// properties and about texts, pins and the values a new module writes, the writes of every passing
// mode under every way the host may report a module's own writes back, parameter changes re-sending
// the last conversion, and restored opens. Everything goes through the real exports of the .sem
// files and the stand-in host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "module_properties.h"
#include "protocol.h"
#include "test_support.h"
#include "zol/host/host.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr const char* passingModeChoicesWrite = "0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\"";
constexpr const char* comparisonChoicesWrite = "3:choices=\"Eq to TH=0,TH or Less\"";
constexpr const char* lastParagraph = "Parameter changes reflect in the output immediately.";

struct PinRow {
  const char* name;
  PinDataType type;
  PinDirection direction;
};

using Action = std::function<void(host::GuiModule&)>;

struct Deliverable {
  const char* code;
  const char* name;
  const char* title;
  std::vector<std::string> paragraphs;  // the description paragraphs after the header lines
  std::vector<PinRow> pins;
  std::vector<std::string> newModuleWrites;  // defaults in pin order, then the choices texts
  std::vector<std::string> choicesWrites;    // what every open writes
  // A change of each side by the user, with the pass value's and the feedback value's writes.
  Action changeLeft;
  std::string leftPass, leftFeedback;
  Action changeRight;
  std::string rightPass, rightFeedback;
  // A source change in parameterMode, then a parameter change that alters the conversion.
  int32_t parameterMode;
  Action changeSource;
  std::vector<std::string> beforeParameter;
  Action changeParameter;
  std::string afterParameter;
};

void PrintTo(const Deliverable& deliverable, std::ostream* out) { *out << deliverable.code; }

constexpr PinDataType List = PinDataType::List;
constexpr PinDataType Text = PinDataType::Text;
constexpr PinDataType Bool = PinDataType::Bool;
constexpr PinDataType Float = PinDataType::Float;
constexpr PinDataType Int = PinDataType::Int;
constexpr PinDirection In = PinDirection::Input;
constexpr PinDirection Out = PinDirection::Output;
constexpr PinDirection Param = PinDirection::Parameter;

Action setInt(int32_t pin, int32_t value) {
  return [=](host::GuiModule& module) { module.setInt(pin, value); };
}
Action setFloat(int32_t pin, float value) {
  return [=](host::GuiModule& module) { module.setFloat(pin, value); };
}
Action setText(int32_t pin, std::string text) {
  return [=](host::GuiModule& module) { module.setText(pin, text); };
}
Action both(Action first, Action second) {
  return [=](host::GuiModule& module) {
    first(module);
    second(module);
  };
}

const std::string textIntParagraph2 =
    "If 'Interpret Text' is selected in properties, then some common numeric words (one through twenty "
    "inclusive) will output the appropriate values. Any other words will put out the value 0 (zero).";
const std::string textIntParagraph3 =
    "You can also enter your own word/value pairs in the 'Other Conversions' field. The format is "
    "'word=value,word=value', etc. For example, you could put 'Ichi=1,Ni,San,Shi,Go,Ju=10' to count from 1 "
    "to 5, and 10, in Japanese. If no value is noted, then the value increases by one for each number, as "
    "shown in the example.";
const std::string textBoolParagraph2 =
    "If 'Interpret Text' is selected, then the output will be TRUE if 'true', 'yes' or 'on' is input, or "
    "any words listed in 'Other TRUE Words'. This test is case insensitive.";
const std::string textBoolParagraph3 =
    "If you would like your own words to be TRUE, enter a comma seperated list in the 'Other TRUE Words' "
    "field. For example, to have the output equal TRUE if the user inputs 'snork' or 'foo', then put "
    "'snork,foo' in the 'Other TRUE Words' field.";

std::vector<PinRow> textIntPins(bool textLeft) {
  return {{"Passing Mode", List, Param},
          textLeft ? PinRow{"Text", Text, In} : PinRow{"Int", Int, In},
          textLeft ? PinRow{"Int", Int, Out} : PinRow{"Text", Text, Out},
          {"Interpret Text", Bool, Param},
          {"Other Conversions", Text, Param}};
}

std::vector<PinRow> textBoolPins(bool textLeft) {
  return {{"Passing Mode", List, Param},
          textLeft ? PinRow{"Text", Text, In} : PinRow{"Bool", Bool, In},
          textLeft ? PinRow{"Bool", Bool, Out} : PinRow{"Text", Text, Out},
          {"Value if FALSE", Text, Param},
          {"Value if TRUE", Text, Param},
          {"Interpret Text", Bool, Param},
          {"Other TRUE Words", Text, Param}};
}

std::vector<PinRow> textFloatPins(bool textLeft) {
  return {{"Passing Mode", List, Param},
          textLeft ? PinRow{"Text", Text, In} : PinRow{"Float", Float, In},
          textLeft ? PinRow{"Float", Float, Out} : PinRow{"Text", Text, Out}};
}

std::vector<PinRow> thresholdPins(bool integer, bool boolLeft) {
  const PinDataType number = integer ? Int : Float;
  const char* numberName = integer ? "Int" : "Float";
  return {{"Passing Mode", List, Param},
          boolLeft ? PinRow{"Bool", Bool, In} : PinRow{numberName, number, In},
          boolLeft ? PinRow{numberName, number, Out} : PinRow{"Bool", Bool, Out},
          {integer ? "Bool Outputs FALSE if " : "Bool outputs FALSE if ", List, Param},
          {"Threshold (TH)", number, Param},
          {"Invert Bool Output", Bool, Param},
          {integer ? "Int Value if Bool = FALSE" : "Float Value if Bool = FALSE", number, Param},
          {integer ? "Int Value if Bool = TRUE" : "Float Value if Bool = TRUE", number, Param}};
}

const std::vector<std::string> thresholdNewWrites = {
    "0=0", "1=0", "2=0", "3=0", "4=0", "5=0", "6=0", "7=10", passingModeChoicesWrite, comparisonChoicesWrite};

// One row per deliverable; the fields in the order of Deliverable, a side's three fields on one line.
// clang-format off
const std::vector<Deliverable>& deliverables() {
  static const std::vector<Deliverable> table = {
      {"zol_gt2gi", "ZOL GuiText2GuiInt", "ZOL GuiText To GuiInt - v1.1.0",
       {"Converts text to integers, and vice versa, dependant on choices made in the parameters.",
        textIntParagraph2, textIntParagraph3, lastParagraph},
       textIntPins(true),
       {"0=0", "1=\"0\"", "2=0", "3=0", "4=\"\"", passingModeChoicesWrite},
       {passingModeChoicesWrite},
       setText(1, " 0x1F"), "2=31", "1=\"31\"",
       setInt(2, -42), "1=\"-42\"", "2=-42",
       0, setText(1, "Seven"), {"2=0"}, setInt(3, 1), "2=7"},
      {"zol_gi2gt", "ZOL GuiInt2GuiText", "ZOL GuiInt To GuiText - v1.1.0",
       {"Converts integers to text, and vice versa, dependant on choices made in the parameters.",
        textIntParagraph2, textIntParagraph3, lastParagraph},
       textIntPins(false),
       {"0=0", "1=0", "2=\"0\"", "3=0", "4=\"\"", passingModeChoicesWrite},
       {passingModeChoicesWrite},
       setInt(1, -42), "2=\"-42\"", "1=-42",
       setText(2, " 0x1F"), "1=31", "2=\"31\"",
       1, setText(2, "Seven"), {"1=0"}, setInt(3, 1), "1=7"},
      {"zol_gb2gt", "ZOL GuiBool2GuiText", "ZOL GuiBool To GuiText - v1.1.0",
       {"Converts booleans to text, and vice versa, dependant on choices made in the parameters.",
        textBoolParagraph2, textBoolParagraph3, lastParagraph},
       textBoolPins(false),
       {"0=0", "1=0", "2=\"False\"", "3=\"False\"", "4=\"True\"", "5=0", "6=\"\"", passingModeChoicesWrite},
       {passingModeChoicesWrite},
       setInt(1, 1), "2=\"True\"", "1=1",
       // A true text that reads back as TRUE, so that re-sending the fed-back text gives the same writes.
       both(setText(4, "1"), setText(2, "2.5")), "1=1", "2=\"1\"",
       0, setInt(1, 1), {"2=\"True\""}, setText(4, "On"), "2=\"On\""},
      {"zol_gt2gb", "ZOL GuiText2GuiBool", "ZOL GuiText To GuiBool - v1.1.0",
       {"Converts text to booleans, and vice versa, dependant on choices made in the parameters.",
        textBoolParagraph2, textBoolParagraph3, lastParagraph},
       textBoolPins(true),
       {"0=0", "1=\"False\"", "2=0", "3=\"False\"", "4=\"True\"", "5=0", "6=\"\"", passingModeChoicesWrite},
       {passingModeChoicesWrite},
       both(setText(4, "1"), setText(1, "2.5")), "2=1", "1=\"1\"",
       setInt(2, 1), "1=\"True\"", "2=1",
       0, setText(1, "yes"), {"2=0"}, setInt(5, 1), "2=1"},
      {"zol_gt2gf", "ZOL GuiText2GuiFloat", "ZOL GuiText To GuiFloat - v1.1.0",
       {"Converts text to floats, and vice versa, dependant on choices made in the parameters.", lastParagraph},
       textFloatPins(true),
       {"0=0", "1=\"0.\"", "2=0", passingModeChoicesWrite},
       {passingModeChoicesWrite},
       setText(1, "2.50"), "2=2.5", "1=\"2.5\"",
       setFloat(2, 0.1f), "1=\"0.1000000015\"", "2=0.1",
       // No parameter besides "Passing Mode": switching it to "L->R" sends the text typed under "L<-R".
       1, setText(1, "2.50"), {}, setInt(0, 0), "2=2.5"},
      {"zol_gf2gt", "ZOL GuiFloat2GuiText", "ZOL GuiFloat To GuiText - v1.1.0",
       {"Converts floats to text, and vice versa, dependant on choices made in the parameters.", lastParagraph},
       textFloatPins(false),
       {"0=0", "1=0", "2=\"0.\"", passingModeChoicesWrite},
       {passingModeChoicesWrite},
       setFloat(1, 0.1f), "2=\"0.1000000015\"", "1=0.1",
       setText(2, "2.50"), "1=2.5", "2=\"2.5\"",
       0, setText(2, "2.50"), {}, setInt(0, 1), "1=2.5"},
      {"zol_gb2gi", "ZOL GuiBool2GuiInt", "ZOL GuiBool To GuiInt - v1.1.0",
       {"Converts booleans to integers, and vice versa, dependant on choices made in the parameters.",
        lastParagraph},
       thresholdPins(true, true), thresholdNewWrites, {passingModeChoicesWrite, comparisonChoicesWrite},
       setInt(1, 1), "2=10", "1=1",
       setInt(2, 3), "1=1", "2=10",
       0, setInt(1, 1), {"2=10"}, setInt(7, 99), "2=99"},
      {"zol_gi2gb", "ZOL GuiInt2GuiBool", "ZOL GuiInt To GuiBool - v1.1.0",
       {"Converts integers to booleans, and vice versa, dependant on choices made in the parameters.",
        lastParagraph},
       thresholdPins(true, false), thresholdNewWrites, {passingModeChoicesWrite, comparisonChoicesWrite},
       setInt(1, 3), "2=1", "1=10",
       setInt(2, 1), "1=10", "2=1",
       0, setInt(1, 5), {"2=1"}, setInt(4, 5), "2=0"},
      {"zol_gf2gb", "ZOL GuiFloat2GuiBool", "ZOL GuiFloat To GuiBool - v1.1.0",
       {"Converts float values to booleans, and vice versa, dependant on choices made in the parameters.",
        lastParagraph},
       thresholdPins(false, false), thresholdNewWrites, {passingModeChoicesWrite, comparisonChoicesWrite},
       setFloat(1, 0.5f), "2=1", "1=10",
       setInt(2, 1), "1=10", "2=1",
       0, setFloat(1, 0.5f), {"2=1"}, setFloat(4, 0.5f), "2=0"},
      {"zol_gb2gf", "ZOL GuiBool2GuiFloat", "ZOL GuiBool To GuiFloat - v1.1.0",
       {"Converts booleans to floats, and vice versa, dependant on choices made in the parameters.", lastParagraph},
       thresholdPins(false, true), thresholdNewWrites, {passingModeChoicesWrite, comparisonChoicesWrite},
       setInt(1, 1), "2=10", "1=1",
       setFloat(2, 0.5f), "1=1", "2=10",
       0, setInt(1, 1), {"2=10"}, setInt(5, 1), "2=0"},
  };
  return table;
}
// clang-format on

std::string deliverableName(const ::testing::TestParamInfo<Deliverable>& info) { return info.param.code; }

// ---- Module properties and about texts --------------------------------------------------------------

class EachDeliverable : public ::testing::TestWithParam<Deliverable> {
protected:
  const host::Library& library() const { return testing::library(GetParam().code); }
};

TEST_P(EachDeliverable, PropertiesNameTheModule) {
  const testing::ModuleAnswer properties = testing::moduleProperties(library());
  ASSERT_EQ(properties.result, 1);
  EXPECT_EQ(properties.name, GetParam().name);
  EXPECT_EQ(properties.id, GetParam().name);
  EXPECT_EQ(properties.fields.sdkVersion, 2230);
}

TEST_P(EachDeliverable, AboutTextHasTitleCreditLinesAndParagraphs) {
  const std::string about = library().aboutText();
  const std::string head = std::string(GetParam().title) + "\nBy ";
  ASSERT_EQ(about.substr(0, head.size()), head);
  const size_t credit = about.find('\n', head.size());
  ASSERT_NE(credit, std::string::npos);
  // The credit line ends with the release date; then the web and e-mail lines, each after an empty line.
  EXPECT_EQ(about.substr(credit - 11, 11), ", 15-Dec-05");
  EXPECT_EQ(about.substr(credit, 11), "\n\nWebsite: ");
  const size_t email = about.find("\n\nEmail: ", credit);
  ASSERT_NE(email, std::string::npos);
  const size_t paragraphsStart = about.find("\n\n", email + 2);
  ASSERT_NE(paragraphsStart, std::string::npos);
  std::string paragraphs;
  for (const std::string& paragraph : GetParam().paragraphs) {
    if (!paragraphs.empty()) paragraphs += "\n\n";
    paragraphs += paragraph;
  }
  EXPECT_EQ(about.substr(paragraphsStart + 2), paragraphs);
}

TEST_P(EachDeliverable, NewModuleDeclaresItsPinsAndWritesTheirDefaults) {
  host::Host host;
  host::GuiModule& module = host.create(library());
  module.open(false);
  const std::vector<PinRow>& pins = GetParam().pins;
  ASSERT_EQ(module.pinCount(), static_cast<int32_t>(pins.size()));
  for (size_t index = 0; index < pins.size(); ++index) {
    const host::Pin& pin = module.pin(static_cast<int32_t>(index));
    EXPECT_EQ(pin.name, pins[index].name) << "pin " << index;
    EXPECT_EQ(pin.dataType, static_cast<int32_t>(pins[index].type)) << "pin " << index;
    EXPECT_EQ(pin.direction, static_cast<int32_t>(pins[index].direction)) << "pin " << index;
  }
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(GetParam().newModuleWrites));
  EXPECT_THAT(host.faults(), IsEmpty());
}

TEST_P(EachDeliverable, NothingIsWrittenRightAfterOpen) {
  host::Host host;
  host::GuiModule& added = host.add(library());
  host::GuiModule* module = &added;
  for (const bool restored : {false, true}) {
    if (restored) {
      const auto saved = added.savePins();
      added.close();
      module = &host.restore(library(), saved);
    }
    module->takeWrites();
    // Every parameter set to its own value again, and every passing mode chosen in turn.
    for (int32_t pin = 3; pin < module->pinCount(); ++pin) {
      switch (static_cast<PinDataType>(module->pin(pin).dataType)) {
        case PinDataType::Text: module->setText(pin, module->text(pin)); break;
        case PinDataType::Float: module->setFloat(pin, module->floatValue(pin)); break;
        default: module->setInt(pin, module->intValue(pin)); break;
      }
    }
    for (int32_t mode = 0; mode <= 6; ++mode) module->setInt(0, mode);
    EXPECT_THAT(takeWriteTexts(*module), IsEmpty()) << (restored ? "restored" : "new");
  }
}

TEST_P(EachDeliverable, ParameterChangeResendsTheLastConversion) {
  host::Host host;
  host::GuiModule& module = host.add(library());
  module.setInt(0, GetParam().parameterMode);
  module.takeWrites();
  GetParam().changeSource(module);
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(GetParam().beforeParameter));
  GetParam().changeParameter(module);
  EXPECT_THAT(takeWriteTexts(module), ElementsAre(GetParam().afterParameter));
}

TEST_P(EachDeliverable, RestoredOpenWritesNoDefaultsAndReadsItsParameters) {
  host::Host host;
  host::GuiModule& first = host.add(library());
  first.setInt(0, GetParam().parameterMode);
  GetParam().changeParameter(first);
  const auto saved = first.savePins();
  first.close();
  host::GuiModule& restored = host.restore(library(), saved);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAreArray(GetParam().choicesWrites));
  for (int32_t pin = 0; pin < restored.pinCount(); ++pin) {
    EXPECT_EQ(restored.pin(pin).storage->bits, saved[static_cast<size_t>(pin)].bits) << pin;
    EXPECT_EQ(restored.text(pin), saved[static_cast<size_t>(pin)].text) << pin;
  }
  GetParam().changeSource(restored);
  EXPECT_THAT(takeWriteTexts(restored), ElementsAre(GetParam().afterParameter));
}

TEST_P(EachDeliverable, ClosingAndReopeningLeavesNoFault) {
  host::Host host;
  for (int round = 0; round < 3; ++round) {
    host::GuiModule& module = host.add(library());
    GetParam().changeLeft(module);
    module.close();
  }
  EXPECT_THAT(host.faults(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ten, EachDeliverable, ::testing::ValuesIn(deliverables()), deliverableName);

// ---- Passing modes under every report mode ----------------------------------------------------------

// The passing modes' table of writes: "F" the feedback value to the pin that changed, "P" the pass
// value to the other pin, in this order; mode 6 stands for every value outside 0 to 5.
constexpr const char* writeTable[7][2] = {
    {"P", ""}, {"", "P"}, {"P", "P"}, {"FP", "F"}, {"F", "FP"}, {"FP", "FP"}, {"", ""},
};

enum class Changed { Left, Right };

using ModeCase = std::tuple<Deliverable, host::ReportMode, int32_t, Changed>;

std::string modeCaseName(const ::testing::TestParamInfo<ModeCase>& info) {
  const auto& [deliverable, reportMode, mode, changed] = info.param;
  const char* report = reportMode == host::ReportMode::Always     ? "Always"
                       : reportMode == host::ReportMode::OnChange ? "OnChange"
                                                                  : "Never";
  return std::string(deliverable.code) + "_" + report + "_mode" + std::to_string(mode) +
         (changed == Changed::Left ? "_left" : "_right");
}

class PassingModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PassingModes, WritesFeedbackFirstThenPassAndResendsOnParameterChange) {
  const auto& [deliverable, reportMode, mode, changed] = GetParam();
  host::Host host(reportMode);
  host::GuiModule& module = host.add(testing::library(deliverable.code));
  module.takeWrites();
  module.setInt(0, mode);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());

  const bool left = changed == Changed::Left;
  std::vector<std::string> expected;
  for (const char* step = writeTable[mode][left ? 0 : 1]; *step != '\0'; ++step) {
    if (*step == 'F') expected.push_back(left ? deliverable.leftFeedback : deliverable.rightFeedback);
    if (*step == 'P') expected.push_back(left ? deliverable.leftPass : deliverable.rightPass);
  }

  const size_t start = host.transcript().size();
  (left ? deliverable.changeLeft : deliverable.changeRight)(module);
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(expected));

  // The host's reports of the module's own writes arrive inside the writes and are dropped there.
  size_t reports = 0;
  for (size_t index = start; index < host.transcript().size(); ++index) {
    const host::TranscriptEntry& entry = host.transcript()[index];
    if (entry.kind == host::TranscriptEntry::Kind::Dispatch && entry.opcode == 7 && entry.depth > 0) ++reports;
  }
  switch (reportMode) {
    case host::ReportMode::Always: EXPECT_EQ(reports, expected.size()); break;
    case host::ReportMode::OnChange: EXPECT_LE(reports, expected.size()); break;
    case host::ReportMode::Never: EXPECT_EQ(reports, 0u); break;
  }

  // "Passing Mode" set again converts the side that changed last again: the reports did not change
  // it. The samples are chosen so that the fed-back value converts to the same writes.
  module.setInt(0, mode);
  EXPECT_THAT(takeWriteTexts(module), ElementsAreArray(expected));
  EXPECT_THAT(host.faults(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ten, PassingModes,
                         ::testing::Combine(::testing::ValuesIn(deliverables()),
                                            ::testing::Values(host::ReportMode::Always, host::ReportMode::OnChange,
                                                              host::ReportMode::Never),
                                            ::testing::Range(0, 7), ::testing::Values(Changed::Left, Changed::Right)),
                         modeCaseName);

// Values outside 0 to 5 other than 6 write nothing either, but the change of side is still recorded.
// (PassingModesSwitch below shows the same for a change in a direction that the mode does not pass.)
TEST(PassingModesOutOfRange, WriteNothingButRecordTheSide) {
  for (const Deliverable& deliverable : deliverables()) {
    host::Host host;
    host::GuiModule& module = host.add(testing::library(deliverable.code));
    module.takeWrites();
    for (const int32_t mode : {-1, 6, 100, INT32_MIN}) {
      module.setInt(0, mode);
      deliverable.changeLeft(module);
      EXPECT_THAT(takeWriteTexts(module), IsEmpty()) << deliverable.code << " mode " << mode;
    }
    module.setInt(0, 0);  // the left side changed last
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(deliverable.leftPass)) << deliverable.code;
  }
}

// A right change in a mode that passes only from the left is recorded too: switching to "L<-R" then
// sends it.
TEST(PassingModesSwitch, ChangeInTheBlockedDirectionIsSentWhenTheModeOpensIt) {
  for (const Deliverable& deliverable : deliverables()) {
    host::Host host;
    host::GuiModule& module = host.add(testing::library(deliverable.code));
    module.takeWrites();
    deliverable.changeRight(module);
    EXPECT_THAT(takeWriteTexts(module), IsEmpty()) << deliverable.code;
    module.setInt(0, 1);
    EXPECT_THAT(takeWriteTexts(module), ElementsAre(deliverable.rightPass)) << deliverable.code;
  }
}

}  // namespace
}  // namespace zol
