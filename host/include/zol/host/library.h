// A loaded .sem library: its two exports, the routines its records lead to, the requests its modules
// send back, and the memory in which its records and texts live. Owns the library: unloads it when
// destroyed. Single-threaded, like the host that uses it.
//
// Two kinds load from the same path, told apart by the file: a library built for this machine
// (an ELF shared object here, a DLL in the Windows builds), which shares the host's memory, and on
// Linux a 32-bit Windows module (PE32, i386), which runs in an emulated x86-32 machine of its own.
// The host reaches both through the same addresses-as-numbers interface: an Address is what the
// module would hold in a pointer (8 bytes natively on x86_64, 4 bytes in the emulated machine).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "boundary.h"

namespace zol::host {

using Address = uint64_t;

// A call into an emulated module that the module ended with a fault of its own: memory it does not
// own, a jump nowhere, abort, an endless loop. The module crashed; the host did not, and goes on.
// The message names the module and the call.
class ModuleFault : public std::runtime_error {
public:
  explicit ModuleFault(const std::string& message, bool endlessLoop = false)
      : std::runtime_error(message), endlessLoop_(endlessLoop) {}
  // The call ran past its budget: the module hangs rather than crashes.
  bool endlessLoop() const { return endlessLoop_; }

private:
  bool endlessLoop_;
};

// How a module's heap stands, where the host can see it (the emulated modules' heap).
class ModuleHeap {
public:
  virtual ~ModuleHeap() = default;
  virtual size_t liveBlocks() const = 0;
  virtual uint64_t liveBytes() const = 0;
  // Every request for memory so far, failed ones included.
  virtual uint64_t allocationCount() const = 0;
};

// The host's side of one module object: it answers the requests that come with the object's record.
// Routed to a record with Library::routeRequests; the library calls it while the module runs.
class RequestHandler {
public:
  // pointer is an address in the module's library.
  virtual intptr_t answerRequest(int32_t opcode, int32_t index, int32_t value, Address pointer, float floatValue) = 0;

protected:
  virtual ~RequestHandler() = default;
};

class LibraryProbes;

class Library {
public:
  // Loads the library at path; on failure returns null and says why in error.
  static std::unique_ptr<Library> load(const std::string& path, std::string& error);
  virtual ~Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::string& path() const { return path_; }
  // True for a 32-bit Windows module that runs in the emulator.
  virtual bool emulated() const = 0;
  // Bytes of an address in the module's records.
  virtual unsigned wordSize() const = 0;

  // ---- The exports and the record routines, called with the module's addresses. For an emulated
  // module a fault (bad memory, a jump nowhere, abort, an endless loop) ends the call with a
  // ModuleFault.
  virtual int32_t getModuleProperties(int32_t index, Address properties) const = 0;
  // callback: normally hostCallback().
  virtual Address makeModule(int32_t index, int32_t type, Address callback, Address hostData) const = 0;
  virtual intptr_t callDispatcher(Address dispatcher, Address record, int32_t opcode, int32_t index, int32_t value,
                                  Address pointer, float floatValue) const = 0;
  virtual void callProcessRoutine(Address routine, Address object, int32_t offset, int32_t count) const = 0;
  virtual void callEventRoutine(Address routine, Address object, Address event) const = 0;

  // ---- The requests of the library's modules. Each library has a host callback of its own, which
  // finds the handler routed to the record a request comes with; a request with a record that nothing
  // is routed to is answered 0 and counted (LibraryProbes::strayRequests), never followed.
  virtual Address hostCallback() const = 0;
  // From now on the requests that come with record go to handler (not owned; it must outlive the
  // route); null ends the route. Routes are the library's bookkeeping, not its modules' state.
  virtual void routeRequests(Address record, RequestHandler* handler) const = 0;

  // ---- The module's memory. Reads and writes check the range in an emulated module (a bad one
  // throws ModuleFault); in a native one they trust the address, as the real host does.
  virtual void read(Address address, void* out, size_t size) const = 0;
  virtual void write(Address address, const void* data, size_t size) const = 0;
  virtual std::string readText(Address address) const = 0;
  // Memory the module may read and write, owned by the host: records the module fills, buffers,
  // events. Zeroed. Released by release().
  virtual Address allocate(size_t size) const = 0;
  virtual void release(Address address) const = 0;
  // Where the module finds text, NUL-terminated, until the next lendText of this library. A native
  // library lends the string's own characters, which must stay unchanged as long.
  virtual Address lendText(const std::string& text) const = 0;
  // The module's heap, if the host can see it.
  virtual const ModuleHeap* heap() const = 0;

  // What only validators and benchmarks need (see library_probes.h); null where the library offers none.
  virtual LibraryProbes* probes() const = 0;

  // Runs the module's own teardown now (natively the unloading of the shared object, emulated the
  // DLL's detach), so that a tool can report a fault in it: an emulated module's fault throws
  // ModuleFault. Afterwards the library may only be destroyed. Once only; the destructor unloads
  // quietly when this was not called.
  virtual void unload() = 0;

  // Words of the module's width.
  Address readAddress(Address address) const;
  int32_t readInt32(Address address) const;
  void writeAddress(Address address, Address value) const;
  void writeInt32(Address address, int32_t value) const;

  // Name and about text of module 0 (empty when the library does not give them).
  std::string moduleName() const;
  std::string aboutText() const;

protected:
  explicit Library(std::string path) : path_(std::move(path)) {}

private:
  std::string path_;
};

}  // namespace zol::host
