# Cross-build of the same sources as 64-bit Windows programs. Not shipped: it runs the Windows code
# paths (LoadLibrary, the ANSI code page, the Windows C runtime) under a 64-bit Wine on machines that
# cannot execute 32-bit code.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZOL_MINGW_PREFIX x86_64-w64-mingw32)
set(ZOL_WINE_LOADERS wine64)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
