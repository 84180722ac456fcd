// What getModuleProperties reports, and what each deliverable states about itself.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zol {

inline constexpr int32_t sdkVersion = 2230;

// Owned by the host; the module fills name, id, about and sdkVersion only.
struct ModuleProperties {
  const char* name;
  const char* id;
  const char* about;
  void* hostOwned1;
  void* hostOwned2;
  int32_t sdkVersion;
};

// Each deliverable defines exactly one of these; the texts are constants of the library.
struct ModuleIdentity {
  const char* name;  // also the id
  const char* about;
};

#if defined(__i386__)
static_assert(sizeof(void*) == 4);
static_assert(sizeof(ModuleProperties) == 24);
static_assert(offsetof(ModuleProperties, name) == 0);
static_assert(offsetof(ModuleProperties, id) == 4);
static_assert(offsetof(ModuleProperties, about) == 8);
static_assert(offsetof(ModuleProperties, hostOwned1) == 12);
static_assert(offsetof(ModuleProperties, hostOwned2) == 16);
static_assert(offsetof(ModuleProperties, sdkVersion) == 20);
#endif

}  // namespace zol
