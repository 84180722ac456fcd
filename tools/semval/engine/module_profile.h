// What semval learns about a module by opening one new object of it: the pins it declares, their
// defaults and the choices of its lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zol/host/host.h"

namespace zol::semval {

// A pin as the module declares it at a new open.
struct PinProfile {
  int32_t dataType = 0;
  int32_t direction = 0;
  std::string name;
};

// What semval learns about a module by opening one new object of it.
struct ModuleProfile {
  std::vector<PinProfile> pins;
  // A List pin that carries data (input or output), not a parameter: such modules rebuild lists at open.
  bool hasListDataPin = false;
  std::vector<host::SavedPin> defaults;  // the pins as a new module leaves them
  // For each list pin that a new module gives a choices text: the numbers of its choices.
  std::vector<std::vector<int32_t>> choiceValues;
};

// The numbers a choices text gives its entries: a written "=number", else one more than the last.
std::vector<int32_t> choiceNumbers(const std::string& choices);

// Opens one new module in a throw-away host. Empty pins when the module declares none.
ModuleProfile profileModule(const host::Library& library);

std::string describePin(const ModuleProfile& profile, int32_t pin);

}  // namespace zol::semval
