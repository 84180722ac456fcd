// semhost's patches: what a patch holds survives writing and reading to the byte and the bit, a file
// that a person wrote reads as meant, a damaged or hostile one is refused at its first bad line, and
// the host opens a patch as it opens a saved one: modules restored with their wires already in place.
// The host part runs natively and, on the 32-bit modules, under emulation.
#include "patch_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "protocol.h"
#include "test_support.h"

namespace zol {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

std::string shown(const host::SavedPin& pin) {
  return std::to_string(pin.dataType) + "/" + std::to_string(pin.direction) + " " + host::quoted(pin.name) + " bits " +
         std::to_string(pin.bits) + " text " + semhost::quoteHostText(pin.text) + " choices " +
         semhost::quoteChoices(pin.choices);
}

std::vector<std::string> shown(const std::vector<host::SavedPin>& pins) {
  std::vector<std::string> lines;
  for (const host::SavedPin& pin : pins) lines.push_back(shown(pin));
  return lines;
}

semhost::Patch onePinPatch(const host::SavedPin& pin) {
  semhost::Patch patch;
  patch.modules.push_back({"zol_any.sem", {pin}, 0});
  return patch;
}

TEST(PatchFile, EveryCharacterOfEveryTextSurvivesWritingAndReading) {
  // Every byte but NUL in a name and a text (code page 1252 bytes), every UTF-16 unit but NUL in a
  // choices text, lone surrogates included: the host holds them all.
  std::string bytes;
  for (int byte = 1; byte < 256; ++byte) bytes += static_cast<char>(byte);
  std::u16string units;
  for (char32_t unit = 1; unit < 0x10000; ++unit) units += static_cast<char16_t>(unit);
  host::SavedPin pin{code(PinDataType::Text), code(PinDirection::Input), bytes, 0, bytes + "\"\\", units};
  semhost::Patch patch = onePinPatch(pin);
  patch.modules[0].fileName = "Caf\xC3\xA9 \xF0\x9F\x8E\xB9.sem";  // UTF-8, one character beyond the first plane

  const std::string written = semhost::writePatch(patch);
  for (const char c : written) {
    ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << static_cast<int>(static_cast<unsigned char>(c));
  }
  const semhost::Patch read = semhost::readPatch(written);
  ASSERT_EQ(read.modules.size(), 1u);
  EXPECT_EQ(read.modules[0].fileName, patch.modules[0].fileName);
  ASSERT_EQ(read.modules[0].pins.size(), 1u);
  EXPECT_EQ(read.modules[0].pins[0].name, pin.name);
  EXPECT_EQ(read.modules[0].pins[0].text, pin.text);
  EXPECT_TRUE(read.modules[0].pins[0].choices == pin.choices);
}

TEST(PatchFile, PinValuesSurviveToTheBitAndReadAsPeopleWriteThem) {
  const auto bitsOf = [](float value) { return std::bit_cast<uint32_t>(value); };
  struct Case {
    int32_t dataType;
    uint32_t bits;
    const char* written;
  };
  const Case cases[] = {
      {code(PinDataType::Float), bitsOf(2.1f), "2.1"},
      {code(PinDataType::Float), bitsOf(-0.0f), "-0"},
      {code(PinDataType::Float), bitsOf(std::numeric_limits<float>::max()), "3.4028235e+38"},
      {code(PinDataType::Float), bitsOf(std::numeric_limits<float>::denorm_min()), "1e-45"},
      {code(PinDataType::Float), bitsOf(INFINITY), "inf"},
      {code(PinDataType::Float), bitsOf(-INFINITY), "-inf"},
      {code(PinDataType::Float), 0x7FC00000u, "nan"},
      {code(PinDataType::Float), 0xFFC00001u, "0xFFC00001"},  // a NaN of another sign and payload
      {code(PinDataType::Bool), 1, "true"},
      {code(PinDataType::Bool), 0, "false"},
      {code(PinDataType::Bool), 5, "5"},  // what a module may write to a bool pin
      {code(PinDataType::Int), 0x80000000u, "-2147483648"},
      {code(PinDataType::List), 0x7FFFFFFFu, "2147483647"},
      {77, 0xFFFFFFFFu, "-1"},  // a type of a module that is not ours
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.written);
    host::SavedPin pin{test.dataType, code(PinDirection::Parameter), "P", test.bits, "", u""};
    const std::string written = semhost::writePatch(onePinPatch(pin));
    EXPECT_THAT(written, HasSubstr(std::string(" value ") + test.written + "\n"));
    const semhost::Patch read = semhost::readPatch(written);
    EXPECT_EQ(read.modules.at(0).pins.at(0).bits, test.bits);
    EXPECT_EQ(read.modules.at(0).pins.at(0).dataType, test.dataType);
  }
}

TEST(PatchFile, ReadsAPatchAsAPersonWritesIt) {
  // A byte order mark, Windows line ends, comments, blank lines, indentation, characters typed as
  // they are, type and direction codes as numbers, fields in any order and left out.
  const std::string text =
      "\xEF\xBB\xBFsemhost-patch 1\r\n"
      "# two modules\r\n"
      "\r\n"
      "module 1 \"zol_gt2gl.sem\"\r\n"
      "\tpin 0 \"Caf\xC3\xA9\" list 3 choices \"a,\xE2\x82\xAC\" value 2\r\n"
      "    pin 1 \"T\" text input\r\n"
      "pin 2 \"F\" float output value 1e3 text \"x\\ty\\u00e9\"\r\n"
      "module 2 \"ZOL_GT2GI.SEM\"\r\n"
      "wire 1:0 2:0\r\n"
      "module 3 \"b.sem\"\r\n"
      "pin 0 \"Q\" 9 7\r\n";
  // "wire 1:0 2:0" names a pin of module 2, which has none: moved to a module that has one.
  const std::string fixed = std::string(text).replace(text.find("wire 1:0 2:0"), 12, "wire 1:0 3:0");
  const semhost::Patch patch = semhost::readPatch(fixed);
  ASSERT_EQ(patch.modules.size(), 3u);
  EXPECT_EQ(patch.modules[0].fileName, "zol_gt2gl.sem");
  EXPECT_EQ(patch.modules[0].line, 4);
  EXPECT_THAT(shown(patch.modules[0].pins),
              ElementsAre("0/3 \"Caf\xE9\" bits 2 text \"\" choices \"a,\\u20AC\"",  //
                          "1/0 \"T\" bits 0 text \"\" choices \"\"",
                          "6/1 \"F\" bits " + std::to_string(std::bit_cast<uint32_t>(1000.0f)) +
                              " text \"x\\ty\\u00E9\" choices \"\""));
  EXPECT_EQ(patch.modules[1].fileName, "ZOL_GT2GI.SEM");
  EXPECT_TRUE(patch.modules[1].pins.empty());
  EXPECT_THAT(shown(patch.modules[2].pins), ElementsAre("9/7 \"Q\" bits 0 text \"\" choices \"\""));
  ASSERT_EQ(patch.wires.size(), 1u);
  EXPECT_EQ(patch.wires[0].line, 9);
  EXPECT_EQ(patch.wires[0].module, 3u);
  EXPECT_THROW(semhost::readPatch(text), semhost::PatchError);
}

void expectRefusedAt(const std::string& text, int line, const char* told) {
  try {
    semhost::readPatch(text);
    ADD_FAILURE() << "read without complaint";
  } catch (const semhost::PatchError& error) {
    EXPECT_EQ(error.line(), line);
    EXPECT_THAT(error.message(), HasSubstr(told));
  }
}

TEST(PatchFile, ADamagedPatchIsRefusedAtItsFirstBadLine) {
  const std::string top = "semhost-patch 1\nmodule 1 \"a.sem\"\n";
  struct Case {
    std::string text;
    int line;
    const char* told;
  };
  const Case cases[] = {
      {"", 1, "the file is empty"},
      {"module 1 \"a.sem\"\n", 1, "not a semhost patch"},
      {"\x7F"
       "ELF\x02\x01\x01\n",
       1, "not a semhost patch"},
      {"semhost-patch 2\nmodule 1 \"a.sem\"\n", 1, "format version 2; this semhost reads version 1"},
      {"semhost-patch 1\n# nothing\n", 2, "holds no module"},
      {top + "pin 0 \"x\" int input value 1\nmodule 3 \"b.sem\"\n", 4, "this one must be module 2"},
      {"semhost-patch 1\npin 0 \"x\" int input\n", 2, "a pin before the first module"},
      {top + "pin 1 \"x\" int input\n", 3, "this one must be pin 0"},
      {top + "pin 0 \"x\" int input\npin 0 \"y\" int input\n", 4, "this one must be pin 1"},
      {top + "pin 0 \"x int input\n", 3, "without its closing quote"},
      {top + "pin 0 \"x\\q\" int input\n", 3, "unknown escape \"\\q\""},
      {top + "pin 0 \"x\\u12G4\" int input\n", 3, "four hexadecimal digits"},
      {top + "pin 0 \"x\\u2192\" int input\n", 3, "U+2192, which the host's code page 1252 lacks"},
      {top + "pin 0 \"x\\uD800\" int input\n", 3, "U+D800, which the host's code page 1252 lacks"},
      {top + "pin 0 \"x\\u0000\" int input\n", 3, "cannot hold the character U+0000"},
      {top + "pin 0 \"x\" list input choices \"a\\u0000b\"\n", 3, "cannot hold the character U+0000"},
      {top + "pin 0 \"Caf\xE9\" int input\n", 3, "byte 0xE9 in a text is no UTF-8 character"},
      {top + "pin 0 \"a\x01\" int input\n", 3, "control character U+0001"},
      {top + "pin 0 \"x\"int input\n", 3, "a blank must follow the closing quote"},
      {top + "pin 0 x int input\n", 3, "the pin's name must be in double quotes"},
      {top + "pin 0 \"x\" number input\n", 3, "\"number\" is no pin type"},
      {top + "pin 0 \"x\" int sideways\n", 3, "\"sideways\" is no pin direction"},
      {top + "pin 0 \"x\" int input value 2147483648\n", 3, "no whole value"},
      {top + "pin 0 \"x\" int input value 1.5\n", 3, "no whole value"},
      {top + "pin 0 \"x\" bool input value yes\n", 3, "no bool value"},
      {top + "pin 0 \"x\" float input value 1e39\n", 3, "no float value"},
      {top + "pin 0 \"x\" float input value 0x7FC0000\n", 3, "no float value"},
      {top + "pin 0 \"x\" float input value infinity\n", 3, "no float value"},
      {top + "pin 0 \"x\" int input value\n", 3, "the line ends where the value should come"},
      {top + "pin 0 \"x\" int input value 1 value 2\n", 3, "the pin's value is given twice"},
      {top + "pin 0 \"x\" int input colour 1\n", 3, "unknown pin field \"colour\""},
      {top + "pin 0 \"x\" text input text plain\n", 3, "the pin's text must be in double quotes"},
      {top + "plug 0\n", 3, "unknown line \"plug\""},
      {top + "\"module\" 2\n", 3, "a quoted text where module, pin or wire should come"},
      {top + "module 2 \"b.sem\" extra\n", 3, "a module line holds its number and its file name only"},
      {top + "pin 0 \"x\" int input\nwire 1:0\n", 4, "the line ends where the second pin should come"},
      {top + "pin 0 \"x\" int input\nwire 1:0 1:0\n", 4, "a pin wired to itself"},
      {top + "pin 0 \"x\" int input\nwire 1-0 1:1\n", 4, "\"1-0\" is no pin of a module"},
      {top + "pin 0 \"x\" int input\nwire 1:0 0:0\n", 4, "\"0\" is no module number"},
      // Wires are checked against the whole patch, at their own line.
      {top + "pin 0 \"x\" int input\nwire 1:0 2:0\nmodule 2 \"b.sem\"\n", 4, "module 2, which the patch gives 0 pins"},
      {top + "pin 0 \"x\" int input\nwire 1:0 3:0\n", 4, "a wire to module 3, but the patch holds 1 modules"},
      // A patch names module files alone, in the folder the user chose.
      {"semhost-patch 1\nmodule 1 \"../zol_gl2gt.sem\"\n", 2, "names a folder"},
      {"semhost-patch 1\nmodule 1 \"/usr/lib/x.sem\"\n", 2, "names a folder"},
      {"semhost-patch 1\nmodule 1 \"..\\\\x.sem\"\n", 2, "names a folder"},
      {"semhost-patch 1\nmodule 1 \"C:x.sem\"\n", 2, "names a drive"},
      {"semhost-patch 1\nmodule 1 \"libc.so.6\"\n", 2, "does not end in \".sem\""},
      {"semhost-patch 1\nmodule 1 \"\"\n", 2, "is empty"},
      {"semhost-patch 1\nmodule 1 \"nul.sem\"\n", 2, "the name of a Windows device"},
      {"semhost-patch 1\nmodule 1 \"COM3 .x.sem\"\n", 2, "the name of a Windows device"},
      {"semhost-patch 1\nmodule 1 \"a\\n.sem\"\n", 2, "holds a control character"},
      {"semhost-patch 1\nmodule 1 \"\\uD800.sem\"\n", 2, "half a character"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    expectRefusedAt(test.text, test.line, test.told);
  }
}

TEST(PatchFile, HoldsToItsLimits) {
  std::string modules = "semhost-patch 1\n";
  for (size_t number = 1; number <= semhost::PatchLimits::modules + 1; ++number) {
    modules += "module " + std::to_string(number) + " \"a.sem\"\n";
  }
  std::string pins = "semhost-patch 1\nmodule 1 \"a.sem\"\n";
  for (size_t number = 0; number <= semhost::PatchLimits::pinsPerModule; ++number) {
    pins += "pin " + std::to_string(number) + " \"p\" int input\n";
  }
  const struct {
    const std::string& text;
    int line;
    const char* told;
  } cases[] = {
      {modules, static_cast<int>(semhost::PatchLimits::modules) + 2, "more than 256 modules"},
      {pins, static_cast<int>(semhost::PatchLimits::pinsPerModule) + 3, "more than 4096 pins"},
  };
  for (const auto& test : cases) expectRefusedAt(test.text, test.line, test.told);
}

// ---- The host opening a patch ------------------------------------------------------------------------

// The two modules of a list defined by one and read by the other, wired, with accented texts.
struct WiredLists {
  host::Host host;
  host::GuiModule& definer = host.add(testing::library("zol_gl2gt"));
  host::GuiModule& reader = host.add(testing::library("zol_gt2gl"));

  WiredLists() {
    definer.setText(7,
                    "Caf\xE9=1,Cr\xE8me=2,\x8C"
                    "uf=3");
    host.wire(definer, 1, reader, 2);
    reader.setBool(4, true);
    reader.setText(1, "Cr\xE8me");
    host.takeWrites();
  }
};

std::vector<host::SavedModule> savedModules(const semhost::Patch& patch, const std::vector<const char*>& libraries) {
  std::vector<host::SavedModule> modules;
  for (size_t index = 0; index < patch.modules.size(); ++index) {
    modules.push_back({&testing::library(libraries.at(index)), patch.modules[index].pins});
  }
  return modules;
}

std::vector<host::SavedWire> savedWires(const semhost::Patch& patch) {
  std::vector<host::SavedWire> wires;
  for (const semhost::PatchWire& wire : patch.wires) {
    wires.push_back({wire.sourceModule - 1, wire.sourcePin, wire.module - 1, wire.pin});
  }
  return wires;
}

TEST(PatchHost, ASavedPatchOpensRestoredWithItsPinsAndItsWiresInPlace) {
  WiredLists session;
  const semhost::Patch patch = semhost::readPatch(semhost::writePatch(
      semhost::patchOf({&session.definer, &session.reader}, {"build/bin/zol_gl2gt.sem", "zol_gt2gl.sem"})));
  ASSERT_EQ(patch.modules.size(), 2u);
  EXPECT_EQ(patch.modules[0].fileName, "zol_gl2gt.sem");
  ASSERT_EQ(patch.wires.size(), 1u);
  EXPECT_EQ(patch.wires[0].sourceModule, 1u);
  EXPECT_EQ(patch.wires[0].sourcePin, 1);
  EXPECT_EQ(patch.wires[0].module, 2u);
  EXPECT_EQ(patch.wires[0].pin, 2);

  host::Host host;
  const std::vector<host::GuiModule*> opened =
      host.restorePatch(savedModules(patch, {"zol_gl2gt", "zol_gt2gl"}), savedWires(patch));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_THAT(shown(opened[0]->savePins()), ElementsAreArray(shown(session.definer.savePins())));
  EXPECT_THAT(shown(opened[1]->savePins()), ElementsAreArray(shown(session.reader.savePins())));
  EXPECT_EQ(opened[1]->pin(2).storage, opened[0]->pin(1).storage);
  // Each module was made, then opened restored, and never told of a connection: the wire was there.
  for (const host::TranscriptEntry& entry : host.transcript()) {
    if (entry.kind != host::TranscriptEntry::Kind::Dispatch || entry.depth != 0) continue;
    EXPECT_EQ(entry.opcode, code(GuiOpcode::Open)) << "module " << entry.module;
    EXPECT_EQ(entry.index, 1);
  }
  host.takeWrites();
  // Both ends work as before: the reader's choice goes through the wire to the definer's text.
  opened[1]->setText(1,
                     "\x8C"
                     "uf");
  EXPECT_THAT(host::takeWriteTexts(host), ElementsAre("2: 2=2", "1: 2=\"3\""));
  EXPECT_TRUE(host.faults().empty());
}

TEST(PatchHost, APatchFromAnOlderModuleWithFewerPinsOpensAsTheHostOpensIt) {
  WiredLists session;
  semhost::Patch patch = semhost::patchOf({&session.definer, &session.reader}, {"zol_gl2gt.sem", "zol_gt2gl.sem"});
  // Before "Retrieve List Text" and "Update": the host answers -1 for both, and the module adds the first.
  patch.modules[1].pins.resize(7);
  host::Host host;
  const std::vector<host::GuiModule*> opened =
      host.restorePatch(savedModules(patch, {"zol_gl2gt", "zol_gt2gl"}), savedWires(patch));
  EXPECT_THAT(host::takeWriteTexts(*opened[1]), ::testing::Contains("7=0"));
  ASSERT_EQ(opened[1]->pinCount(), 8);
  EXPECT_EQ(opened[1]->pin(7).name, "Retrieve List Text");
  EXPECT_TRUE(host.faults().empty());
}

TEST(PatchHost, AWireToAPinThePatchLacksIsRefusedBeforeAnyModuleIsMade) {
  WiredLists session;
  const semhost::Patch patch = semhost::patchOf({&session.definer}, {"zol_gl2gt.sem"});
  host::Host host;
  EXPECT_THROW(host.restorePatch(savedModules(patch, {"zol_gl2gt"}), {{0, 1, 0, 99}}), std::out_of_range);
  EXPECT_THROW(host.restorePatch(savedModules(patch, {"zol_gl2gt"}), {{0, 1, 1, 0}}), std::out_of_range);
  EXPECT_TRUE(host.transcript().empty());
}

TEST(PatchHost, AModuleWhoseFileNameAPatchCannotHoldIsNotSaved) {
  WiredLists session;
  for (const char* file : {"zol_gl2gt.dll", "build/", "ab\xE9.sem"}) {
    SCOPED_TRACE(file);
    EXPECT_THROW(semhost::patchOf({&session.definer}, {file}), std::invalid_argument);
  }
}

}  // namespace
}  // namespace zol
