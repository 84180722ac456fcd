// The kinds of library that Library::load tells apart by the file, each in its own source file.
#pragma once

#include <memory>
#include <string>

#include "zol/host/library.h"

namespace zol::host {

// A library built for this machine, in the host's process (native_library.cpp).
std::unique_ptr<Library> loadNativeLibrary(const std::string& path, std::string& error);

#if defined(ZOL_HOST_EMULATION)
// A 32-bit Windows module in an emulated machine of its own (emulated_library.cpp).
std::unique_ptr<Library> loadEmulatedLibrary(const std::string& path, std::string& error);
#endif

}  // namespace zol::host
