// semhost: try modules without the host. Loads one or more .sem files, or the modules of a saved
// patch, shows their pins, and plays the user: every action after the files changes a pin, wires pins
// or lists, saves or opens a patch, and prints what the modules wrote in answer.
//
// The modules speak the host's code page 1252, the user's terminal its own encoding (UTF-8 in
// practice): what the user types after the files is converted on the way in, and every text about
// the modules is put together in the code page, one byte per letter, so that columns line up, and
// converted on the way out. File names stay as the system gives them.
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "patch_file.h"
#include "pin_values.h"
#include "protocol.h"
#include "terminal_text.h"
#include "zol/host/host.h"
#include "zol/host/library.h"

namespace {

using zol::host::GuiModule;
using zol::host::Host;
using zol::host::Library;
using zol::host::TerminalText;
using zol::host::writeToTerminal;

constexpr const char* usage = R"(Usage: semhost [--report MODE] MODULE.sem... [ACTION...]
       semhost [--report MODE] [--modules DIR] --patch PATCH [ACTION...]

Loads each module, opens it as a new module and prints its name, about text and pins.
With --patch, opens the modules of a saved patch instead, restored as the host opens a
patch, with their saved pin values and wires. Then performs the actions in order and
prints what the modules wrote after each one.

A PIN is an index or an exact pin name, optionally preceded by the module's number and a
colon when several modules are loaded ("2:List", "1:3"); without a number it means module 1.

Actions:
  set PIN VALUE           the user changes a pin: an integer, a float, true/false for bool
                          pins, any text for text pins, a choice (by its text or number) for
                          list pins
  wire PIN PIN            wires the second pin to the first (both modules are told)
  connect PIN CHOICES [N] wires a list pin to a list control offering CHOICES, on choice N
  disconnect PIN          removes the wire of a pin
  show                    prints the pins of every module again
  save PATCH              saves the modules, their pin values and their wires as a patch
  open PATCH              closes the modules and opens those of a saved patch, restored

Options:
  --report MODE   how a module's own writes are reported back to it: always (default),
                  changes (only when the value changed) or never
  --patch PATCH   opens a saved patch before the actions (give no module files with it)
  --modules DIR   the folder where the modules of a patch are found (default: the
                  folder of the patch file itself)
  --help          this text

A patch is a text file that a person can read and edit: a version line, then one line
per module, per pin and per wire. A patch names each module by its file name alone
(no folder, no "..", ending in .sem), and semhost loads it only from the folder given
with --modules or from the patch's own folder: a patch cannot make semhost load a file
from anywhere else. A patch is read and checked whole before any module opens; a
damaged one is refused with the number of its first bad line, and nothing is opened.

Exit status: 0 when every action was performed; 1 when a module or a patch could not be
loaded, a module faulted (also while it closed or unloaded) or a patch could not be
saved; 2 on a usage error (an unknown option, action,
pin or value, or a letter the host's code page lacks).

Example:
  semhost zol_gf2gi.sem set "Rounding Mode" "Round Up" set Float 2.1
  semhost zol_gl2gt.sem zol_gt2gl.sem wire 1:List 2:List set 2:Text two save lists.patch
  semhost --patch lists.patch set 2:Text three
)";

// The message is a terminal text.
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// text, then blanks up to width characters: a host text has one byte per character.
std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

struct Options {
  zol::host::ReportMode reportMode = zol::host::ReportMode::Always;
  std::string patch;          // --patch, as typed
  std::string modulesFolder;  // --modules, as typed
  bool help = false;          // --help: nothing else is read or done
};

struct Session {
  Session(const TerminalText& terminalText, const Options& chosen)
      : terminal(terminalText), options(chosen), host(std::make_unique<Host>(chosen.reportMode)) {}

  const TerminalText& terminal;
  const Options& options;
  // Libraries first: they must outlive the host, which closes its modules when it goes.
  std::vector<std::unique_ptr<Library>> libraries;
  std::unique_ptr<Host> host;
  std::vector<GuiModule*> modules;
  std::vector<std::string> files;  // as typed, or as the patch names them

  void print(const std::string& hostText) const { writeToTerminal(stdout, terminal.toTerminal(hostText)); }
  UsageError usageError(const std::string& hostText) const { return UsageError(terminal.toTerminal(hostText)); }

  std::string label(const GuiModule& module) const {
    const size_t number = static_cast<size_t>(module.id());
    return modules.size() > 1 ? std::to_string(number) + ":" : std::string();
  }

  void printPins(const GuiModule& module, size_t index) const {
    print(module.library().moduleName() + "  (");
    writeToTerminal(stdout, files[index]);
    print(")\n");
    const auto row = [](const std::string& pin, const std::string& name, const std::string& type,
                        const std::string& direction, const std::string& value, const std::string& choices) {
      return "  " + padded(pin, 4) + " " + padded(name, 28) + " " + padded(type, 6) + " " + padded(direction, 10) +
             " " + padded(value, 24) + " " + choices + "\n";
    };
    std::string table = row("pin", "name", "type", "direction", "value", "choices");
    for (int32_t pin = 0; pin < module.pinCount(); ++pin) {
      const auto& held = module.pin(pin);
      table += row(std::to_string(pin), "\"" + held.name + "\"", zol::dataTypeName(held.dataType),
                   zol::directionName(held.direction), zol::host::pinValueText(module, pin),
                   held.dataType == zol::code(zol::PinDataType::List) ? module.choices(pin) : std::string());
    }
    print(table);
  }

  // What the modules wrote since the last action, in the order they wrote it.
  void printWrites() {
    const std::vector<zol::host::PinWrite> writes = host->takeWrites();
    for (const zol::host::PinWrite& write : writes) {
      const GuiModule& module = *modules.at(static_cast<size_t>(write.module) - 1);
      const std::string name = module.holdsPin(write.pin) ? "\"" + module.pin(write.pin).name + "\"" : "?";
      // 'pin 2 "Int" = 7', 'pin 1 "List" choices = "a,b"'.
      const std::string shown = zol::host::writtenValueText(write) + (write.pinHeld ? "" : " (no such pin)");
      print("  " + label(module) + "pin " + std::to_string(write.pin) + " " + name + " " +
            (write.kind == zol::host::PinWrite::Kind::Choices ? "choices " : "") + "= " + shown + "\n");
    }
    if (writes.empty()) print("  (nothing written)\n");
  }

  // "2:List" -> module 2, pin "List"; "List" -> module 1.
  std::pair<GuiModule*, int32_t> findPin(const std::string& reference) const {
    GuiModule* module = modules.front();
    std::string pinName = reference;
    const auto colon = reference.find(':');
    if (colon != std::string::npos && colon > 0) {
      size_t number = 0;
      const auto* begin = reference.data();
      const auto parsed = std::from_chars(begin, begin + colon, number);
      if (parsed.ec == std::errc() && parsed.ptr == begin + colon) {
        if (number < 1 || number > modules.size()) {
          throw usageError("there is no module " + std::to_string(number) + " (" + std::to_string(modules.size()) +
                           " loaded)");
        }
        module = modules[number - 1];
        pinName = reference.substr(colon + 1);
      }
    }
    const int32_t pin = module->findPin(pinName);
    if (pin < 0) {
      std::string names;
      for (int32_t i = 0; i < module->pinCount(); ++i)
        names += (i ? ", " : "") + std::to_string(i) + " \"" + module->pin(i).name + "\"";
      throw usageError("module " + std::to_string(module->id()) + " (" + module->library().moduleName() +
                       ") has no pin \"" + pinName + "\" (or the name is not unique); its pins: " + names);
    }
    return {module, pin};
  }
};

void setPin(const Session& session, GuiModule& module, int32_t pin, const std::string& value) {
  const auto read = zol::host::readPinValue(module, pin, value);
  if (!read) {
    const auto& held = module.pin(pin);
    throw session.usageError("\"" + value + "\" is not a valid value for pin \"" + held.name + "\" (" +
                             zol::dataTypeName(held.dataType) + ")" + zol::host::acceptedValuesHint(module, pin));
  }
  zol::host::givePinValue(module, pin, *read);
}

// The options before the module files; next is left at the first file.
Options readOptions(const std::vector<std::string>& arguments, size_t& next) {
  Options options;
  while (next < arguments.size() && arguments[next].rfind("--", 0) == 0) {
    const std::string& option = arguments[next];
    if (option == "--help") {
      options.help = true;
      return options;
    }
    if (option == "--report" && next + 1 < arguments.size()) {
      const std::string& mode = arguments[next + 1];
      if (mode == "always") {
        options.reportMode = zol::host::ReportMode::Always;
      } else if (mode == "changes") {
        options.reportMode = zol::host::ReportMode::OnChange;
      } else if (mode == "never") {
        options.reportMode = zol::host::ReportMode::Never;
      } else {
        throw UsageError("--report takes always, changes or never, not \"" + mode + "\"");
      }
      next += 2;
      continue;
    }
    if ((option == "--patch" || option == "--modules") && next + 1 < arguments.size()) {
      (option == "--patch" ? options.patch : options.modulesFolder) = arguments[next + 1];
      next += 2;
      continue;
    }
    const bool takesValue = option == "--report" || option == "--patch" || option == "--modules";
    throw UsageError(takesValue ? option + " needs a value" : "unknown option " + option);
  }
  return options;
}

bool isAction(const std::string& word) {
  return word == "set" || word == "wire" || word == "connect" || word == "disconnect" || word == "show" ||
         word == "save" || word == "open";
}

// Which of the arguments from next on name files (those of save and open): they stay as typed, while
// the others become host texts. Follows the actions as performAction reads them, up to the first it
// does not know.
std::vector<bool> fileArguments(const std::vector<std::string>& arguments, size_t next) {
  std::vector<bool> files(arguments.size(), false);
  while (next < arguments.size()) {
    const std::string& action = arguments[next++];
    int32_t number = 0;
    if (action == "set" || action == "wire") {
      next += 2;
    } else if (action == "connect") {
      const bool choiceGiven = next + 2 < arguments.size() && zol::host::readWholeNumber(arguments[next + 2], number);
      next += choiceGiven ? 3u : 2u;
    } else if (action == "disconnect") {
      next += 1;
    } else if (action == "save" || action == "open") {
      if (next < arguments.size()) files[next] = true;
      next += 1;
    } else if (action != "show") {
      break;
    }
  }
  return files;
}

// ---- Patches ------------------------------------------------------------------------------------

// A patch file's bytes; refused without reading further once it passes the limit.
std::string readPatchFile(const std::string& typedPath) {
  std::FILE* file = std::fopen(zol::host::systemFileName(typedPath).c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + typedPath + ": " + std::strerror(errno));
  std::string content;
  char buffer[65536];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    content.append(buffer, read);
    if (content.size() > zol::semhost::PatchLimits::fileBytes) {
      std::fclose(file);
      throw std::runtime_error(typedPath + ": larger than " +
                               std::to_string(zol::semhost::PatchLimits::fileBytes >> 20) +
                               " MiB, far beyond any patch: not opened");
    }
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw std::runtime_error("cannot read " + typedPath);
  return content;
}

// The folder part of a typed path, with its separator: "patches/" of "patches/a.patch", "" of "a.patch".
std::string folderOf(const std::string& typedPath) {
  const std::string alone = zol::semhost::fileNameAlone(typedPath);
  return typedPath.substr(0, typedPath.size() - alone.size());
}

std::string inFolder(const std::string& folder, const std::string& fileName) {
  if (folder.empty()) return fileName;
  const char last = folder.back();
#if defined(_WIN32)
  if (last == '/' || last == '\\' || last == ':') return folder + fileName;
#else
  if (last == '/') return folder + fileName;
#endif
  return folder + "/" + fileName;
}

// The module files up to the first action; next is left at the action.
void loadLibraries(Session& session, const std::vector<std::string>& arguments, size_t& next) {
  while (next < arguments.size() && !isAction(arguments[next])) {
    std::string error;
    auto library = Library::load(zol::host::systemFileName(arguments[next]), error);
    if (!library) throw std::runtime_error(error);
    session.files.push_back(arguments[next]);
    session.libraries.push_back(std::move(library));
    ++next;
  }
  if (session.libraries.empty()) throw UsageError("no module given");
}

// Each library's module opened as a new module, shown with its about text and its pins.
void openModules(Session& session) {
  for (size_t i = 0; i < session.libraries.size(); ++i) {
    GuiModule& module = session.host->add(*session.libraries[i]);
    session.host->takeWrites();
    session.modules.push_back(&module);
    if (i > 0) session.print("\n");
    session.print(session.libraries[i]->aboutText() + "\n\n");
    session.printPins(module, i);
  }
}

// Opens a saved patch in place of the session's modules. The whole file is read and checked, and
// every module file loaded, before the first module is closed or opened: a patch that cannot be
// opened leaves the session as it was.
void openPatch(Session& session, const std::string& typedPath) {
  zol::semhost::Patch patch;
  try {
    patch = zol::semhost::readPatch(readPatchFile(typedPath));
  } catch (const zol::semhost::PatchError& error) {
    throw std::runtime_error(typedPath + ":" + std::to_string(error.line()) + ": " + error.message());
  }
  const std::string folder =
      session.options.modulesFolder.empty() ? folderOf(typedPath) : session.options.modulesFolder;
  std::vector<std::unique_ptr<Library>> libraries;
  std::map<std::string, const Library*> loaded;  // by file name: a library serves all its modules
  std::vector<zol::host::SavedModule> modules;
  std::vector<std::string> files;
  for (zol::semhost::PatchModule& module : patch.modules) {
    const Library*& library = loaded[module.fileName];
    if (library == nullptr) {
      std::string error;
      auto made = Library::load(zol::host::systemFileName(inFolder(folder, module.fileName)), error);
      if (!made) throw std::runtime_error(typedPath + ":" + std::to_string(module.line) + ": " + error);
      library = made.get();
      libraries.push_back(std::move(made));
    }
    modules.push_back({library, std::move(module.pins)});
    files.push_back(module.fileName);
  }
  std::vector<zol::host::SavedWire> wires;
  for (const zol::semhost::PatchWire& wire : patch.wires) {
    wires.push_back({wire.sourceModule - 1, wire.sourcePin, wire.module - 1, wire.pin});
  }

  writeToTerminal(stdout, "\n> open " + typedPath + "\n");
  session.modules.clear();
  session.host = std::make_unique<Host>(session.options.reportMode);  // closes the modules of before
  session.libraries = std::move(libraries);
  session.files = std::move(files);
  session.modules = session.host->restorePatch(modules, wires);
  session.printWrites();
  for (size_t i = 0; i < session.modules.size(); ++i) {
    session.print("\n");
    session.printPins(*session.modules[i], i);
  }
}

void savePatch(Session& session, const std::string& typedPath) {
  const std::vector<const GuiModule*> modules(session.modules.begin(), session.modules.end());
  zol::semhost::Patch patch;
  try {
    patch = zol::semhost::patchOf(modules, session.files);
  } catch (const std::invalid_argument& error) {
    throw std::runtime_error("cannot save " + typedPath + ": " + error.what());
  }
  const std::string text = zol::semhost::writePatch(patch);
  std::FILE* file = std::fopen(zol::host::systemFileName(typedPath).c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot save " + typedPath + ": " + std::strerror(errno));
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot save " + typedPath + ": writing failed");
  size_t pins = 0;
  for (const auto& module : patch.modules) pins += module.pins.size();
  const auto count = [](size_t number, const char* one, const char* many) {
    return std::to_string(number) + " " + (number == 1 ? one : many);
  };
  writeToTerminal(stdout, "\n> save " + typedPath + "\n");
  session.print("  " + count(patch.modules.size(), "module", "modules") + ", " + count(pins, "pin", "pins") + " and " +
                count(patch.wires.size(), "wire", "wires") + " saved\n");
}

// The action at next with its arguments, and what the modules wrote in answer; next is left after them.
void performAction(Session& session, const std::vector<std::string>& arguments, size_t& next) {
  const auto need = [&](size_t count, const std::string& action) {
    if (next + count > arguments.size()) {
      throw session.usageError(action + " needs " + std::to_string(count) + (count == 1 ? " argument" : " arguments"));
    }
  };
  const std::string action = arguments[next++];
  if (action == "save" || action == "open") {
    need(1, action);
    const std::string& file = arguments[next++];
    if (action == "save") {
      savePatch(session, file);
    } else {
      openPatch(session, file);
    }
    return;
  }
  if (action == "show") {
    for (size_t i = 0; i < session.modules.size(); ++i) {
      session.print("\n");
      session.printPins(*session.modules[i], i);
    }
    return;
  }
  if (action == "set") {
    need(2, action);
    auto [module, pin] = session.findPin(arguments[next]);
    session.print("\n> set " + session.label(*module) + std::to_string(pin) + " \"" + module->pin(pin).name + "\" to " +
                  arguments[next + 1] + "\n");
    setPin(session, *module, pin, arguments[next + 1]);
    next += 2;
  } else if (action == "wire") {
    need(2, action);
    auto [first, firstPin] = session.findPin(arguments[next]);
    auto [second, secondPin] = session.findPin(arguments[next + 1]);
    session.print("\n> wire " + session.label(*second) + std::to_string(secondPin) + " to " + session.label(*first) +
                  std::to_string(firstPin) + "\n");
    session.host->wire(*first, firstPin, *second, secondPin);
    next += 2;
  } else if (action == "connect") {
    need(2, action);
    auto [module, pin] = session.findPin(arguments[next]);
    int32_t value = 0;
    size_t used = 2;
    if (next + 2 < arguments.size() && zol::host::readWholeNumber(arguments[next + 2], value)) used = 3;
    session.print("\n> connect " + session.label(*module) + std::to_string(pin) + " to a list offering \"" +
                  arguments[next + 1] + "\"\n");
    module->connectList(pin, arguments[next + 1], value);
    next += used;
  } else if (action == "disconnect") {
    need(1, action);
    auto [module, pin] = session.findPin(arguments[next]);
    session.print("\n> disconnect " + session.label(*module) + std::to_string(pin) + "\n");
    module->disconnect(pin);
    next += 1;
  } else {
    throw session.usageError("unknown action \"" + action + "\"");
  }
  session.printWrites();
}

int run(const TerminalText& terminal, std::vector<std::string> arguments) {
  size_t next = 0;
  const Options options = readOptions(arguments, next);
  if (options.help) {
    writeToTerminal(stdout, usage);
    return 0;
  }
  Session session(terminal, options);
  if (options.patch.empty()) {
    loadLibraries(session, arguments, next);
  } else if (next < arguments.size() && !isAction(arguments[next])) {
    throw UsageError("--patch opens the modules of the patch: give no module files with it (\"" + arguments[next] +
                     "\")");
  }
  // Pin names, values and lists as the modules know them; a letter that the code page lacks stops
  // here, before anything happens. The files of save and open keep their names.
  const std::vector<bool> files = fileArguments(arguments, next);
  for (size_t i = next; i < arguments.size(); ++i) {
    if (!files[i]) arguments[i] = terminal.toHost(arguments[i]);
  }
  if (options.patch.empty()) {
    openModules(session);
  } else {
    openPatch(session, options.patch);
  }
  while (next < arguments.size()) performAction(session, arguments, next);
  for (const zol::host::HostFault& fault : session.host->faults()) {
    session.print("fault: " + fault.describe() + "\n");
  }
  // The modules close and the libraries unload here rather than on the way out, so that a fault in
  // their teardown ends the run as any other fault does: one line, a failing status.
  session.host->closeAll();
  session.host.reset();
  for (auto& library : session.libraries) library->unload();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The characters of the user's locale: how the terminal encodes what it shows and what is typed.
  // Only those; numbers are read and written the same in every locale.
  std::setlocale(LC_CTYPE, "");
  const auto complain = [](const std::string& terminalText) {
    std::fflush(stdout);
    writeToTerminal(stderr, "semhost: " + terminalText + "\n");
  };
  try {
    const TerminalText terminal = TerminalText::ofLocale();
    return run(terminal, zol::host::terminalArguments(argc, argv));
  } catch (const UsageError& error) {
    complain(std::string(error.what()) + "\n(semhost --help tells how to use it)");
    return 2;
  } catch (const zol::host::TerminalTextError& error) {
    complain(error.what());
    return 2;
  } catch (const std::exception& error) {
    complain(error.what());
    return 1;
  }
}
