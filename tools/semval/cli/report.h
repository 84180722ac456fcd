// The table a person reads and the JSON file a tool reads.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "checks.h"

namespace zol::semval {

struct ModuleReport {
  std::string path;
  std::vector<CheckResult> checks;
  bool passed() const;
};

void printModuleTable(std::ostream& out, const ModuleReport& module, bool verbose);
std::string toJson(const std::vector<ModuleReport>& modules, const Settings& settings);

}  // namespace zol::semval
