/* The calling convention and the host callback shared by every record and export. Usable from C11
   as well as C++20: the C names carry the prefix Zol or ZOL_, and C++ sees the same words in the
   namespace zol. */
#pragma once

#if defined(__cplusplus)
#include <cstddef>
#include <cstdint>
#else
#include <stddef.h>
#include <stdint.h>
#endif

#if defined(_WIN32) && defined(__i386__)
#define ZOL_CDECL __cdecl
#else
#define ZOL_CDECL
#endif

#if defined(__cplusplus)
#define ZOL_EXTERN_C extern "C"
#else
#define ZOL_EXTERN_C
#endif

#if defined(_WIN32)
#define ZOL_EXPORT ZOL_EXTERN_C __declspec(dllexport)
#else
#define ZOL_EXPORT ZOL_EXTERN_C __attribute__((visibility("default")))
#endif

/* A compile-time check of the records' layout, in either language. */
#if defined(__cplusplus)
#define ZOL_LAYOUT_CHECK(condition) static_assert(condition, #condition)
#else
#define ZOL_LAYOUT_CHECK(condition) _Static_assert(condition, #condition)
#endif

/* The host's request entry, and the signature of both record dispatchers. The result is wide enough
   to carry an address (GetText, audio opcode 13). */
typedef intptr_t(ZOL_CDECL* ZolHostCallback)(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                             float floatValue);

/* Wide list-choices texts are UTF-16 code units on both targets (wchar_t on Windows is 16 bits). */
#if defined(__cplusplus)
typedef char16_t ZolWideChar;
#else
typedef uint16_t ZolWideChar;
#endif

#if defined(__cplusplus)
namespace zol {

using HostCallback = ZolHostCallback;
using WideChar = ZolWideChar;

}  // namespace zol
#endif
