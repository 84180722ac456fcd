// semval's own rules, and semval run as the program it is on a module that breaks the rules on purpose
// and on a well-behaved deliverable.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

#include "checks.h"
#include "identity_rules.h"
#include "module_profile.h"
#include "protocol.h"
#include "scenario.h"
#include "scenario_description.h"
#include "scenario_serialization.h"
#include "shrink.h"
#include "test_support.h"

namespace zol::semval {
namespace {

const std::string wellFormedAbout =
    "ZOL GuiFloat To GuiInt - v1.1.0\nBy Someone, 15-Dec-05\n\nWebsite: https://example.org\n\n"
    "Email: someone@example.org\n\nConverts floats to integers.\n\nThe rounding is accurate.\n\n"
    "Parameter changes reflect in the output immediately.";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(AboutText, WellFormedTextHasNoProblems) {
  EXPECT_TRUE(aboutTextProblems(wellFormedAbout, "ZOL GuiFloat2GuiInt").empty());
}

TEST(AboutText, EachBrokenRuleIsNamed) {
  struct Case {
    const char* broken;
    std::string about;
    const char* expectedWords;
  };
  const std::vector<Case> cases = {
      {"trailing line break", wellFormedAbout + "\n", "ends with a line break"},
      {"windows line ends", replaced(wellFormedAbout, "\n\nWebsite", "\r\n\r\nWebsite"), "\\r\\n"},
      {"title of another module", replaced(wellFormedAbout, "GuiFloat To", "GuiText To"), "instead of \"ZOL GuiFloat"},
      {"title without version", replaced(wellFormedAbout, " - v1.1.0", ""), "line 1 (title)"},
      {"date in another form", replaced(wellFormedAbout, "15-Dec-05", "2005-12-15"), "line 2"},
      {"month that does not exist", replaced(wellFormedAbout, "Dec", "Dez"), "line 2"},
      {"credit without author", replaced(wellFormedAbout, "By Someone, ", "By , "), "line 2"},
      {"website label missing", replaced(wellFormedAbout, "Website: ", "Web: "), "line 4"},
      {"e-mail without address", replaced(wellFormedAbout, "someone@example.org", "nobody"), "no e-mail address"},
      {"no empty line after the credit", replaced(wellFormedAbout, "05\n\n", "05\n"), "line"},
      {"two empty lines between paragraphs", replaced(wellFormedAbout, "integers.\n\n", "integers.\n\n\n"),
       "both empty"},
      {"last paragraph changed", replaced(wellFormedAbout, "immediately.", "at once."), "last paragraph"},
      {"last paragraph run on", replaced(wellFormedAbout, "accurate.\n\n", "accurate.\n"), "not separated"},
      {"no description", "ZOL GuiFloat To GuiInt - v1.1.0\nBy Someone, 15-Dec-05\n\nWebsite: w\n\nEmail: a@b",
       "no description"},
  };
  for (const Case& test : cases) {
    const auto problems = aboutTextProblems(test.about, "ZOL GuiFloat2GuiInt");
    std::string all;
    for (const auto& problem : problems) all += problem + " | ";
    EXPECT_NE(all.find(test.expectedWords), std::string::npos) << test.broken << ": " << all;
  }
}

TEST(ModuleNames, FileNamesPromiseTheirModule) {
  const std::map<std::string, std::string> cases = {{"bin/zol_gl2gt.sem", "ZOL GuiList2GuiText"},
                                                    {"C:\\x\\zol_gb2gf.sem", "ZOL GuiBool2GuiFloat"},
                                                    {"zol_gi2gi.sem", "ZOL GuiInt2GuiInt"},
                                                    {"zol_gx2gt.sem", ""},
                                                    {"zol_misbehaving.sem", ""},
                                                    {"zol_gl2gt.dll", ""}};
  for (const auto& [path, name] : cases) EXPECT_EQ(expectedModuleName(path), name) << path;
  EXPECT_TRUE(isConverterName("ZOL GuiList2GuiText"));
  EXPECT_FALSE(isConverterName("ZOL GuiList2GuiString"));
  EXPECT_FALSE(isConverterName("ZOL List2Text"));
}

TEST(ChoiceNumbers, WrittenValuesRestartTheCount) {
  EXPECT_EQ(choiceNumbers("Truncate=0,Round Off,Round Up"), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(choiceNumbers("Eq to TH=0,TH or Less"), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(choiceNumbers("a=5,b,c=-2,d"), (std::vector<int32_t>{5, 6, -2, -1}));
  EXPECT_EQ(choiceNumbers("x=abc,y"), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(choiceNumbers("").empty());
}

// ---- What kind of module semval takes a module for ----------------------------------------------

const std::string sixModes = "L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB";

std::vector<PinProfile> converterPins() {
  return {{code(PinDataType::List), code(PinDirection::Parameter), "Passing Mode"},
          {code(PinDataType::Text), code(PinDirection::Input), "Text"},
          {code(PinDataType::Int), code(PinDirection::Output), "Int"},
          {code(PinDataType::Bool), code(PinDirection::Parameter), "Invert"}};
}

TEST(ConverterKind, OnlyTheConvertersLayoutAndNameTogetherMakeAConverter) {
  struct Case {
    const char* what;
    std::string name;
    std::vector<PinProfile> pins;
    std::string choices;
    bool converter;
    const char* reasonWords;
  };
  const auto changed = [](size_t pin, auto change) {
    std::vector<PinProfile> pins = converterPins();
    change(pins[pin]);
    return pins;
  };
  const std::vector<Case> cases = {
      {"a converter", "ZOL GuiText2GuiInt", converterPins(), sixModes, true, "from Text to Int"},
      {"a name of its own", "Int Gain", converterPins(), sixModes, false, "does not read"},
      {"a type word the host lacks", "ZOL GuiText2GuiString", converterPins(), sixModes, false, "does not read"},
      {"the name's types swapped", "ZOL GuiInt2GuiText", converterPins(), sixModes, false, "Int input"},
      {"pin 0 an input", "ZOL GuiText2GuiInt",
       changed(0, [](PinProfile& pin) { pin.direction = code(PinDirection::Input); }), sixModes, false,
       "\"Passing Mode\""},
      {"pin 0 named otherwise", "ZOL GuiText2GuiInt", changed(0, [](PinProfile& pin) { pin.name = "Mode"; }), sixModes,
       false, "\"Passing Mode\""},
      {"five passing modes", "ZOL GuiText2GuiInt", converterPins(), "L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB", false,
       "six passing modes"},
      {"pin 1 of another type", "ZOL GuiText2GuiInt",
       changed(1, [](PinProfile& pin) { pin.dataType = code(PinDataType::Float); }), sixModes, false, "Text input"},
      {"pin 2 a parameter", "ZOL GuiText2GuiInt",
       changed(2, [](PinProfile& pin) { pin.direction = code(PinDirection::Parameter); }), sixModes, false,
       "Int output"},
      {"fewer than three pins",
       "ZOL GuiText2GuiInt",
       {converterPins()[0], converterPins()[1]},
       sixModes,
       false,
       "fewer than 3"},
  };
  for (const Case& test : cases) {
    const ConverterVerdict verdict = judgeConverter(test.name, test.pins, test.choices);
    EXPECT_EQ(verdict.converter, test.converter) << test.what << ": " << verdict.reason;
    EXPECT_NE(verdict.reason.find(test.reasonWords), std::string::npos) << test.what << ": " << verdict.reason;
  }
}

TEST(ConverterKind, EachKindIsDrivenThroughItsOwnPins) {
  // A converter: its two sides are what it acts on, the passing mode and parameters are set first.
  ModuleProfile converter;
  converter.name = "ZOL GuiText2GuiInt";
  converter.pins = converterPins();
  completeProfile(converter, sixModes);
  ASSERT_TRUE(converter.converter());
  EXPECT_EQ(converter.drivenPins, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(converter.settingPins, (std::vector<int32_t>{3}));
  EXPECT_EQ(converter.touchOrder(), (std::vector<int32_t>{0, 3, 1, 2}));
  EXPECT_TRUE(converter.isPassingMode(0));

  // Any other module: its inputs, whatever their index; its parameters are its settings.
  ModuleProfile gain;
  gain.name = "Int Gain";
  gain.pins = {{code(PinDataType::Int), code(PinDirection::Output), "Output"},
               {code(PinDataType::Float), code(PinDirection::Parameter), "Gain"},
               {code(PinDataType::Int), code(PinDirection::Input), "Input"},
               {code(PinDataType::Text), code(PinDirection::Input), "Label"}};
  completeProfile(gain, "");
  ASSERT_FALSE(gain.converter());
  EXPECT_EQ(gain.drivenPins, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(gain.settingPins, (std::vector<int32_t>{1}));
  EXPECT_EQ(gain.touchOrder(), (std::vector<int32_t>{1, 2, 3, 0}));
  EXPECT_FALSE(gain.isPassingMode(0));

  // Without inputs, what the author sets is what the module acts on.
  ModuleProfile source;
  source.name = "Constant";
  source.pins = {{code(PinDataType::Int), code(PinDirection::Parameter), "Value"},
                 {code(PinDataType::Int), code(PinDirection::Output), "Output"}};
  completeProfile(source, "");
  EXPECT_EQ(source.drivenPins, (std::vector<int32_t>{0}));
}

TEST(Shrinking, KeepsOnlyTheEventsThatCauseTheFailure) {
  // The failure needs pin 4 set to 7 and, later, a reopen; everything else is noise.
  std::vector<Event> events;
  for (int32_t i = 0; i < 40; ++i) events.push_back(Event{EventKind::SetInt, i % 5, i, 0, {}});
  events.insert(events.begin() + 9, Event{EventKind::SetInt, 4, 7, 0, {}});
  events.push_back(Event{EventKind::Reopen, 0, 0, 0, {}});
  const auto fails = [](const std::vector<Event>& candidate) {
    bool set = false;
    for (const Event& event : candidate) {
      if (event.kind == EventKind::SetInt && event.pin == 4 && event.number == 7) set = true;
      if (event.kind == EventKind::Reopen && set) return true;
    }
    return false;
  };
  const auto shortest = shrinkEvents(events, fails);
  ASSERT_EQ(shortest.size(), 2u);
  EXPECT_EQ(shortest[0].number, 7);
  EXPECT_EQ(shortest[1].kind, EventKind::Reopen);
}

TEST(Scenarios, SurviveTheTripThroughACrashRecord) {
  Scenario scenario;
  scenario.reportMode = host::ReportMode::Never;
  scenario.start = Start{Start::Kind::Restored, 4};
  scenario.fault = Fault{Fault::Kind::Request, 0, 17, 3, FailedAnswer::Unterminated, -1, true};
  scenario.events = {Event{EventKind::SetText, 2, 0, 0, TextSpec{TextPattern::Repeat, 0xFF, 100000, 3}},
                     Event{EventKind::SetFloat, 1, 0, 0x7FC00000u, {}},
                     Event{EventKind::ConnectList, 0, -5, 0, TextSpec{TextPattern::WideMixed, 0, 40, 99}}};
  const auto back = deserializeScenario(serializeScenario(scenario, 3));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->reportMode, host::ReportMode::Never);
  // How it starts and what fails travel with it, so that a crash repeats as it ran.
  EXPECT_EQ(back->start.kind, Start::Kind::Restored);
  EXPECT_EQ(back->start.pinCount, 4);
  EXPECT_EQ(back->fault.kind, Fault::Kind::Request);
  EXPECT_EQ(back->fault.request, 17);
  EXPECT_EQ(back->fault.occurrence, 3u);
  EXPECT_EQ(back->fault.answer, FailedAnswer::Unterminated);
  EXPECT_TRUE(back->fault.repeat);
  EXPECT_EQ(describeScenario(*back)[0], describeScenario(scenario)[0]);
  ASSERT_EQ(back->events.size(), 3u);
  EXPECT_EQ(makeText(back->events[0].text), std::string(100000, '\xFF'));
  EXPECT_EQ(back->events[1].bits, 0x7FC00000u);
  EXPECT_EQ(back->events[2].number, -5);
  EXPECT_EQ(makeWideText(back->events[2].text), makeWideText(scenario.events[2].text));
  EXPECT_FALSE(deserializeScenario("SV1\x01garbage").has_value());
}

// ---- semval as a program --------------------------------------------------------------------------

int runProgram(const std::vector<std::string>& arguments) {
#if defined(_WIN32)
  std::string line;
  for (const auto& argument : arguments) line += "\"" + argument + "\" ";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // Wine, busy with other tests' processes, now and then fails to start one; the program never ran,
  // so trying again tests the same. Said on the output so that a run shows it happened.
  int attempt = 0;
  while (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("could not start %s (error %lu), attempt %d\n", arguments.front().c_str(), GetLastError(), ++attempt);
    if (attempt == 3) return -1;
    Sleep(1000);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
#else
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

struct Verdict {
  std::string result;
  std::string details;
  size_t sequenceLength = 0;
  std::string sequence;  // the lines as they stand in the file
};

// The checks of one module in semval's JSON file, by name.
std::map<std::string, Verdict> readVerdicts(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  const std::string json = content.str();
  std::map<std::string, Verdict> verdicts;
  const std::regex check(
      R"re(\{"name": "([a-z-]+)", "result": "([a-z]+)", "seconds": [0-9.]+,\s*"details": "((?:[^"\\]|\\.)*)",\s*"sequence": (\[\]|\[[^\]]*\]))re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), check); it != std::sregex_iterator(); ++it) {
    Verdict verdict{(*it)[2], (*it)[3], 0, (*it)[4]};
    const std::string sequence = (*it)[4];
    for (size_t at = sequence.find("\n"); at != std::string::npos; at = sequence.find("\n", at + 1)) {
      ++verdict.sequenceLength;
    }
    if (verdict.sequenceLength > 0) --verdict.sequenceLength;  // the line that closes the list
    verdicts[(*it)[1]] = verdict;
  }
  return verdicts;
}

std::string semvalProgram() {
#if defined(_WIN32)
  return zol::testing::programDirectory() + "semval.exe";
#else
  return zol::testing::programDirectory() + "semval";
#endif
}

// Emulated Windows builds run slowly: there the quickest strictness says enough, and a check needs
// longer before it counts as hung.
#if defined(_WIN32)
const char* const strictness = "1";
const char* const hangTimeout = "30";
#else
const char* const strictness = "2";
const char* const hangTimeout = "8";
#endif

TEST(SemvalProgram, FindsEveryFaultOfTheMisbehavingModule) {
  const std::string json = zol::testing::programDirectory() + "semval_misbehaving.json";
  const int exitCode = runProgram({semvalProgram(), zol::testing::modulePath("zol_misbehaving"), "--seed", "7",
                                   "--strictness", strictness, "--timeout", hangTimeout, "--json", json});
  EXPECT_EQ(exitCode, 1);
  const auto verdicts = readVerdicts(json);
  ASSERT_EQ(verdicts.size(), checkCatalogue().size());

  struct Expected {
    const char* check;
    const char* result;
    const char* detailWords;  // empty: any
  };
  const std::vector<Expected> expected = {
      {"exports", "passed", ""},
      {"properties", "passed", ""},
      {"about-text", "failed", "ends with a line break"},
      {"make-module", "passed", ""},
      {"audio-object", "passed", ""},
      {"load-unload", "passed", ""},
      {"object-lifecycle", "failed", ""},
      {"open-writes", "failed", "restored open writes"},
      {"report-modes", "failed", ""},
      {"hostile-texts", "crashed", ""},
      {"hostile-numbers", "failed", ""},
      {"hostile-lists", "hung", ""},
      {"random-events", "failed", ""},
  };
  for (const Expected& check : expected) {
    ASSERT_TRUE(verdicts.count(check.check)) << check.check;
    const Verdict& verdict = verdicts.at(check.check);
    EXPECT_EQ(verdict.result, check.result) << check.check << ": " << verdict.details;
    EXPECT_NE(verdict.details.find(check.detailWords), std::string::npos) << check.check << ": " << verdict.details;
  }
  // A fault of conduct shows with its seed and as few events as cause it: a Factor change, and for
  // the loop a write to the Int pin as well. Random sequences run to dozens of events before shrinking.
  for (const char* check : {"report-modes", "random-events", "hostile-numbers"}) {
    const Verdict& verdict = verdicts.at(check);
    EXPECT_NE(verdict.details.find("seed 7"), std::string::npos) << check << ": " << verdict.details;
    EXPECT_GE(verdict.sequenceLength, 2u) << check;  // the open and at least one event
    EXPECT_LE(verdict.sequenceLength, 4u) << check << ": " << verdict.details;
  }
  // The crash is shown with the shortest sequence that still crashes: the huge text alone, after the
  // passing mode and side the rotation sets before it. Shrinking a crash needs a fork per attempt, so
  // on Windows the sequence is shown as it ran, up to the crashing event.
  EXPECT_GE(verdicts.at("hostile-texts").sequenceLength, 2u);
#if !defined(_WIN32)
  EXPECT_LE(verdicts.at("hostile-texts").sequenceLength, 4u);
#endif
  const std::string conduct = verdicts.at("random-events").details + verdicts.at("hostile-numbers").details;
  EXPECT_TRUE(conduct.find("undeclared pin") != std::string::npos || conduct.find("null text") != std::string::npos ||
              conduct.find("report loop") != std::string::npos)
      << conduct;
}

TEST(SemvalProgram, PassesAWellBehavedDeliverable) {
  const std::string json = zol::testing::programDirectory() + "semval_gf2gi.json";
  const int exitCode = runProgram({semvalProgram(), zol::testing::modulePath("zol_gf2gi"), "--seed", "7",
                                   "--strictness", strictness, "--json", json});
  const auto verdicts = readVerdicts(json);
  EXPECT_EQ(verdicts.size(), checkCatalogue().size());
  for (const auto& [check, verdict] : verdicts) {
#if defined(_WIN32)
    // No watch reaches Windows modules, which carry their own C runtime.
    if (check == "allocation-failure") {
      EXPECT_EQ(verdict.result, "skipped") << verdict.details;
      continue;
    }
#endif
    // The module has no text pin: the check of hostile texts has nothing to test, and says so.
    if (check == "hostile-texts") {
      EXPECT_EQ(verdict.result, "skipped") << verdict.details;
      EXPECT_NE(verdict.details.find("no pin"), std::string::npos) << verdict.details;
      continue;
    }
    EXPECT_EQ(verdict.result, "passed") << check << ": " << verdict.details;
  }
  EXPECT_EQ(exitCode, 0);
}

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// The point a failure report gives to repeat it: the argument after "--point ".
std::string pointIn(const std::string& details) {
  const size_t at = details.find("--point ");
  if (at == std::string::npos) return std::string();
  const size_t start = at + 8;
  return details.substr(start, details.find(')', start) - start);
}

// Windows modules carry their own C runtime, which no replacement of operator new in semval reaches.
#if defined(_WIN32)
const char* const withAllocationWatch = "skipped";
#else
const char* const withAllocationWatch = "failed";
#endif

// How reading through a null address ends: natively with the signal (on Windows the exception),
// under the sanitizers with their report, and for a module the host runs in its emulator with the
// emulator's report.
#if defined(_WIN32)
const char* const nativeNullTextCrash = "access violation";
#elif defined(__SANITIZE_ADDRESS__)
const char* const nativeNullTextCrash = "null pointer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const char* const nativeNullTextCrash = "null pointer";
#else
const char* const nativeNullTextCrash = "SIGSEGV";
#endif
#else
const char* const nativeNullTextCrash = "SIGSEGV";
#endif

// Whether the modules under test run in the host's emulator, which sees their own heap.
bool modulesEmulated() { return zol::testing::library("zol_gf2gi").heap() != nullptr; }

const char* nullTextCrash() { return modulesEmulated() ? "null pointer" : nativeNullTextCrash; }

TEST(SemvalProgram, FaultChecksCatchTheModuleThatBreaksTheirRule) {
  struct Case {
    const char* module;
    const char* check;
    const char* result;
    std::vector<const char*> detailWords;  // what a failure names besides module, seed and point
  };
  const std::vector<Case> cases = {
      {"zol_half_built", "allocation-failure", withAllocationWatch, {"half-built state", "allocation "}},
      {"zol_half_built", "failing-host-requests", "passed", {}},
      {"zol_null_text", "failing-host-requests", "crashed", {"GetText #", "answered", nullTextCrash()}},
      {"zol_leaky", "allocation-failure", withAllocationWatch, {"left allocated", "allocation "}},
      {"zol_leaky", "failing-host-requests", "passed", {}},
  };
  for (const Case& test : cases) {
    const std::string module = zol::testing::modulePath(test.module);
    const std::string json = zol::testing::programDirectory() + "semval_" + test.module + "_" + test.check + ".json";
    runProgram({semvalProgram(), module, "--seed", "7", "--strictness", strictness, "--timeout", hangTimeout, "--check",
                test.check, "--json", json});
    const auto verdicts = readVerdicts(json);
    ASSERT_EQ(verdicts.count(test.check), 1u) << test.module << " " << test.check;
    const Verdict& verdict = verdicts.at(test.check);
    EXPECT_EQ(verdict.result, test.result) << test.module << " " << test.check << ": " << verdict.details;
    if (verdict.result != "failed" && verdict.result != "crashed") continue;
    // Module, scenario, injection point and seed, and the one command that repeats it.
    for (const char* words : test.detailWords) {
      EXPECT_NE(verdict.details.find(words), std::string::npos) << test.module << ": " << verdict.details;
    }
    // The module by its file name: the path is written as the platform writes it.
    const std::string moduleFile = std::string(test.module) + ".sem";
    for (const std::string& words : {moduleFile, std::string("scenario "), std::string("seed 7")}) {
      EXPECT_NE(verdict.details.find(words), std::string::npos) << test.module << ": " << verdict.details;
    }
    const std::string point = pointIn(verdict.details);
    ASSERT_FALSE(point.empty()) << test.module << ": " << verdict.details;
    const std::string again = zol::testing::programDirectory() + "semval_" + test.module + "_point.json";
    runProgram({semvalProgram(), module, "--seed", "7", "--strictness", strictness, "--timeout", hangTimeout, "--check",
                test.check, "--point", point, "--json", again});
    const auto repeated = readVerdicts(again);
    ASSERT_EQ(repeated.count(test.check), 1u) << test.module << " " << point;
    EXPECT_EQ(repeated.at(test.check).result, verdict.result) << test.module << " " << point;
    EXPECT_EQ(pointIn(repeated.at(test.check).details), point) << repeated.at(test.check).details;
  }
}

// The points at which the fault families once found a deliverable at fault, each repeated alone.
TEST(SemvalProgram, DeliverablesPassThePointsThatShowedTheirFaults) {
  struct Case {
    const char* module;
    const char* check;
    const char* point;
    const char* fault;  // what the module did there
    const char* seed = "1";
  };
  const std::vector<Case> cases = {
      {"zol_gf2gi", "allocation-failure", "1:2", "mute after an allocation failed while it opened"},
      {"zol_gt2gl", "allocation-failure", "2:4", "crashed on a restored list left without entries"},
      {"zol_gf2gl", "allocation-failure", "2:5", "crashed on a restored list left without entries"},
      {"zol_gl2gt", "allocation-failure", "1:3", "left List Choices empty"},
      {"zol_gl2gi", "allocation-failure", "3:3", "left List Choices empty"},
      {"zol_gl2gi", "allocation-failure", "2:3", "went on with a list half built at open"},
      {"zol_gl2gl", "allocation-failure", "5:58", "kept what a failed rebuild of a long list left"},
      {"zol_gl2gt", "failing-host-requests", "2:GetText#10=null", "overwrote List Choices with its default"},
      {"zol_gl2gi", "failing-host-requests", "1:GetText#3=null", "overwrote List Choices with its default"},
      {"zol_gl2gb", "failing-host-requests", "3:GetText#2=null", "overwrote Value if TRUE"},
      {"zol_gt2gl", "failing-host-requests", "4:GetChoices#3=unterminated", "took an unterminated text for a list"},
      {"zol_gl2gl", "allocation-failure", "7:19", "passed on a value whose conversion had failed", "3"},
      {"zol_gf2gl", "allocation-failure", "7:11", "passed on a value whose conversion had failed", "250083521"},
      // Sound, but once misjudged half-built: the struck event's writes lost, its list read late.
      {"zol_gb2gl", "allocation-failure", "7:8", "converted the stale bool after a list read late", "18"},
      {"zol_gl2gi", "allocation-failure", "7:40", "converted the unchecked int after a list read late", "45"},
  };
  for (const Case& test : cases) {
#if defined(_WIN32)
    if (std::string(test.check) == "allocation-failure") continue;  // no watch reaches Windows modules
#endif
    const std::string json = zol::testing::programDirectory() + "semval_" + test.module + "_fixed.json";
    runProgram({semvalProgram(), zol::testing::modulePath(test.module), "--seed", test.seed, "--strictness", strictness,
                "--timeout", hangTimeout, "--check", test.check, "--point", test.point, "--json", json});
    const auto verdicts = readVerdicts(json);
    ASSERT_EQ(verdicts.count(test.check), 1u) << test.module << " " << test.point;
    EXPECT_EQ(verdicts.at(test.check).result, "passed")
        << test.module << " " << test.point << " (" << test.fault << "): " << verdicts.at(test.check).details;
  }
}

// ---- A module that is not ours ---------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizerOwnsMalloc = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitizerOwnsMalloc = true;
#else
constexpr bool sanitizerOwnsMalloc = false;
#endif
#else
constexpr bool sanitizerOwnsMalloc = false;
#endif

// Whether semval sees a module's allocations at all, and a C module's malloc in particular: natively
// its own replacement sees operator new, and malloc too unless a sanitizer owns malloc; for a module
// run under emulation the emulated heap sees everything. Windows modules carry their own C runtime.
#if defined(_WIN32)
bool allocationsSeen() { return false; }
bool cAllocationsSeen() { return false; }
#else
bool allocationsSeen() { return true; }
bool cAllocationsSeen() { return modulesEmulated() || !sanitizerOwnsMalloc; }
#endif

// The checks that drive a module's pins through scenarios, where a fault of its conduct shows.
std::set<std::string> scenarioChecks() {
  std::set<std::string> checks = {"open-writes",   "restore",       "missing-pins",
                                  "report-modes",  "hostile-texts", "hostile-numbers",
                                  "hostile-lists", "random-events", "failing-host-requests"};
  if (allocationsSeen()) checks.insert("allocation-failure");
  return checks;
}

TEST(SemvalProgram, JudgesAModuleOfAnotherMakerByWhatAnyModuleOwesTheHost) {
  struct Case {
    const char* module;
    std::set<std::string> caught;  // the checks that must not pass; every other general check passes
    const char* result;            // how they end
    const char* detailWords;       // what the first of them names
  };
  std::set<std::string> leakCatchers = {"object-lifecycle"};
  if (cAllocationsSeen()) leakCatchers.insert({"allocation-failure", "failing-host-requests"});
  std::set<std::string> crashing = scenarioChecks();
  crashing.insert("object-lifecycle");  // it writes the input of every module it keeps open
  const std::vector<Case> cases = {
      {"zol_int_gain", {}, "passed", ""},
      {"zol_int_gain_leak", leakCatchers, "failed", ""},
      {"zol_int_gain_kept_text", crashing, "crashed", ""},
      {"zol_int_gain_undeclared_pin", scenarioChecks(), "failed", "undeclared pin"},
  };
  for (const Case& test : cases) {
    const std::string json = zol::testing::programDirectory() + "semval_" + test.module + ".json";
    const int exitCode = runProgram({semvalProgram(), zol::testing::modulePath(test.module), "--seed", "7",
                                     "--strictness", strictness, "--timeout", hangTimeout, "--json", json});
    EXPECT_EQ(exitCode, test.caught.empty() ? 0 : 1) << test.module;
    const auto verdicts = readVerdicts(json);
    ASSERT_EQ(verdicts.size(), checkCatalogue().size()) << test.module;
    for (const CheckDefinition& check : checkCatalogue()) {
      const Verdict& verdict = verdicts.at(check.name);
      const std::string where = std::string(test.module) + " " + check.name + ": " + verdict.details;
      if (check.convertersOnly) {
        // No rule of the converters' own touches a module that is not one.
        EXPECT_EQ(verdict.result, "skipped") << where;
        EXPECT_NE(verdict.details.find("not a ZOL converter"), std::string::npos) << where;
      } else if (test.caught.count(check.name) != 0) {
        EXPECT_EQ(verdict.result, test.result) << where;
        EXPECT_NE(verdict.details.find(test.detailWords), std::string::npos) << where;
      } else if (check.name == std::string("allocation-failure") && !cAllocationsSeen()) {
        // Nothing this build sees of a C module's allocations is there to fail.
        EXPECT_EQ(verdict.result, "skipped") << where;
      } else {
        EXPECT_EQ(verdict.result, "passed") << where;
      }
    }
  }
}

TEST(SemvalProgram, RepeatsACrashAsItsScenarioStarted) {
  // The module crashes when its passing mode is reported after a restored open: the crash repeats
  // from a restored open, and the report says so.
  const std::string json = zol::testing::programDirectory() + "semval_restored_crash.json";
  runProgram({semvalProgram(), zol::testing::modulePath("zol_restored_crash"), "--seed", "7", "--strictness",
              strictness, "--timeout", hangTimeout, "--check", "open-writes", "--json", json});
  const auto verdicts = readVerdicts(json);
  ASSERT_EQ(verdicts.count("open-writes"), 1u);
  const Verdict& verdict = verdicts.at("open-writes");
  EXPECT_EQ(verdict.result, "crashed") << verdict.details;
  EXPECT_NE(verdict.sequence.find("0. a module is restored"), std::string::npos) << verdict.sequence;
  // Natively the crash takes its process down and is shown as it ran; under emulation the host
  // survives it and shortens the sequence, which may leave the host's own report of a value it set.
  const bool reportsPinZero = verdict.sequence.find("reports pin 0 changed") != std::string::npos ||
                              (modulesEmulated() && verdict.sequence.find("pin 0 <- ") != std::string::npos);
  EXPECT_TRUE(reportsPinZero) << verdict.sequence;
  EXPECT_EQ(fileText(json).find("did not crash again"), std::string::npos);
}

TEST(SemvalProgram, RefusesUsageErrors) {
  EXPECT_EQ(runProgram({semvalProgram()}), 2);
  EXPECT_EQ(runProgram({semvalProgram(), zol::testing::modulePath("zol_gf2gi"), "--strictness", "9"}), 2);
  EXPECT_EQ(runProgram({semvalProgram(), zol::testing::modulePath("zol_gf2gi"), "--check", "no-such-check"}), 2);
  // A point that no scenario has is a failure of the check, not a silent pass.
  const std::string json = zol::testing::programDirectory() + "semval_no_point.json";
  EXPECT_EQ(runProgram({semvalProgram(), zol::testing::modulePath("zol_gf2gi"), "--check", "failing-host-requests",
                        "--point", "99:GetText#1=null", "--json", json}),
            1);
  EXPECT_EQ(readVerdicts(json).at("failing-host-requests").result, "failed");
}

}  // namespace
}  // namespace zol::semval
