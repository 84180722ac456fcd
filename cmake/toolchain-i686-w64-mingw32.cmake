# Cross-build of the 32-bit Windows deliverables; ctest runs the Windows test programs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZOL_MINGW_PREFIX i686-w64-mingw32)

# The posix thread model keeps std::mutex and friends available to GoogleTest.
find_program(ZOL_MINGW_CXX NAMES ${ZOL_MINGW_PREFIX}-g++-posix ${ZOL_MINGW_PREFIX}-g++ REQUIRED)
find_program(ZOL_MINGW_CC NAMES ${ZOL_MINGW_PREFIX}-gcc-posix ${ZOL_MINGW_PREFIX}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${ZOL_MINGW_CXX})
set(CMAKE_C_COMPILER ${ZOL_MINGW_CC})
set(CMAKE_RC_COMPILER ${ZOL_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZOL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ZOL_WINE NAMES wine wine32 wine-stable)
if(ZOL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOL_WINE})
endif()
set(ZOL_OBJDUMP ${ZOL_MINGW_PREFIX}-objdump)

# Double arithmetic in SSE registers, so that rounding matches the native build bit for bit
# (the x87 unit would compute in extended precision).
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
