// A scenario as compact bytes, for crash records: a parent process rebuilds from them the scenario
// that a child was running when it died.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "scenario.h"

namespace zol::semval {

std::string serializeScenario(const Scenario& scenario, size_t eventCount);
std::optional<Scenario> deserializeScenario(const std::string& bytes);

}  // namespace zol::semval
