// What module tests share: finding the deliverables next to the test program, loading each once.
// The environment variable ZOL_MODULE_DIRECTORY points the same tests at the modules of another
// build, e.g. the 32-bit Windows modules of build/win32/bin, which then run under emulation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pin_values.h"
#include "zol/host/host.h"
#include "zol/host/library.h"
#include "zol/host/module_records.h"

namespace zol::testing {

// The folder of the running test program, where the build puts the .sem files too.
std::string programDirectory();

// The folder of the modules under test: ZOL_MODULE_DIRECTORY if it is set, else programDirectory().
std::string moduleDirectory();

// moduleDirectory() + name + ".sem", e.g. modulePath("zol_gf2gi").
std::string modulePath(std::string_view name);

// The library of a deliverable, loaded on first use and kept for the whole test program.
const host::Library& library(std::string_view name);

// What getModuleProperties(index) answers and writes into a zeroed record, with the texts read from
// the module's memory (empty where a field is null).
struct ModuleAnswer {
  int32_t result = 0;
  host::PropertiesFields fields;
  std::string name;
  std::string id;
  std::string about;
};
ModuleAnswer moduleProperties(const host::Library& library, int32_t index = 0);

}  // namespace zol::testing
