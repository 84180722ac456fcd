// What a validator or a benchmark may do to a library beyond what a host does: count the requests
// that went astray, hand the module a routine of its own, make its heap fail, let lent texts expire. A library may
// offer these (Library::probes); a host never needs them. Single-threaded, like the library.
#pragma once

#include <cstdint>
#include <functional>

#include "zol/host/library.h"

namespace zol::host {

class LibraryProbes {
public:
  // Requests that came to the library's host callback with a record that nothing is routed to: a
  // module that passed another address than its record's, or that called back from makeModule before
  // the host had its record. Only grows; compare it before and after.
  virtual int64_t strayRequests() const = 0;
  // An address that the module can call as a routine with one address argument (C convention), which
  // hands the argument to routine: for calls that a module makes through an address it was given. One
  // for each library; a new routine replaces the last.
  virtual Address routineAddress(std::function<void(Address argument)> routine) = 0;
  // Makes the request for memory that brings the module's heap (Library::heap) to allocationCount()
  // number fail, as malloc does, with null; 0 for none. Does nothing where the host cannot see the heap.
  virtual void failAllocation(uint64_t number) = 0;
  // From now on a text lent for GetText can be read only until the next request of the library's
  // modules, as the boundary promises no more: then its memory becomes inaccessible, so that a module
  // that keeps the address and reads the text later faults at that read. Texts above 4 MiB are lent as
  // before. Costs a change of memory protection per request, so only validators ask for it.
  virtual void expireLentTexts() = 0;

protected:
  virtual ~LibraryProbes() = default;
};

// The probes of a library that must offer them; throws std::logic_error naming the library if it does not.
LibraryProbes& probesOf(const Library& library);

}  // namespace zol::host
