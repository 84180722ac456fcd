# Shared by the two Windows toolchain files; ZOL_MINGW_PREFIX and ZOL_WINE_LOADERS are set before.
set(CMAKE_SYSTEM_NAME Windows)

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
set(ZOL_OBJDUMP ${ZOL_MINGW_PREFIX}-objdump)

# ctest runs the Windows test programs under Wine.
find_program(ZOL_WINE NAMES ${ZOL_WINE_LOADERS} PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT ZOL_WINE)
  find_program(ZOL_WINE NAMES wine)
endif()
if(ZOL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOL_WINE})
endif()
