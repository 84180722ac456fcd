// semhost's patch reader on any bytes: it either refuses them at a line of the file, or reads a
// patch that writes and reads back as the same patch, whose text is printable ASCII, and that writes
// the same text again.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "patch_file.h"

namespace {

using zol::fuzz::check;

bool samePins(const std::vector<zol::host::SavedPin>& a, const std::vector<zol::host::SavedPin>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].dataType != b[i].dataType || a[i].direction != b[i].direction || a[i].name != b[i].name ||
        a[i].bits != b[i].bits || a[i].text != b[i].text || a[i].choices != b[i].choices) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = zol::fuzz::textOf(data, size);
  zol::semhost::Patch patch;
  try {
    patch = zol::semhost::readPatch(text);
  } catch (const zol::semhost::PatchError& error) {
    size_t lines = 1;
    for (const char c : text) lines += c == '\n' ? 1u : 0u;
    check(error.line() >= 1 && static_cast<size_t>(error.line()) <= lines, "a refusal names no line of the file");
    check(!error.message().empty(), "a refusal says nothing");
    return 0;
  }
  check(!patch.modules.empty(), "a patch without modules was read");
  const std::string written = zol::semhost::writePatch(patch);
  for (const char c : written) check(c == '\n' || (c >= 0x20 && c < 0x7F), "the written patch is not printable ASCII");
  zol::semhost::Patch again;
  try {
    again = zol::semhost::readPatch(written);
  } catch (const zol::semhost::PatchError&) {
    check(false, "a written patch does not read back");
  }
  check(again.modules.size() == patch.modules.size(), "modules lost or gained");
  for (size_t i = 0; i < patch.modules.size(); ++i) {
    check(again.modules[i].fileName == patch.modules[i].fileName, "a file name changed");
    check(samePins(again.modules[i].pins, patch.modules[i].pins), "a pin changed");
  }
  check(again.wires.size() == patch.wires.size(), "wires lost or gained");
  for (size_t i = 0; i < patch.wires.size(); ++i) {
    const auto& a = patch.wires[i];
    const auto& b = again.wires[i];
    check(a.sourceModule == b.sourceModule && a.sourcePin == b.sourcePin && a.module == b.module && a.pin == b.pin,
          "a wire changed");
  }
  check(zol::semhost::writePatch(again) == written, "writing again gives another text");
  return 0;
}
