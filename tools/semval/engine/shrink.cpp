#include "shrink.h"

namespace zol::semval {

std::vector<Event> shrinkEvents(std::vector<Event> events,
                                const std::function<bool(const std::vector<Event>&)>& stillFails, size_t attempts) {
  size_t chunk = events.size() / 2;
  if (chunk == 0) chunk = 1;
  size_t tried = 0;
  while (!events.empty() && tried < attempts) {
    bool removedAny = false;
    for (size_t start = 0; start < events.size() && tried < attempts;) {
      std::vector<Event> candidate;
      candidate.reserve(events.size());
      candidate.insert(candidate.end(), events.begin(), events.begin() + static_cast<std::ptrdiff_t>(start));
      const size_t end = start + chunk < events.size() ? start + chunk : events.size();
      candidate.insert(candidate.end(), events.begin() + static_cast<std::ptrdiff_t>(end), events.end());
      ++tried;
      if (stillFails(candidate)) {
        events = std::move(candidate);  // the same start now names the next run of events
        removedAny = true;
      } else {
        start += chunk;
      }
    }
    if (chunk == 1) {
      if (!removedAny) break;  // no single event can go: as short as it gets
    } else {
      chunk /= 2;
    }
  }
  return events;
}

}  // namespace zol::semval
