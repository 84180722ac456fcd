#include "zol/host/library.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "audio_plug_record.h"
#include "module_properties.h"
#include "zol/host/module_records.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace zol::host {

#if defined(ZOL_HOST_EMULATION)
// In emulated_module.cpp: a 32-bit Windows module in an emulated machine.
std::unique_ptr<Library> loadEmulatedLibrary(const std::string& path, std::string& error);
#endif

namespace {

RequestHandler& requestHandler() {
  static RequestHandler handler = nullptr;
  return handler;
}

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

// Every native library shares the host's memory, so one tag stands for all of them.
const char nativeSpace = 0;

int64_t& nativeCountedRequests() {
  static int64_t count = 0;
  return count;
}

intptr_t ZOL_CDECL countingCallbackFunction(void*, int32_t, int32_t, int32_t, void*, float) {
  ++nativeCountedRequests();
  return 0;
}

template <typename Pointer>
Pointer* pointer(Address address) {
  return reinterpret_cast<Pointer*>(static_cast<uintptr_t>(address));
}

Address address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

Library::Callback& nativeOwnCallback() {
  static Library::Callback callback;
  return callback;
}

intptr_t ZOL_CDECL callNativeOwnCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* argument,
                                         float floatValue) {
  if (!nativeOwnCallback()) return 0;
  try {
    return nativeOwnCallback()(address(record), opcode, index, value, address(argument), floatValue);
  } catch (...) {
    return 0;  // nothing of the host's may unwind through a module
  }
}

std::function<void(Address)>& nativeRoutine() {
  static std::function<void(Address)> routine;
  return routine;
}

void ZOL_CDECL callNativeRoutine(void* argument) {
  if (nativeRoutine()) nativeRoutine()(address(argument));
}

intptr_t ZOL_CDECL nativeCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                  float floatValue) {
  const RequestHandler handler = requestHandler();
  if (handler == nullptr) return 0;
  try {
    return handler(&nativeSpace, address(record), opcode, index, value, address(pointer), floatValue);
  } catch (...) {
    return 0;  // nothing of the host's may unwind through a module
  }
}

// A library built for this machine: it runs in the host's process and shares its memory.
class NativeLibrary final : public Library {
public:
  NativeLibrary(std::string path, void* handle, GetModulePropertiesFunction propertiesExport,
                MakeModuleFunction makeModuleExport)
      : Library(std::move(path)),
        handle_(handle),
        getModuleProperties_(propertiesExport),
        makeModule_(makeModuleExport) {}
  ~NativeLibrary() override { closeLibrary(handle_); }

  bool emulated() const override { return false; }
  unsigned wordSize() const override { return sizeof(void*); }
  const void* space() const override { return &nativeSpace; }

  int32_t getModuleProperties(int32_t index, Address properties) const override {
    return getModuleProperties_(index, pointer<ModuleProperties>(properties));
  }
  Address makeModule(int32_t index, int32_t type, Address callback, Address hostData) const override {
    const auto function = reinterpret_cast<HostCallback>(static_cast<uintptr_t>(callback));
    return address(makeModule_(index, type, function, pointer<void>(hostData)));
  }
  Address hostCallback() const override { return reinterpret_cast<uintptr_t>(&nativeCallback); }
  Address countingCallback() const override { return reinterpret_cast<uintptr_t>(&countingCallbackFunction); }
  int64_t countedRequests() const override { return nativeCountedRequests(); }
  Address callbackAddress(Callback callback) const override {
    nativeOwnCallback() = std::move(callback);
    return reinterpret_cast<uintptr_t>(&callNativeOwnCallback);
  }
  Address routineAddress(std::function<void(Address)> routine) const override {
    nativeRoutine() = std::move(routine);
    return reinterpret_cast<uintptr_t>(&callNativeRoutine);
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

  void read(Address from, void* out, size_t size) const override { std::memcpy(out, pointer<void>(from), size); }
  void write(Address to, const void* data, size_t size) const override { std::memcpy(pointer<void>(to), data, size); }
  std::string readText(Address text) const override { return pointer<const char>(text); }
  Address allocate(size_t size) const override { return address(std::calloc(1, size)); }
  void release(Address block) const override { std::free(pointer<void>(block)); }
  Address lendText(const std::string& text) const override { return address(text.c_str()); }
  ModuleHeap* heap() const override { return nullptr; }

private:
  void* handle_;
  GetModulePropertiesFunction getModuleProperties_;
  MakeModuleFunction makeModule_;
};

std::unique_ptr<Library> loadNative(const std::string& path, std::string& error) {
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
  return std::make_unique<NativeLibrary>(path, handle, getModuleProperties, makeModule);
}

#if defined(ZOL_HOST_EMULATION)
enum class ModuleKind { Windows, Elf, Neither };

// What the first bytes of the file say it is: a Windows module begins with the DOS header's "MZ",
// which only the emulator runs here, and a shared object with the ELF magic, which goes to dlopen.
// Anything else is refused here rather than by dlopen, which would call any file an ELF gone wrong.
ModuleKind moduleKind(const std::string& path, std::string& error) {
  std::error_code ignored;
  const auto status = std::filesystem::status(path, ignored);
  if (!std::filesystem::is_regular_file(status)) {
    // A device or a pipe could be read for ever; dlopen says why anything else cannot be opened.
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return ModuleKind::Elf;
    error = "cannot load " + path + ": not a regular file";
    return ModuleKind::Neither;
  }
  std::ifstream file(path, std::ios::binary);
  char start[4] = {};
  file.read(start, sizeof(start));
  const auto got = file.gcount();
  if (got >= 2 && start[0] == 'M' && start[1] == 'Z') return ModuleKind::Windows;
  constexpr char elfMagic[4] = {0x7F, 'E', 'L', 'F'};
  if (got == 4 && std::memcmp(start, elfMagic, 4) == 0) return ModuleKind::Elf;
  if (!file.is_open()) return ModuleKind::Elf;  // dlopen says why it cannot be read (no permission)
  error = "cannot load " + path + ": " +
          (got == 0 ? std::string("the file is empty")
                    : std::string("not a module: neither a 32-bit Windows module (PE32) nor an ELF shared object"));
  return ModuleKind::Neither;
}
#endif

}  // namespace

void setRequestHandler(RequestHandler handler) { requestHandler() = handler; }

std::unique_ptr<Library> Library::load(const std::string& path, std::string& error) {
#if defined(ZOL_HOST_EMULATION)
  switch (moduleKind(path, error)) {
    case ModuleKind::Windows: return loadEmulatedLibrary(path, error);
    case ModuleKind::Neither: return nullptr;
    case ModuleKind::Elf: break;
  }
#endif
  return loadNative(path, error);
}

intptr_t Library::answer(Address record, int32_t opcode, int32_t index, int32_t value, Address argument,
                         float floatValue) const {
  const RequestHandler handler = requestHandler();
  return handler != nullptr ? handler(space(), record, opcode, index, value, argument, floatValue) : 0;
}

Address Library::readAddress(Address at) const {
  if (wordSize() == 4) return static_cast<uint32_t>(readInt32(at));
  uint64_t value = 0;
  read(at, &value, sizeof(value));
  return value;
}

int32_t Library::readInt32(Address at) const {
  int32_t value = 0;
  read(at, &value, sizeof(value));
  return value;
}

void Library::writeAddress(Address at, Address value) const {
  if (wordSize() == 4) {
    writeInt32(at, static_cast<int32_t>(value));
    return;
  }
  write(at, &value, sizeof(value));
}

void Library::writeInt32(Address at, int32_t value) const { write(at, &value, sizeof(value)); }

std::string Library::moduleName() const {
  ModuleBuffer properties(*this, propertiesLayout(wordSize()).size);
  if (getModuleProperties(0, properties.address()) == 0) return std::string();
  const Address name = readProperties(*this, properties.address()).name;
  return name != 0 ? readText(name) : std::string();
}

std::string Library::aboutText() const {
  ModuleBuffer properties(*this, propertiesLayout(wordSize()).size);
  if (getModuleProperties(0, properties.address()) == 0) return std::string();
  const Address about = readProperties(*this, properties.address()).about;
  return about != 0 ? readText(about) : std::string();
}

}  // namespace zol::host
