// The record through which the host reaches a GUI-side module object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "boundary.h"

namespace zol {

inline constexpr int32_t guiRecordMagic = 0x5345504D;

struct GuiPlugRecord {
  int32_t magic;
  int32_t version;
  HostCallback dispatcher;  // same signature as the host callback; record is this record
  void* hostData;           // stored unchanged, never read
  void* object;             // the owning GuiModuleBase
  int32_t reserved[5];
};

#if defined(__i386__)
static_assert(sizeof(GuiPlugRecord) == 40);
static_assert(offsetof(GuiPlugRecord, magic) == 0);
static_assert(offsetof(GuiPlugRecord, version) == 4);
static_assert(offsetof(GuiPlugRecord, dispatcher) == 8);
static_assert(offsetof(GuiPlugRecord, hostData) == 12);
static_assert(offsetof(GuiPlugRecord, object) == 16);
static_assert(offsetof(GuiPlugRecord, reserved) == 20);
#endif

}  // namespace zol
