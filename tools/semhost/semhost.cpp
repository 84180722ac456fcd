// semhost: try modules without the host. Loads one or more .sem files, shows their pins, and plays
// the user: every action after the files changes a pin, wires pins or lists, and prints what the
// modules wrote in answer.
//
// The modules speak the host's code page 1252, the user's terminal its own encoding (UTF-8 in
// practice): what the user types after the files is converted on the way in, and every text about
// the modules is put together in the code page, one byte per letter, so that columns line up, and
// converted on the way out. File names stay as the system gives them.
#include <charconv>
#include <clocale>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

constexpr const char* usage = R"(Usage: semhost [--report always|changes|never] MODULE.sem... [ACTION...]

Loads each module, opens it as a new module and prints its name, about text and pins.
Then performs the actions in order and prints what the modules wrote after each one.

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

Options:
  --report MODE   how a module's own writes are reported back to it: always (default),
                  changes (only when the value changed) or never
  --help          this text

Example:
  semhost zol_gf2gi.sem set "Rounding Mode" "Round Up" set Float 2.1
  semhost zol_gl2gt.sem zol_gt2gl.sem wire 1:List 2:List set 2:Text two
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

struct Session {
  explicit Session(const TerminalText& terminalText) : terminal(terminalText) {}

  const TerminalText& terminal;
  // Libraries first: they must outlive the host, which closes its modules when it goes.
  std::vector<std::unique_ptr<Library>> libraries;
  Host host;
  std::vector<GuiModule*> modules;
  std::vector<std::string> files;  // as typed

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
    const std::vector<zol::host::PinWrite> writes = host.takeWrites();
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

struct Options {
  zol::host::ReportMode reportMode = zol::host::ReportMode::Always;
  bool help = false;  // --help: nothing else is read or done
};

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
    throw UsageError("unknown option " + option);
  }
  return options;
}

bool isAction(const std::string& word) {
  return word == "set" || word == "wire" || word == "connect" || word == "disconnect" || word == "show";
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
    GuiModule& module = session.host.add(*session.libraries[i]);
    session.host.takeWrites();
    session.modules.push_back(&module);
    if (i > 0) session.print("\n");
    session.print(session.libraries[i]->aboutText() + "\n\n");
    session.printPins(module, i);
  }
}

// The action at next with its arguments, and what the modules wrote in answer; next is left after them.
void performAction(Session& session, const std::vector<std::string>& arguments, size_t& next) {
  const auto need = [&](size_t count, const std::string& action) {
    if (next + count > arguments.size()) {
      throw session.usageError(action + " needs " + std::to_string(count) + (count == 1 ? " argument" : " arguments"));
    }
  };
  const std::string action = arguments[next++];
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
    session.host.wire(*first, firstPin, *second, secondPin);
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
  Session session(terminal);
  session.host.reportMode = options.reportMode;  // set before any module exists
  loadLibraries(session, arguments, next);
  // Pin names, values and lists as the modules know them; a letter that the code page lacks stops
  // here, before anything happens.
  for (size_t i = next; i < arguments.size(); ++i) arguments[i] = terminal.toHost(arguments[i]);
  openModules(session);
  while (next < arguments.size()) performAction(session, arguments, next);
  for (const zol::host::HostFault& fault : session.host.faults()) {
    session.print("fault: " + fault.describe() + "\n");
  }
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
