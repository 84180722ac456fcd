// A library built for this machine: it runs in the host's process and shares its memory, so the host
// hands it plain C function addresses. A C function carries no context, so each loaded native
// library takes one slot of a fixed pool of host callbacks and routines, each of which knows its slot
// and through it the library that owns it; the library's own routes then find the handler of a record.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "audio_plug_record.h"
#include "lent_text_pages.h"
#include "library_kinds.h"
#include "module_properties.h"
#include "record_routes.h"
#include "zol/host/library_probes.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace zol::host {
namespace {

#if defined(_WIN32)
void* openLibrary(const std::string& path, std::string& error) {
  HMODULE handle = LoadLibraryA(path.c_str());
  if (handle == nullptr) error = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
  return reinterpret_cast<void*>(handle);
}
void* findSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* openLibrary(const std::string& path, std::string& error) {
  // A name without a slash would be searched for on the library path; the user means a file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = "cannot load " + path + (reason != nullptr ? std::string(": ") + reason : std::string());
  }
  return handle;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeLibrary(void* handle) { dlclose(handle); }
#endif

using GetModulePropertiesFunction = int32_t(ZOL_CDECL*)(int32_t index, ModuleProperties* properties);
using MakeModuleFunction = void*(ZOL_CDECL*)(int32_t index, int32_t type, HostCallback callback, void* hostData);
using Routine = void(ZOL_CDECL*)(void* argument);

template <typename Pointer>
Pointer* pointer(Address address) {
  return reinterpret_cast<Pointer*>(static_cast<uintptr_t>(address));
}

Address address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// How many native libraries one process can hold loaded at once: one slot of host functions each.
constexpr size_t slotCount = 128;

// The addresses of a slot's host functions (defined below, with the pool).
Address slotCallback(size_t slot);
Address slotRoutine(size_t slot);
void releaseSlot(size_t slot);

// The probes of one native library: its routes' count of strays, the routine of its slot, and the
// pages its lent texts expire in.
class NativeProbes final : public LibraryProbes {
public:
  NativeProbes(const RecordRoutes& routes, size_t slot) : routes_(routes), slot_(slot) {}

  int64_t strayRequests() const override { return routes_.strayRequests(); }
  Address routineAddress(std::function<void(Address)> routine) override {
    routine_ = std::move(routine);
    return slotRoutine(slot_);
  }
  // A native module allocates from the process's heap, which the host cannot see.
  void failAllocation(uint64_t) override {}
  void expireLentTexts() override {
    if (!lentTexts_) lentTexts_ = std::make_unique<LentTextPages>();
  }

  void runRoutine(Address argument) const {
    if (routine_) routine_(argument);
  }
  // Where lent texts expire; null unless asked for.
  LentTextPages* lentTexts() const { return lentTexts_.get(); }

private:
  const RecordRoutes& routes_;
  size_t slot_;
  std::function<void(Address)> routine_;
  std::unique_ptr<LentTextPages> lentTexts_;
};

class NativeLibrary final : public Library {
public:
  NativeLibrary(std::string path, void* handle, size_t slot, GetModulePropertiesFunction propertiesExport,
                MakeModuleFunction makeModuleExport)
      : Library(std::move(path)),
        handle_(handle),
        slot_(slot),
        getModuleProperties_(propertiesExport),
        makeModule_(makeModuleExport),
        probes_(routes_, slot) {}
  ~NativeLibrary() override {
    unload();
    releaseSlot(slot_);
  }
  void unload() override {
    if (handle_ != nullptr) closeLibrary(std::exchange(handle_, nullptr));
  }

  bool emulated() const override { return false; }
  unsigned wordSize() const override { return sizeof(void*); }

  int32_t getModuleProperties(int32_t index, Address properties) const override {
    return getModuleProperties_(index, pointer<ModuleProperties>(properties));
  }
  Address makeModule(int32_t index, int32_t type, Address callback, Address hostData) const override {
    const auto function = reinterpret_cast<HostCallback>(static_cast<uintptr_t>(callback));
    return address(makeModule_(index, type, function, pointer<void>(hostData)));
  }
  intptr_t callDispatcher(Address dispatcher, Address record, int32_t opcode, int32_t index, int32_t value,
                          Address argument, float floatValue) const override {
    const auto function = reinterpret_cast<HostCallback>(static_cast<uintptr_t>(dispatcher));
    return function(pointer<void>(record), opcode, index, value, pointer<void>(argument), floatValue);
  }
  void callProcessRoutine(Address routine, Address object, int32_t offset, int32_t count) const override {
    reinterpret_cast<ProcessRoutine>(static_cast<uintptr_t>(routine))(pointer<void>(object), offset, count);
  }
  void callEventRoutine(Address routine, Address object, Address event) const override {
    reinterpret_cast<EventRoutine>(static_cast<uintptr_t>(routine))(pointer<void>(object), pointer<intptr_t>(event));
  }

  Address hostCallback() const override { return slotCallback(slot_); }
  void routeRequests(Address record, RequestHandler* handler) const override { routes_.route(record, handler); }

  void read(Address from, void* out, size_t size) const override { std::memcpy(out, pointer<void>(from), size); }
  void write(Address to, const void* data, size_t size) const override { std::memcpy(pointer<void>(to), data, size); }
  std::string readText(Address text) const override { return pointer<const char>(text); }
  Address allocate(size_t size) const override { return address(std::calloc(1, size)); }
  void release(Address block) const override { std::free(pointer<void>(block)); }
  Address lendText(const std::string& text) const override {
    if (LentTextPages* pages = probes_.lentTexts()) {
      if (const char* lent = pages->lend(text)) return address(lent);
    }
    return address(text.c_str());
  }
  const ModuleHeap* heap() const override { return nullptr; }

  LibraryProbes* probes() const override { return &probes_; }

  // What the slot's host functions do. Nothing of the host's may unwind through a module.
  intptr_t answer(void* record, int32_t opcode, int32_t index, int32_t value, void* argument, float floatValue) {
    // A text lent for GetText lasts until the module's next request.
    if (LentTextPages* pages = probes_.lentTexts()) pages->expire();
    try {
      return routes_.answer(address(record), opcode, index, value, address(argument), floatValue);
    } catch (...) {
      return 0;
    }
  }
  void runRoutine(void* argument) {
    try {
      probes_.runRoutine(address(argument));
    } catch (...) {
    }
  }

private:
  void* handle_;
  size_t slot_;
  GetModulePropertiesFunction getModuleProperties_;
  MakeModuleFunction makeModule_;
  mutable RecordRoutes routes_;
  mutable NativeProbes probes_;
};

// Which library owns each slot; null for a free one. Written when a library loads or unloads, read
// by the slot's host functions, which only run while their library is loaded.
std::array<NativeLibrary*, slotCount> slotOwners{};
std::mutex slotOwnersChanging;

template <size_t slot>
intptr_t ZOL_CDECL callbackOfSlot(void* record, int32_t opcode, int32_t index, int32_t value, void* argument,
                                  float floatValue) {
  NativeLibrary* owner = slotOwners[slot];
  return owner != nullptr ? owner->answer(record, opcode, index, value, argument, floatValue) : 0;
}

template <size_t slot>
void ZOL_CDECL routineOfSlot(void* argument) {
  if (NativeLibrary* owner = slotOwners[slot]) owner->runRoutine(argument);
}

template <size_t... slots>
constexpr std::array<HostCallback, slotCount> callbacksOf(std::index_sequence<slots...>) {
  return {&callbackOfSlot<slots>...};
}

template <size_t... slots>
constexpr std::array<Routine, slotCount> routinesOf(std::index_sequence<slots...>) {
  return {&routineOfSlot<slots>...};
}

constexpr std::array<HostCallback, slotCount> slotCallbacks = callbacksOf(std::make_index_sequence<slotCount>{});
constexpr std::array<Routine, slotCount> slotRoutines = routinesOf(std::make_index_sequence<slotCount>{});

Address slotCallback(size_t slot) { return reinterpret_cast<uintptr_t>(slotCallbacks[slot]); }

Address slotRoutine(size_t slot) { return reinterpret_cast<uintptr_t>(slotRoutines[slot]); }

void releaseSlot(size_t slot) {
  const std::lock_guard lock(slotOwnersChanging);
  slotOwners[slot] = nullptr;
}

}  // namespace

std::unique_ptr<Library> loadNativeLibrary(const std::string& path, std::string& error) {
  // A free slot is found before the file is opened, so that a process that holds as many libraries
  // as it can runs none of the start-up code of one more.
  const std::lock_guard lock(slotOwnersChanging);
  const auto freeSlot = std::find(slotOwners.begin(), slotOwners.end(), nullptr);
  if (freeSlot == slotOwners.end()) {
    error = "cannot load " + path + ": " + std::to_string(slotCount) +
            " native libraries are loaded already, as many as one process can hold";
    return nullptr;
  }
  void* handle = openLibrary(path, error);
  if (handle == nullptr) return nullptr;
  const auto getModuleProperties =
      reinterpret_cast<GetModulePropertiesFunction>(findSymbol(handle, "getModuleProperties"));
  const auto makeModule = reinterpret_cast<MakeModuleFunction>(findSymbol(handle, "makeModule"));
  if (getModuleProperties == nullptr || makeModule == nullptr) {
    closeLibrary(handle);
    error = "cannot load " + path + ": not a module: it does not export getModuleProperties and makeModule";
    return nullptr;
  }
  const auto slot = static_cast<size_t>(freeSlot - slotOwners.begin());
  auto library = std::make_unique<NativeLibrary>(path, handle, slot, getModuleProperties, makeModule);
  *freeSlot = library.get();
  return library;
}

}  // namespace zol::host
