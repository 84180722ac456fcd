// The whole loader on any bytes: read the file, map it, move it, bind its imports, set up its
// thread-local storage and run its start-up on a small budget, then unload it. Each input loads or
// ends in a LoadError that names the file in one line; a crash, a sanitizer report, another
// exception or a hang is a finding. Seeds: small modules of every kind that the loader tests build
// (loader_fuzz_seeds) and the shipped 32-bit modules, when a Windows build has made them.
#include <cstdint>
#include <span>
#include <string>

#include "emulation_error.h"
#include "fuzz_check.h"
#include "loaded_image.h"

namespace {

using namespace zol::emulation;
using zol::fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = "fuzzed.sem";
  LoadOptions options;
  options.blockBudget = 200'000;  // a start-up of the shipped modules takes a few thousand
  options.echoOutput = false;
  try {
    auto library = LoadedImage::load(std::span<const uint8_t>(data, size), name, options);
    check(library->attached(), "a loaded module is attached");
    try {
      library->unload();
    } catch (const GuestFault&) {
      // The module's own detach may fault: the host goes on, as it does after any call.
    }
  } catch (const LoadError& error) {
    const std::string message = error.what();
    check(message.rfind(name + ": ", 0) == 0, "a refusal names the file first");
    check(message.find('\n') == std::string::npos, "a refusal is one line");
  }
  return 0;
}
