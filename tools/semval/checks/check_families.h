// The checks of every family, each a function of the module's path and the run's settings; the
// catalogue in checks.cpp names them and says what each shows.
#pragma once

#include <string>

#include "checks.h"

namespace zol::semval {

// Identity and boundary (checks_identity.cpp).
CheckResult checkExports(const std::string& path, const Settings& settings);
CheckResult checkProperties(const std::string& path, const Settings& settings);
CheckResult checkMakeModule(const std::string& path, const Settings& settings);
CheckResult checkAudioObject(const std::string& path, const Settings& settings);
// The ZOL converters' own identity and audio object (checks_converters.cpp).
CheckResult checkConverterName(const std::string& path, const Settings& settings);
CheckResult checkAboutText(const std::string& path, const Settings& settings);
CheckResult checkProcessNotice(const std::string& path, const Settings& settings);

// Lifecycle (checks_lifecycle.cpp).
CheckResult checkLoadUnload(const std::string& path, const Settings& settings);
CheckResult checkObjectLifecycle(const std::string& path, const Settings& settings);

// Opens and restores (checks_opens.cpp).
CheckResult checkOpenWrites(const std::string& path, const Settings& settings);
CheckResult checkRestore(const std::string& path, const Settings& settings);
CheckResult checkMissingPins(const std::string& path, const Settings& settings);

// Conduct towards the host (checks_conduct.cpp).
CheckResult checkInertOpcodes(const std::string& path, const Settings& settings);
CheckResult checkReportModes(const std::string& path, const Settings& settings);
CheckResult checkRandomEvents(const std::string& path, const Settings& settings);

// Hostile values (checks_hostile.cpp).
CheckResult checkHostileTexts(const std::string& path, const Settings& settings);
CheckResult checkHostileNumbers(const std::string& path, const Settings& settings);
CheckResult checkHostileLists(const std::string& path, const Settings& settings);

// Allocation failure at every point (checks_allocation_failure.cpp).
CheckResult checkAllocationFailure(const std::string& path, const Settings& settings);

// Failing host requests (checks_host_failures.cpp).
CheckResult checkFailingHostRequests(const std::string& path, const Settings& settings);

}  // namespace zol::semval
