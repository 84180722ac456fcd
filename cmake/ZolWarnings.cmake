# The warnings every target of ours compiles with. They become errors only where we choose it: the
# presets and the test command switch ZOL_WARNINGS_AS_ERRORS on, so that our own builds stay clean,
# while a plain build with another compiler or other flags still succeeds and only warns.
option(ZOL_WARNINGS_AS_ERRORS "Treat compiler warnings in the project's own targets as errors" OFF)

add_library(zol_warnings INTERFACE)
target_compile_options(zol_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wcast-align
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast>
  $<$<BOOL:${ZOL_WARNINGS_AS_ERRORS}>:-Werror>)

# Windows programs and deliverables carry their own C++ runtime: a .sem may import system DLLs only.
add_library(zol_static_runtime INTERFACE)
if(WIN32)
  target_link_options(zol_static_runtime INTERFACE -static -static-libgcc -static-libstdc++)
endif()
