#include "library.h"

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

}  // namespace

std::unique_ptr<Library> Library::load(const std::string& path, std::string& error) {
  void* handle = openLibrary(path, error);
  if (handle == nullptr) return nullptr;
  std::unique_ptr<Library> library(new Library());
  library->path_ = path;
  library->handle_ = handle;
  library->getModuleProperties_ =
      reinterpret_cast<GetModulePropertiesFunction>(findSymbol(handle, "getModuleProperties"));
  library->makeModule_ = reinterpret_cast<MakeModuleFunction>(findSymbol(handle, "makeModule"));
  if (library->getModuleProperties_ == nullptr || library->makeModule_ == nullptr) {
    error = path + " is not a module: it does not export getModuleProperties and makeModule";
    return nullptr;
  }
  return library;
}

Library::~Library() {
  if (handle_ != nullptr) closeLibrary(handle_);
}

std::string Library::moduleName() const {
  ModuleProperties properties{};
  if (getModuleProperties_(0, &properties) == 0 || properties.name == nullptr) return std::string();
  return properties.name;
}

std::string Library::aboutText() const {
  ModuleProperties properties{};
  if (getModuleProperties_(0, &properties) == 0 || properties.about == nullptr) return std::string();
  return properties.about;
}

}  // namespace zol::host
