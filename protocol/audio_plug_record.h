/* The record through which the host reaches an audio-side module object. */
#pragma once

#include "boundary.h"

enum { ZOL_AUDIO_RECORD_MAGIC = 0x5345504C };

typedef void(ZOL_CDECL* ZolProcessRoutine)(void* object, int32_t offset, int32_t count);
typedef void(ZOL_CDECL* ZolEventRoutine)(void* object, intptr_t* event);

typedef struct ZolAudioPlugRecord {
  int32_t magic;
  int32_t version;
  void* hostData; /* stored unchanged, never read */
  void* object;   /* the owning module object */
  int32_t reserved1;
  ZolHostCallback dispatcher;
  ZolProcessRoutine processRoutine;
  ZolEventRoutine eventRoutine;
  int32_t reserved2[4];
} ZolAudioPlugRecord;

#if defined(__i386__)
ZOL_LAYOUT_CHECK(sizeof(ZolAudioPlugRecord) == 48);
ZOL_LAYOUT_CHECK(offsetof(ZolAudioPlugRecord, magic) == 0);
ZOL_LAYOUT_CHECK(offsetof(ZolAudioPlugRecord, version) == 4);
ZOL_LAYOUT_CHECK(offsetof(ZolAudioPlugRecord, hostData) == 8);
ZOL_LAYOUT_CHECK(offsetof(ZolAudioPlugRecord, object) == 12);
ZOL_LAYOUT_CHECK(offsetof(ZolAudioPlugRecord, reserved1) == 16);
ZOL_LAYOUT_CHECK(offsetof(ZolAudioPlugRecord, dispatcher) == 20);
ZOL_LAYOUT_CHECK(offsetof(ZolAudioPlugRecord, processRoutine) == 24);
ZOL_LAYOUT_CHECK(offsetof(ZolAudioPlugRecord, eventRoutine) == 28);
ZOL_LAYOUT_CHECK(offsetof(ZolAudioPlugRecord, reserved2) == 32);
#endif

#if defined(__cplusplus)
namespace zol {

inline constexpr int32_t audioRecordMagic = ZOL_AUDIO_RECORD_MAGIC;

using ProcessRoutine = ZolProcessRoutine;
using EventRoutine = ZolEventRoutine;
using AudioPlugRecord = ZolAudioPlugRecord;

}  // namespace zol
#endif
