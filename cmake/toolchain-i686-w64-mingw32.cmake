# Cross-build of the 32-bit Windows deliverables (what patch authors install).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZOL_MINGW_PREFIX i686-w64-mingw32)
set(ZOL_WINE_LOADERS wine)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)

# Double arithmetic in SSE registers, so that rounding matches the other builds bit for bit
# (the x87 unit would compute in extended precision).
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
