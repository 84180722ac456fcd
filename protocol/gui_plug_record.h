/* The record through which the host reaches a GUI-side module object. */
#pragma once

#include "boundary.h"

enum { ZOL_GUI_RECORD_MAGIC = 0x5345504D };

typedef struct ZolGuiPlugRecord {
  int32_t magic;
  int32_t version;
  ZolHostCallback dispatcher; /* same signature as the host callback; record is this record */
  void* hostData;             /* stored unchanged, never read */
  void* object;               /* the owning module object */
  int32_t reserved[5];
} ZolGuiPlugRecord;

#if defined(__i386__)
ZOL_LAYOUT_CHECK(sizeof(ZolGuiPlugRecord) == 40);
ZOL_LAYOUT_CHECK(offsetof(ZolGuiPlugRecord, magic) == 0);
ZOL_LAYOUT_CHECK(offsetof(ZolGuiPlugRecord, version) == 4);
ZOL_LAYOUT_CHECK(offsetof(ZolGuiPlugRecord, dispatcher) == 8);
ZOL_LAYOUT_CHECK(offsetof(ZolGuiPlugRecord, hostData) == 12);
ZOL_LAYOUT_CHECK(offsetof(ZolGuiPlugRecord, object) == 16);
ZOL_LAYOUT_CHECK(offsetof(ZolGuiPlugRecord, reserved) == 20);
#endif

#if defined(__cplusplus)
namespace zol {

inline constexpr int32_t guiRecordMagic = ZOL_GUI_RECORD_MAGIC;

using GuiPlugRecord = ZolGuiPlugRecord;

}  // namespace zol
#endif
