// module_reference: writes the module reference for patch authors (docs/modules.md) from the built
// modules themselves. Each module is loaded into the stand-in host; its name, about text and pins come
// from the module, and every worked example is run through the host: the settings are made, the input
// is given, and what the module wrote in answer becomes the example's output. Only the choice of
// examples is written by hand (the table below).
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pin_values.h"
#include "protocol.h"
#include "zol/host/host.h"
#include "zol/host/library.h"

namespace {

using zol::host::GuiModule;
using zol::host::Host;
using zol::host::Library;

constexpr const char* usage = R"(Usage: module_reference [--output FILE] DIRECTORY [MODULE...]

Loads the converter modules from DIRECTORY into the stand-in host, runs the worked examples, and
writes the module reference in Markdown to FILE (standard output without --output). MODULE names a
module file without ".sem" (zol_gl2gt); without any, every module that has examples is documented.
The file is written only when every module loaded and every example ran.
)";

// ---- The examples ---------------------------------------------------------------------------------

// One user action on a module. A pin is named by its exact name, or by its index where two pins
// share a name.
struct Step {
  enum class Kind { Set, Connect };
  Kind kind = Kind::Set;
  std::string pin;
  std::string value;   // Set: the value as the user types or picks it; Connect: the list's choices text
  int32_t choice = 0;  // Connect: the number of the list control's current choice
};

Step set(std::string pin, std::string value) { return {Step::Kind::Set, std::move(pin), std::move(value), 0}; }

// Wires a list pin to a list control (of another module) that offers the given choices.
Step connect(std::string pin, std::string choices, int32_t choice = 0) {
  return {Step::Kind::Connect, std::move(pin), std::move(choices), choice};
}

struct Example {
  std::vector<Step> settings;  // made first on a new module; what they make the module write is not shown
  Step input;                  // the action whose answer the example shows
  std::string note;            // what the example shows, in a few words
};

struct ModuleExamples {
  const char* family;
  const char* file;  // the deliverable's file name without ".sem"
  std::vector<Example> examples;
};

const std::string feedbackLeft = "L->R w/FB";
const std::string feedbackRight = "L<-R w/FB";
const std::string feedbackBoth = "L<->R w/FB";

std::vector<ModuleExamples> moduleExamples() {
  return {
      {"list",
       "zol_gl2gt",
       {
           {{}, set("List", "Three"), "the value text of the chosen word"},
           {{set("Passing Mode", feedbackRight)},
            set("Text", "seven "),
            "a text selects the word with that name; the text is rewritten to its value"},
           {{set("Passing Mode", feedbackRight), set("Choose by ", "Index"), set("Interpret Text", "true")},
            set("Text", "twelfth"),
            "an ordinal word selects by position, bounded to the last word"},
           {{set("List Choices", "Ichi=One,Ni=Two,San=Three"), set("Retrieve List Text", "true")},
            set("List", "Ni"),
            "the name of the chosen word instead of its value"},
       }},
      {"list",
       "zol_gt2gl",
       {
           {{connect("List", "Low,Mid,High")}, set("Text", "1"), "a number selects the choice with that value"},
           {{connect("List", "Low,Mid,High"), set("Passing Mode", feedbackLeft)},
            set("Text", "7"),
            "with Check For Valid Choice, the nearest value; the text is rewritten"},
           {{connect("List", "Low,Mid,High"), set("Interpret Text", "true")},
            set("Text", "mid"),
            "with Interpret Text, a choice's name"},
           {{connect("List", "a=5,b,c"), set("Passing Mode", "L<-R")},
            set("List", "b"),
            "a choice gives its value: a=5, b=6, c=7"},
       }},
      {"list",
       "zol_gl2gl",
       {
           {{connect("2", "a,b,c"), set("List Choices", "c=2,a=0")},
            set("1", "c"),
            "the left list offers the rewritten choices and passes the chosen value"},
           {{connect("2", "a,b,c"), set("List Choices", "c=2,a=0"), set("Passing Mode", "L<-R")},
            set("2", "b"),
            "a value the left list lacks is snapped to the nearest one it offers"},
       }},
      {"list",
       "zol_gl2gi",
       {
           {{}, set("List", "Seven"), "the value of the chosen word"},
           {{set("List Choices", "Ichi=1,Ni,San,Shi,Go,Ju=10"), set("Passing Mode", feedbackRight)},
            set("Int", "7"),
            "the nearest value is chosen and fed back"},
           {{set("Choose by ", "Index"), set("Passing Mode", feedbackRight)},
            set("Int", "99"),
            "by index, positions beyond the list select the last word"},
       }},
      {"list",
       "zol_gf2gl",
       {
           {{connect("List", "Off,Low=10,High=20"), set("Rounding Mode", "Round Off")},
            set("Float", "16"),
            "the entry with the nearest value"},
           {{connect("List", "Off,Low=10,High=20"), set("Choose by ", "Index"), set("Rounding Mode", "Round Off")},
            set("Float", "1.6"),
            "by index: the rounded position selects an entry, its value is sent"},
           {{connect("List", "Off,Low=10,High=20"), set("Choose by ", "Index"), set("Passing Mode", "L<-R")},
            set("List", "Low"),
            "a choice gives its position"},
       }},
      {"list",
       "zol_gl2gb",
       {
           {{}, set("List", "True"), "the truth value of the chosen word"},
           {{set("List Choices", "Red,Green=yes,Blue"), set("Passing Mode", feedbackLeft)},
            set("List", "Blue"),
            "a word without value follows Other choices are; the list is set to Value if FALSE"},
           {{set("List Choices", "Aye=TRUE,Nay=FALSE"), set("Passing Mode", "L<-R")},
            set("Bool", "false"),
            "a truth value selects the word of Value if FALSE"},
       }},
      {"list",
       "zol_gb2gl",
       {
           {{connect("List", "Off,Slow=5,Fast")}, set("Bool", "true"), "TRUE sends the value of Value if TRUE"},
           {{connect("List", "Off,Slow=5,Fast"), set("Passing Mode", feedbackBoth), set("Other choices are ", "TRUE")},
            set("List", "Slow"),
            "a choice that is neither Value if TRUE nor Value if FALSE follows Other choices are"},
       }},
      {"translation",
       "zol_gt2gt",
       {
           {{set("Conversions 1", "Wiggly Wave=Sine,Pointy Wave=Triangle,Blocky Wave=Square")},
            set("1", "  POINTY WAVE "),
            "a word found on the A side becomes its partner"},
           {{set("Conversions 1", "Red=Rot"), set("Interpret Direction", "A<-B"), set("Passing Mode", "L<-R")},
            set("2", "rot"),
            "A<-B looks words up on the B side"},
           {{set("Conversions 1", "Red=Rot")}, set("1", "Blue"), "words not in the table pass unchanged"},
       }},
      {"translation",
       "zol_gi2gi",
       {
           {{set("Conversions 1", "3=7,4=2,6=1,9=8")}, set("1", "3"), "A->B"},
           {{set("Conversions 1", "3=7,4=2,6=1,9=8"), set("Interpret Direction", "A<->B")},
            set("1", "2"),
            "A<->B translates both ways"},
           {{set("Conversions 1", "3=7,4=2,6=1,9=8")}, set("1", "5"), "integers not in the table pass unchanged"},
       }},
      {"translation",
       "zol_gf2gf",
       {
           {{set("Conversions 1", "3.4=7.2,4.3=2.0")}, set("1", "3.4"), "A->B"},
           {{set("Conversions 1", "3.4=7.2,4.3=2.0"), set("Interpret Direction", "A<-B"), set("Passing Mode", "L<-R")},
            set("2", "2"),
            "A<-B"},
       }},
      {"translation",
       "zol_gb2gb",
       {
           {{set("Conversions 1", "False=True,True=False")}, set("1", "true"), "inverts"},
           {{set("Conversions 1", "False=True,True=False"), set("Passing Mode", feedbackLeft)},
            set("1", "false"),
            "with feedback, both sides show the translated value"},
       }},
      {"text",
       "zol_gt2gi",
       {
           {{}, set("Text", "0x1F"), "numbers are read in decimal, hexadecimal (0x) or octal (leading 0)"},
           {{set("Interpret Text", "true"), set("Passing Mode", feedbackLeft)},
            set("Text", "Seven"),
            "number words, with the text rewritten to the number"},
           {{set("Interpret Text", "true"), set("Other Conversions", "Ichi=1,Ni,San,Shi,Go,Ju=10")},
            set("Text", " ju "),
            "your own words"},
       }},
      {"text",
       "zol_gi2gt",
       {
           {{}, set("Int", "-42"), "an integer as decimal text"},
           {{set("Passing Mode", "L<-R")}, set("Text", "twelve"), "without Interpret Text, words read 0"},
           {{set("Passing Mode", "L<-R"), set("Interpret Text", "true")},
            set("Text", " TWELVE "),
            "with Interpret Text, number words"},
       }},
      {"text",
       "zol_gb2gt",
       {
           {{}, set("Bool", "true"), "the text of Value if TRUE"},
           {{set("Passing Mode", "L<-R"), set("Interpret Text", "true")}, set("Text", " YES "), "a truth word"},
           {{set("Passing Mode", "L<-R"), set("Interpret Text", "true"), set("Other TRUE Words", "snork,foo")},
            set("Text", "Foo"),
            "one of your own TRUE words"},
       }},
      {"text",
       "zol_gt2gb",
       {
           {{}, set("Text", "0.5"), "without Interpret Text, a number other than 0 is TRUE"},
           {{}, set("Text", "True"), "without Interpret Text, words are FALSE"},
           {{set("Interpret Text", "true"), set("Passing Mode", feedbackLeft)},
            set("Text", "yes"),
            "with Interpret Text, truth words; the text is rewritten to Value if TRUE"},
       }},
      {"text",
       "zol_gt2gf",
       {
           {{}, set("Text", " -2e3xyz"), "the number at the start of the text"},
           {{set("Passing Mode", feedbackLeft)}, set("Text", "0.1"), "the text is rewritten with 10 digits"},
       }},
      {"text",
       "zol_gf2gt",
       {
           {{}, set("Float", "0.5"), "a float as text with 10 significant digits"},
           {{}, set("Float", "0.05"), "small and large numbers in exponent form"},
           {{set("Passing Mode", "L<-R")}, set("Text", "12abc"), "the number at the start of the text"},
       }},
      {"scalar",
       "zol_gi2gf",
       {
           {{}, set("Int", "7"), "an integer as float"},
           {{set("Passing Mode", "L<-R"), set("Rounding Mode", "Truncate")},
            set("Float", "-0.5"),
            "Truncate rounds down, below zero too"},
       }},
      {"scalar",
       "zol_gf2gi",
       {
           {{set("Rounding Mode", "Round Up"), set("Passing Mode", feedbackLeft)},
            set("Float", "2.1"),
            "rounding up; the float is rewritten to the integer"},
           {{set("Rounding Mode", "Round Off")}, set("Float", "2.5"), "rounding off"},
       }},
      {"scalar",
       "zol_gb2gi",
       {
           {{}, set("Bool", "true"), "TRUE gives Value if TRUE"},
           {{set("Passing Mode", feedbackRight)},
            set("Int", "3"),
            "an integer tested against the threshold; the integer is rewritten"},
       }},
      {"scalar",
       "zol_gi2gb",
       {
           {{}, set("Int", "-1"), "with Eq to TH and threshold 0, any integer but 0 is TRUE"},
           {{set("Threshold (TH)", "5"), set("Bool Outputs FALSE if ", "TH or Less")},
            set("Int", "5"),
            "TH or Less: the threshold itself is FALSE"},
       }},
      {"scalar",
       "zol_gf2gb",
       {
           {{set("Threshold (TH)", "0.5")}, set("Float", "0.50001"), "a float tested against the threshold"},
           {{set("Threshold (TH)", "0.5")}, set("Float", "0.5"), "Eq to TH: the threshold itself is FALSE"},
       }},
      {"scalar",
       "zol_gb2gf",
       {
           {{}, set("Bool", "true"), "TRUE gives Value if TRUE"},
           {{set("Invert Bool Output", "true")}, set("Bool", "true"), "inverted"},
       }},
  };
}

// ---- Markdown ------------------------------------------------------------------------------------

// Text shown as it is: plain Markdown with the punctuation that would change its meaning escaped.
std::string plain(const std::string& text) {
  std::string escaped;
  for (size_t at = 0; at < text.size(); ++at) {
    const char byte = text[at];
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    const bool opensTag = byte == '<' && (std::isalpha(static_cast<unsigned char>(next)) != 0 || next == '/' ||
                                          next == '!' || next == '?');
    if (opensTag || std::string_view("\\`*_[]|").find(byte) != std::string_view::npos) escaped += '\\';
    escaped += byte;
  }
  return escaped;
}

// Text shown exactly, in a code span that may stand in a table cell.
std::string code(const std::string& text) {
  std::string body;
  for (const char byte : text) {
    if (byte == '|') body += '\\';
    body += byte;
  }
  const bool hasBacktick = body.find('`') != std::string::npos;
  return hasBacktick ? "`` " + body + " ``" : "`" + body + "`";
}

using zol::host::quoted;

// GitHub's anchor for a heading made of letters, digits and blanks.
std::string anchor(const std::string& heading) {
  std::string result;
  for (const char byte : heading) {
    if (byte >= 'A' && byte <= 'Z') {
      result += static_cast<char>(byte - 'A' + 'a');
    } else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '_' || byte == '-') {
      result += byte;
    } else if (byte == ' ') {
      result += '-';
    }
  }
  return result;
}

// ---- Pins and values -----------------------------------------------------------------------------

// A pin as the examples name it: by name, with its index where another pin has the same name.
// Trailing blanks of a name are left out here; the pin tables show names exactly.
std::string pinLabel(const GuiModule& module, int32_t pin) {
  const std::string& name = module.pin(pin).name;
  const std::string shown = name.substr(0, name.find_last_not_of(' ') + 1);
  for (int32_t other = 0; other < module.pinCount(); ++other) {
    if (other != pin && module.pin(other).name == name) return plain(shown) + " (pin " + std::to_string(pin) + ")";
  }
  return plain(shown);
}

int32_t findPin(const GuiModule& module, const std::string& reference) {
  const int32_t pin = module.findPin(reference);
  if (pin < 0) {
    throw std::runtime_error(module.library().moduleName() + " has no pin \"" + reference +
                             "\" (or two pins have that name: use its index)");
  }
  return pin;
}

// A step resolved against the module before it is made: the pin, and the value the host will give it.
struct ResolvedStep {
  int32_t pin = 0;
  zol::host::UserValue value;
};

ResolvedStep resolve(const GuiModule& module, const Step& step) {
  ResolvedStep resolved;
  resolved.pin = findPin(module, step.pin);
  if (step.kind == Step::Kind::Connect) {
    resolved.value.number = step.choice;
    return resolved;
  }
  const auto value = zol::host::readPinValue(module, resolved.pin, step.value);
  if (!value) {
    throw std::runtime_error("\"" + step.value + "\" is not a value for the pin \"" + module.pin(resolved.pin).name +
                             "\" of " + module.library().moduleName() +
                             zol::host::acceptedValuesHint(module, resolved.pin));
  }
  resolved.value = *value;
  return resolved;
}

// A step as the example tables show it: what the user gives, before the module answers. A setting
// on a list pin shows its choice alone; an input on a list pin its number and choice.
std::string describeStep(const GuiModule& module, const Step& step, const ResolvedStep& resolved, bool isSetting) {
  const std::string label = pinLabel(module, resolved.pin);
  if (step.kind == Step::Kind::Connect) return label + " wired to a list offering " + code(quoted(step.value));
  const int32_t number = resolved.value.number;
  std::string value;
  switch (static_cast<zol::PinDataType>(module.pin(resolved.pin).dataType)) {
    case zol::PinDataType::Text: value = quoted(step.value); break;
    case zol::PinDataType::Float: value = zol::host::formatFloat(resolved.value.real); break;
    case zol::PinDataType::Bool: value = number != 0 ? "true" : "false"; break;
    case zol::PinDataType::List:
      value = isSetting ? zol::host::listChoiceName(module, resolved.pin, number).value_or(std::to_string(number))
                        : zol::host::listValueText(module, resolved.pin, number);
      break;
    case zol::PinDataType::Int: value = std::to_string(number); break;
  }
  return label + " = " + code(value);
}

void perform(GuiModule& module, const Step& step, const ResolvedStep& resolved) {
  if (step.kind == Step::Kind::Connect) {
    module.connectList(resolved.pin, step.value, resolved.value.number);
    return;
  }
  zol::host::givePinValue(module, resolved.pin, resolved.value);
}

// What the module wrote to the host, in order.
std::string describeWrites(const GuiModule& module, const std::vector<zol::host::PinWrite>& written) {
  std::string writes;
  for (const zol::host::PinWrite& write : written) {
    if (!module.holdsPin(write.pin)) continue;
    const std::string label = pinLabel(module, write.pin);
    const std::string value = code(zol::host::readableWriteValue(module, write));
    writes += (writes.empty() ? "" : ", then ") +
              (write.kind == zol::host::PinWrite::Kind::Choices ? label + " choices = " : label + " = ") + value;
  }
  return writes.empty() ? "nothing" : writes;
}

// ---- The reference -------------------------------------------------------------------------------

struct LoadedModule {
  const ModuleExamples* examples = nullptr;
  std::unique_ptr<Library> library;
};

// The about text as a quotation, line for line: lines that follow each other end in a hard line
// break, empty lines separate paragraphs.
void writeAboutText(std::ostream& out, const std::string& about) {
  std::vector<std::string> lines;
  std::istringstream text(about);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  for (size_t at = 0; at < lines.size(); ++at) {
    if (lines[at].empty()) {
      out << ">\n";
      continue;
    }
    const bool followed = at + 1 < lines.size() && !lines[at + 1].empty();
    out << "> " << plain(lines[at]) << (followed ? "\\" : "") << "\n";
  }
  out << "\n";
}

void writePins(std::ostream& out, const Library& library) {
  Host host;
  const GuiModule& module = host.add(library);
  out << "| pin | name | type | direction | new module | choices |\n";
  out << "|---|---|---|---|---|---|\n";
  for (int32_t pin = 0; pin < module.pinCount(); ++pin) {
    const auto& held = module.pin(pin);
    const bool isList = held.dataType == zol::code(zol::PinDataType::List);
    const std::string choices = module.choices(pin);
    out << "| " << pin << " | " << code(quoted(held.name)) << " | " << zol::dataTypeName(held.dataType) << " | "
        << zol::directionName(held.direction) << " | " << code(zol::host::pinValueText(module, pin)) << " | "
        << (isList && !choices.empty() ? code(quoted(choices)) : std::string()) << " |\n";
  }
}

void writeExamples(std::ostream& out, const Library& library, const std::vector<Example>& examples) {
  out << "| passing mode | settings | input | the module writes | what it shows |\n";
  out << "|---|---|---|---|---|\n";
  for (const Example& example : examples) {
    Host host;
    GuiModule& module = host.add(library);
    std::string settings;
    for (const Step& step : example.settings) {
      const ResolvedStep resolved = resolve(module, step);
      if (step.kind != Step::Kind::Set || resolved.pin != 0) {  // the passing mode has a column of its own
        settings += (settings.empty() ? "" : ", ") + describeStep(module, step, resolved, true);
      }
      perform(module, step, resolved);
    }
    const ResolvedStep input = resolve(module, example.input);
    const std::string inputText = describeStep(module, example.input, input, false);
    module.takeWrites();
    perform(module, example.input, input);
    const std::string writes = describeWrites(module, module.takeWrites());
    const int32_t mode = module.intValue(0);
    out << "| " << code(zol::host::listChoiceName(module, 0, mode).value_or(std::to_string(mode))) << " | "
        << (settings.empty() ? "defaults" : settings) << " | " << inputText << " | " << writes << " | "
        << plain(example.note) << " |\n";
    for (const zol::host::HostFault& fault : host.faults()) {
      std::cerr << "module_reference: " << library.moduleName() << ": the host noted a fault: " << fault.describe()
                << "\n";
    }
  }
}

std::string reference(const std::vector<LoadedModule>& modules) {
  std::ostringstream out;
  out << "# ZOL converters: module reference\n\n"
      << "<!-- Written by module_reference from the built modules. Do not edit: regenerate with\n"
      << "     cmake --build build/native --target update-reference -->\n\n"
      << "Every module of the package, as the modules themselves describe it: the name, the about text, the\n"
      << "pins with the values a newly placed module has, and worked examples. Each example starts from a\n"
      << "newly placed module, makes the settings, gives the input, and lists what the module wrote in\n"
      << "answer, in the order it wrote it. Read-me for patch authors: [patch-authors.md](patch-authors.md).\n\n"
      << "List values are shown as the number of the choice with its name in brackets. In the passing modes\n"
      << "\"L\" is pin 1 and \"R\" is pin 2.\n\n";

  out << "| family | file | module |\n|---|---|---|\n";
  for (const LoadedModule& loaded : modules) {
    const std::string name = loaded.library->moduleName();
    out << "| " << loaded.examples->family << " | " << code(std::string(loaded.examples->file) + ".sem") << " | ["
        << plain(name) << "](#" << anchor(name) << ") |\n";
  }
  for (const LoadedModule& loaded : modules) {
    const Library& library = *loaded.library;
    out << "\n## " << plain(library.moduleName()) << "\n\n";
    out << "Module file: " << code(std::string(loaded.examples->file) + ".sem") << "\n\n";
    writeAboutText(out, library.aboutText());
    out << "### Pins\n\n";
    writePins(out, library);
    out << "\n### Examples\n\n";
    writeExamples(out, library, loaded.examples->examples);
  }
  return out.str();
}

// The modules to document, in the order of the examples table: the named ones, or all of them.
std::vector<const ModuleExamples*> chooseModules(const std::vector<ModuleExamples>& table,
                                                 const std::vector<std::string>& names) {
  std::vector<const ModuleExamples*> chosen;
  for (const std::string& name : names) {
    bool known = false;
    for (const ModuleExamples& examples : table) known = known || name == examples.file;
    if (!known) {
      throw std::runtime_error("there are no examples for " + name +
                               ": add them to the table in host/reference/module_reference.cpp");
    }
  }
  for (const ModuleExamples& examples : table) {
    bool named = names.empty();
    for (const std::string& name : names) named = named || name == examples.file;
    if (named) chosen.push_back(&examples);
  }
  return chosen;
}

int run(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string output;
  std::string directory;
  std::vector<std::string> names;
  for (size_t next = 0; next < arguments.size(); ++next) {
    if (arguments[next] == "--help") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (arguments[next] == "--output" && next + 1 < arguments.size()) {
      output = arguments[++next];
    } else if (arguments[next].rfind("--", 0) == 0) {
      std::fputs(usage, stderr);
      return 2;
    } else if (directory.empty()) {
      directory = arguments[next];
    } else {
      names.push_back(arguments[next]);
    }
  }
  if (directory.empty()) {
    std::fputs(usage, stderr);
    return 2;
  }

  static const std::vector<ModuleExamples> table = moduleExamples();
  std::vector<LoadedModule> modules;
  for (const ModuleExamples* examples : chooseModules(table, names)) {
    std::string error;
    auto library = Library::load(directory + "/" + examples->file + ".sem", error);
    if (!library) throw std::runtime_error(error);
    modules.push_back({examples, std::move(library)});
  }
  const std::string text = reference(modules);
  if (output.empty()) {
    std::cout << text;
    return std::cout.good() ? 0 : 1;
  }
  std::ofstream file(output, std::ios::binary);
  file << text;
  file.close();
  if (!file) throw std::runtime_error("cannot write " + output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "module_reference: %s\n", error.what());
    return 1;
  }
}
