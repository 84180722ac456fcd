// What module tests share: finding the deliverables next to the test program, loading each once.
#pragma once

#include <string>
#include <string_view>

#include "host.h"
#include "library.h"
#include "pin_values.h"

namespace zol::testing {

// The folder of the running test program, where the build puts the .sem files too.
std::string programDirectory();

// programDirectory() + name + ".sem", e.g. modulePath("zol_gf2gi").
std::string modulePath(std::string_view name);

// The library of a deliverable, loaded on first use and kept for the whole test program.
const host::Library& library(std::string_view name);

}  // namespace zol::testing
