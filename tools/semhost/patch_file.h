// Patches as semhost saves and opens them: a small text file that a person can read and edit, with
// one line per module, per pin and per wire.
//
//   semhost-patch 1
//   module 1 "zol_gl2gt.sem"
//     pin 0 "Passing Mode" list parameter value 0 choices "L->R,L<-R"
//     pin 2 "Text" text output text "Caf\u00E9"
//   module 2 "zol_gt2gl.sem"
//     pin 0 ...
//   wire 1:1 2:2
//
// The first line names the format and its version. Texts are in double quotes; inside them \" and
// \\ stand for themselves, \n, \r and \t for those control characters, and \uXXXX (four hexadecimal
// digits) for any character; the writer escapes every character outside printable ASCII that way, and
// the reader also takes characters typed as they are (the file is UTF-8). Lines starting with # are
// comments; blank lines and indentation mean nothing.
//
// A patch is input from outside: it names its modules by file name alone (no folder, no "..", ending
// in ".sem"), so that it can only ask for modules in the folder that the user chose, and reading it
// checks the whole file, and holds to limits on its size and counts, before anything is opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "zol/host/host.h"

namespace zol::semhost {

inline constexpr const char* patchFormatName = "semhost-patch";
inline constexpr int patchFormatVersion = 1;

// Far above any real patch; they bound what a damaged or hostile file can make semhost hold or load.
struct PatchLimits {
  static constexpr size_t fileBytes = 16u << 20;
  static constexpr size_t modules = 256;
  static constexpr size_t pinsPerModule = 4096;
  static constexpr size_t wires = 65536;
};

struct PatchModule {
  std::string fileName;  // the module's file name alone, in UTF-8
  std::vector<host::SavedPin> pins;
  int line = 0;  // where the patch file names it; 0 for a patch made in memory
};

// Pin `pin` of module `module` wired to pin `sourcePin` of module `sourceModule`: the two hold the
// same. Modules are numbered from 1, as in the file and in semhost's actions.
struct PatchWire {
  size_t sourceModule = 0;
  int32_t sourcePin = 0;
  size_t module = 0;
  int32_t pin = 0;
  int line = 0;
};

struct Patch {
  std::vector<PatchModule> modules;
  std::vector<PatchWire> wires;
};

// A patch that cannot be read: the line it happened on (from 1) and what is wrong there.
class PatchError : public std::runtime_error {
public:
  PatchError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line), message_(message) {}
  int line() const { return line_; }
  const std::string& message() const { return message_; }

private:
  int line_;
  std::string message_;
};

// The patch of a host's modules as they stand: their pins, and a wire for every pin that shares what
// an earlier pin holds. fileNames are the modules' files in UTF-8, a folder before the name allowed.
// Throws std::invalid_argument for a file name that is no UTF-8 text.
Patch patchOf(const std::vector<const host::GuiModule*>& modules, const std::vector<std::string>& fileNames);

std::string writePatch(const Patch& patch);

// Reads and checks a whole patch file: its form, every text, every value, the module file names and
// that every wire joins pins that the patch holds. Throws PatchError.
Patch readPatch(std::string_view text);

// The name alone, without its folder: "zol_gl2gt.sem" of "build/bin/zol_gl2gt.sem".
std::string fileNameAlone(const std::string& path);

// Why name may not name a module in a patch, or empty when it may: a file name alone, ending in
// ".sem", without a folder, a drive, a device name or a control character.
std::string unsafeModuleFileName(std::string_view name);

// A text in the patch's quoted form, and back. Host texts are code page 1252 bytes, choices texts
// UTF-16 units, file names UTF-8.
std::string quoteHostText(std::string_view hostText);
std::string quoteChoices(std::u16string_view choices);

}  // namespace zol::semhost
