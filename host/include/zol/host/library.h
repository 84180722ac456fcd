// A loaded .sem library: its two exports, the routines its records lead to, and the memory in which
// its records and texts live. Owns the library: unloads it when destroyed.
//
// Two kinds load from the same path, told apart by the file: a library built for this machine
// (an ELF shared object here, a DLL in the Windows builds), which shares the host's memory, and on
// Linux a 32-bit Windows module (PE32, i386), which runs in an emulated x86-32 machine of its own.
// The host reaches both through the same addresses-as-numbers interface: an Address is what the
// module would hold in a pointer (8 bytes natively on x86_64, 4 bytes in the emulated machine).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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
  // Makes the request that brings allocationCount() to number fail (as malloc does, with null); 0 for none.
  virtual void failAllocation(uint64_t number) = 0;
};

// The host's answer to a request from any module: the address space the record lives in (see
// Library::space), the record it came with and the arguments. Set by the host; the libraries route
// their callbacks here.
using RequestHandler = intptr_t (*)(const void* space, Address record, int32_t opcode, int32_t index, int32_t value,
                                    Address pointer, float floatValue);
void setRequestHandler(RequestHandler handler);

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
  // Which address space the module's addresses belong to: one for all native libraries, which share
  // the host's, and one of its own for each emulated module. A record is known by space and address.
  virtual const void* space() const = 0;

  // ---- The exports and the record routines, called with the module's addresses. For an emulated
  // module a fault (bad memory, a jump nowhere, abort, an endless loop) ends the call with a
  // ModuleFault.
  virtual int32_t getModuleProperties(int32_t index, Address properties) const = 0;
  // callback: hostCallback(), countingCallback() or callbackAddress(...) of this library.
  virtual Address makeModule(int32_t index, int32_t type, Address callback, Address hostData) const = 0;
  virtual intptr_t callDispatcher(Address dispatcher, Address record, int32_t opcode, int32_t index, int32_t value,
                                  Address pointer, float floatValue) const = 0;
  virtual void callProcessRoutine(Address routine, Address object, int32_t offset, int32_t count) const = 0;
  virtual void callEventRoutine(Address routine, Address object, Address event) const = 0;

  // ---- Functions of the host that the module can call, as addresses in its memory.
  // The host callback that hands every request to the request handler.
  virtual Address hostCallback() const = 0;
  // A host callback that only counts the requests it gets, for checks of what a module does before
  // the host has its record. countedRequests() only grows; compare it before and after.
  virtual Address countingCallback() const = 0;
  virtual int64_t countedRequests() const = 0;
  // A host callback of the caller's own, e.g. a measuring host's. One for each library (one shared
  // by the native ones); a new one replaces the last.
  using Callback = std::function<intptr_t(Address record, int32_t opcode, int32_t index, int32_t value, Address pointer,
                                          float floatValue)>;
  virtual Address callbackAddress(Callback callback) const = 0;
  // A routine that the module can call with one address argument (C convention), which hands it to
  // routine: for calls that a module makes through an address it was given. One for each library
  // (one shared by the native ones); a new routine replaces the last.
  virtual Address routineAddress(std::function<void(Address argument)> routine) const = 0;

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
  virtual ModuleHeap* heap() const = 0;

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
  // What the libraries' callbacks do with a request: hand it to the host's request handler.
  intptr_t answer(Address record, int32_t opcode, int32_t index, int32_t value, Address pointer,
                  float floatValue) const;

private:
  std::string path_;
};

}  // namespace zol::host
