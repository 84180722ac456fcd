// The two exports every deliverable offers the host. Compiled into each deliverable itself so that the
// linker keeps them.
#include <cstdint>

#include "module_definition.h"
#include "module_properties.h"
#include "protocol.h"

#if defined(_WIN32)
#include <windows.h>

// Accepts every notification and does no work of its own.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif

ZOL_EXPORT int32_t ZOL_CDECL getModuleProperties(int32_t index, zol::ModuleProperties* properties) {
  if (properties == nullptr) return 0;
  properties->sdkVersion = zol::sdkVersion;
  if (index != 0) return 0;
  properties->name = zol::thisModule.name;
  properties->id = zol::thisModule.name;
  properties->about = zol::thisModule.about;
  return 1;
}

ZOL_EXPORT void* ZOL_CDECL makeModule(int32_t index, int32_t type, zol::HostCallback callback, void* hostData) {
  if (index != 0) return nullptr;
  if (type == zol::code(zol::ObjectKind::Audio)) {
    zol::AudioModuleBase* module = zol::thisModule.createAudioModule();
    if (module == nullptr) return nullptr;
    module->attach(callback, hostData);
    return module->record();
  }
  if (type == zol::code(zol::ObjectKind::Gui)) {
    zol::GuiModuleBase* module = zol::thisModule.createGuiModule();
    if (module == nullptr) return nullptr;
    module->attach(callback, hostData);
    return module->record();
  }
  return nullptr;
}
