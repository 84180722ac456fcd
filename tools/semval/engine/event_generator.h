// Random events over the pins a module holds, with ordinary values mostly and hostile ones now and then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "module_profile.h"
#include "random.h"
#include "scenario.h"

namespace zol::semval {

class EventGenerator {
public:
  EventGenerator(const ModuleProfile& profile, uint64_t seed) : profile_(profile), random_(seed) {}

  // Only values a user can pick: list parameters take one of their choices, bools 0 or 1.
  void pickableValuesOnly() { pickableOnly_ = true; }

  // Which events beyond pin changes, wiring and reports a sequence may hold; none unless named.
  struct Mix {
    bool reportModes = false;  // changes of how the host reports writes
    bool reopen = false;       // closing and reopening the module
  };

  std::vector<Event> sequence(size_t length, Mix mix);
  Event valueFor(int32_t pin);
  Event event(Mix mix);
  Random& random() { return random_; }

private:
  TextSpec text();
  TextSpec choices();
  int32_t pin();
  int32_t setting();  // one of the pins the author sets

  const ModuleProfile& profile_;
  Random random_;
  bool pickableOnly_ = false;
};

}  // namespace zol::semval
