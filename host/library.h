// A loaded .sem library and its two exports. Owns the library handle: unloads it when destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "boundary.h"
#include "module_properties.h"

namespace zol::host {

using GetModulePropertiesFunction = int32_t(ZOL_CDECL*)(int32_t index, ModuleProperties* properties);
using MakeModuleFunction = void*(ZOL_CDECL*)(int32_t index, int32_t type, HostCallback callback, void* hostData);

class Library {
public:
  // Loads the library at path; on failure returns null and says why in error.
  static std::unique_ptr<Library> load(const std::string& path, std::string& error);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::string& path() const { return path_; }
  GetModulePropertiesFunction getModuleProperties() const { return getModuleProperties_; }
  MakeModuleFunction makeModule() const { return makeModule_; }

  // Name and about text of module 0 (empty when the library does not give them).
  std::string moduleName() const;
  std::string aboutText() const;

private:
  Library() = default;

  std::string path_;
  void* handle_ = nullptr;
  GetModulePropertiesFunction getModuleProperties_ = nullptr;
  MakeModuleFunction makeModule_ = nullptr;
};

}  // namespace zol::host
