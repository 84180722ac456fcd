// A scenario in words, for reports: how it starts, what fails, each event.
#pragma once

#include <string>
#include <vector>

#include "scenario.h"

namespace zol::semval {

std::string describeEvent(const Event& event);
std::string describeStart(const Start& start);
// "allocation 17 failing", "the host answering GetText #3 with null", "the host losing what the module
// writes during event 4"; empty without a fault.
std::string describeFault(const Fault& fault);
// The numbered lines of a report: how the scenario starts and each event.
std::vector<std::string> describeScenario(const Scenario& scenario);

}  // namespace zol::semval
