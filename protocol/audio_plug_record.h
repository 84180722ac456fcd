// The record through which the host reaches an audio-side module object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "boundary.h"

namespace zol {

inline constexpr int32_t audioRecordMagic = 0x5345504C;

using ProcessRoutine = void(ZOL_CDECL*)(void* object, int32_t offset, int32_t count);
using EventRoutine = void(ZOL_CDECL*)(void* object, intptr_t* event);

struct AudioPlugRecord {
  int32_t magic;
  int32_t version;
  void* hostData;  // stored unchanged, never read
  void* object;    // the owning AudioModuleBase
  int32_t reserved1;
  HostCallback dispatcher;
  ProcessRoutine processRoutine;
  EventRoutine eventRoutine;
  int32_t reserved2[4];
};

#if defined(__i386__)
static_assert(sizeof(AudioPlugRecord) == 48);
static_assert(offsetof(AudioPlugRecord, magic) == 0);
static_assert(offsetof(AudioPlugRecord, version) == 4);
static_assert(offsetof(AudioPlugRecord, hostData) == 8);
static_assert(offsetof(AudioPlugRecord, object) == 12);
static_assert(offsetof(AudioPlugRecord, reserved1) == 16);
static_assert(offsetof(AudioPlugRecord, dispatcher) == 20);
static_assert(offsetof(AudioPlugRecord, processRoutine) == 24);
static_assert(offsetof(AudioPlugRecord, eventRoutine) == 28);
static_assert(offsetof(AudioPlugRecord, reserved2) == 32);
#endif

}  // namespace zol
