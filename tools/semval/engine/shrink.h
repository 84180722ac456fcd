// Makes a failing event sequence as short as it will go: removes ever smaller runs of events as long
// as the failure still shows, so that the report shows only what is needed to cause it.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "scenario.h"

namespace zol::semval {

// stillFails is called with candidate sequences; at most `attempts` calls are made. The result fails
// too (it is the input when nothing shorter fails).
std::vector<Event> shrinkEvents(std::vector<Event> events,
                                const std::function<bool(const std::vector<Event>&)>& stillFails,
                                size_t attempts = 2000);

}  // namespace zol::semval
