# Warnings are errors on both targets.
add_library(zol_warnings INTERFACE)
target_compile_options(zol_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wcast-align
  -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast -Werror)

# Windows programs and deliverables carry their own C++ runtime: a .sem may import system DLLs only.
add_library(zol_static_runtime INTERFACE)
if(WIN32)
  target_link_options(zol_static_runtime INTERFACE -static -static-libgcc -static-libstdc++)
endif()
