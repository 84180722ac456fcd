// The calling convention and the host callback shared by every record and export.
#pragma once

#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
#define ZOL_CDECL __cdecl
#else
#define ZOL_CDECL
#endif

#if defined(_WIN32)
#define ZOL_EXPORT extern "C" __declspec(dllexport)
#else
#define ZOL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace zol {

// The host's request entry, and the signature of both record dispatchers. The result is wide enough
// to carry an address (GetText, audio opcode 13).
using HostCallback = intptr_t(ZOL_CDECL*)(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                          float floatValue);

// Wide list-choices texts are UTF-16 code units on both targets (wchar_t on Windows is 16 bits).
using WideChar = char16_t;

}  // namespace zol
