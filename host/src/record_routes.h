// Which handler answers the requests that come with each record of one library, and how many came
// with a record that none answers. Each kind of library keeps one behind its host callback; a record
// is only ever looked up, never read, so a stray address from a module is counted, not followed.
// A tree and not a hash table: a hash table keeps the buckets it grew to for the most objects ever
// open at once, so a library would hold memory for objects long closed.
#pragma once

#include <cstdint>
#include <map>

#include "zol/host/library.h"

namespace zol::host {

class RecordRoutes {
public:
  void route(Address record, RequestHandler* handler) {
    if (handler != nullptr) {
      handlers_[record] = handler;
    } else {
      handlers_.erase(record);
    }
  }

  intptr_t answer(Address record, int32_t opcode, int32_t index, int32_t value, Address pointer, float floatValue) {
    const auto found = handlers_.find(record);
    if (found == handlers_.end()) {
      ++strayRequests_;
      return 0;
    }
    return found->second->answerRequest(opcode, index, value, pointer, floatValue);
  }

  int64_t strayRequests() const { return strayRequests_; }

private:
  std::map<Address, RequestHandler*> handlers_;
  int64_t strayRequests_ = 0;
};

}  // namespace zol::host
