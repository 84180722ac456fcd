// What semval learns about a module by opening one new object of it: the pins it declares, their
// defaults and the choices of its lists, and from these what kind of module it is: one of the ZOL
// converters, or any other module, each driven through the pins it has.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zol/host/host.h"
#include "zol/host/library.h"

namespace zol::semval {

// A pin as the module declares it at a new open.
struct PinProfile {
  int32_t dataType = 0;
  int32_t direction = 0;
  std::string name;
};

// Whether a module is one of the ZOL converters: its name reads "ZOL Gui<left>2Gui<right>" with two of
// the host's type words (List, Text, Bool, Int, Float), pin 0 is the list parameter "Passing Mode"
// with the six passing modes, pin 1 an input of the left type and pin 2 an output of the right type.
// Only such a module is held to the converters' own rules (their names and about texts, the passing
// mode, the audio object's process notice); every other module only to what any module owes the host.
struct ConverterVerdict {
  bool converter = false;
  std::string reason;  // why it is or is not one, in words
};

// The rule above in one sentence, for --help and the reports.
extern const char* const converterRule;

// pinZeroChoices: the choices text a new module gives pin 0, as narrow text.
ConverterVerdict judgeConverter(const std::string& name, const std::vector<PinProfile>& pins,
                                const std::string& pinZeroChoices);

// The two type words of a converter name ("ZOL GuiList2GuiText": "List", "Text"); false when the
// name is not of that form.
bool converterTypes(const std::string& name, std::string& left, std::string& right);

// What semval learns about a module by opening one new object of it.
struct ModuleProfile {
  std::string name;  // module 0's name, as getModuleProperties gives it
  std::vector<PinProfile> pins;
  // A List pin that carries data (input or output), not a parameter: such modules rebuild lists at open.
  bool hasListDataPin = false;
  std::vector<host::SavedPin> defaults;  // the pins as a new module leaves them
  // For each list pin that a new module gives a choices text: the numbers of its choices.
  std::vector<std::vector<int32_t>> choiceValues;
  ConverterVerdict kind;
  // The pins whose changes the module takes in and acts on: a converter's two sides (pins 1 and 2),
  // any other module's inputs (its parameters when it has no input).
  std::vector<int32_t> drivenPins;
  // What the author sets: a converter's passing mode and the pins after its sides that are not
  // outputs; any other module's parameters.
  std::vector<int32_t> settingPins;

  bool converter() const { return kind.converter; }
  bool isPassingMode(int32_t pin) const { return kind.converter && pin == 0; }
  bool drives(int32_t pin) const;
  bool isSetting(int32_t pin) const;
  // Every pin, in the order in which an author touching every control reaches them: a converter's
  // passing mode and parameters first and its two sides last; any other module's parameters first,
  // then its inputs, then the rest.
  std::vector<int32_t> touchOrder() const;
};

// The numbers a choices text gives its entries: a written "=number", else one more than the last.
std::vector<int32_t> choiceNumbers(const std::string& choices);

// Loads a module as semval checks it: a text the host lends it (GetText) lasts only until its next
// request, as the boundary promises, so that a module that reads it later faults there. Null, with
// the reason in error, when it does not load.
std::unique_ptr<host::Library> loadForChecks(const std::string& path, std::string& error);

// Opens one new module in a throw-away host. Empty pins when the module declares none.
ModuleProfile profileModule(const host::Library& library);

// The profile of a module with these pins, name and pin 0 choices, as profileModule completes it.
void completeProfile(ModuleProfile& profile, const std::string& pinZeroChoices);

std::string describePin(const ModuleProfile& profile, int32_t pin);

}  // namespace zol::semval
