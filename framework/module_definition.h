// What each deliverable states about itself: its name, its about text and how to make its objects.
// Exactly one definition per deliverable, named thisModule.
#pragma once

#include <new>

#include "about_text.h"
#include "audio_module_base.h"
#include "gui_module_base.h"

namespace zol {

struct ModuleDefinition {
  const char* name;  // also the id
  const char* about;
  GuiModuleBase* (*createGuiModule)();      // null when the object cannot be made
  AudioModuleBase* (*createAudioModule)();  // null when the object cannot be made
};

template <class Module>
GuiModuleBase* makeGuiModule() {
  try {
    return new (std::nothrow) Module();
  } catch (...) {
    return nullptr;
  }
}

template <class Module = ConverterAudioModule>
AudioModuleBase* makeAudioModule() {
  try {
    return new (std::nothrow) Module();
  } catch (...) {
    return nullptr;
  }
}

extern const ModuleDefinition thisModule;

}  // namespace zol

// Defines the deliverable's module. Usage:
//   ZOL_DEFINE_MODULE(ListToTextConverter, "ZOL GuiList2GuiText",
//                     ZOL_ABOUT("ZOL GuiList To GuiText - v1.1.0", "16-Dec-05", "First paragraph.", ...));
#define ZOL_DEFINE_MODULE(GuiClass, moduleName, aboutText)                                                 \
  const ::zol::ModuleDefinition zol::thisModule = {moduleName, aboutText, &::zol::makeGuiModule<GuiClass>, \
                                                   &::zol::makeAudioModule<>}
