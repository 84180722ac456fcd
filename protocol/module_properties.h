/* What getModuleProperties reports, and what each deliverable states about itself. */
#pragma once

#include "boundary.h"

enum { ZOL_SDK_VERSION = 2230 };

/* Owned by the host; the module fills name, id, about and sdkVersion only. */
typedef struct ZolModuleProperties {
  const char* name;
  const char* id;
  const char* about;
  void* hostOwned1;
  void* hostOwned2;
  int32_t sdkVersion;
} ZolModuleProperties;

#if defined(__i386__)
ZOL_LAYOUT_CHECK(sizeof(void*) == 4);
ZOL_LAYOUT_CHECK(sizeof(ZolModuleProperties) == 24);
ZOL_LAYOUT_CHECK(offsetof(ZolModuleProperties, name) == 0);
ZOL_LAYOUT_CHECK(offsetof(ZolModuleProperties, id) == 4);
ZOL_LAYOUT_CHECK(offsetof(ZolModuleProperties, about) == 8);
ZOL_LAYOUT_CHECK(offsetof(ZolModuleProperties, hostOwned1) == 12);
ZOL_LAYOUT_CHECK(offsetof(ZolModuleProperties, hostOwned2) == 16);
ZOL_LAYOUT_CHECK(offsetof(ZolModuleProperties, sdkVersion) == 20);
#endif

#if defined(__cplusplus)
namespace zol {

inline constexpr int32_t sdkVersion = ZOL_SDK_VERSION;

using ModuleProperties = ZolModuleProperties;

// Each deliverable defines exactly one of these; the texts are constants of the library.
struct ModuleIdentity {
  const char* name;  // also the id
  const char* about;
};

}  // namespace zol
#endif
