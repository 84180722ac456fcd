#include "zol/host/library.h"

#include <fstream>

#include "library_kinds.h"
#include "zol/host/library_probes.h"
#include "zol/host/module_records.h"

namespace zol::host {

namespace {

#if defined(ZOL_HOST_EMULATION)
// A Windows module begins with the DOS header's "MZ"; on Linux only the emulator can run one.
bool isWindowsModule(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char start[2] = {};
  return file.read(start, 2) && start[0] == 'M' && start[1] == 'Z';
}
#endif

}  // namespace

std::unique_ptr<Library> Library::load(const std::string& path, std::string& error) {
#if defined(ZOL_HOST_EMULATION)
  if (isWindowsModule(path)) return loadEmulatedLibrary(path, error);
#endif
  return loadNativeLibrary(path, error);
}

Address Library::readAddress(Address at) const {
  if (wordSize() == 4) return static_cast<uint32_t>(readInt32(at));
  uint64_t value = 0;
  read(at, &value, sizeof(value));
  return value;
}

int32_t Library::readInt32(Address at) const {
  int32_t value = 0;
  read(at, &value, sizeof(value));
  return value;
}

void Library::writeAddress(Address at, Address value) const {
  if (wordSize() == 4) {
    writeInt32(at, static_cast<int32_t>(value));
    return;
  }
  write(at, &value, sizeof(value));
}

void Library::writeInt32(Address at, int32_t value) const { write(at, &value, sizeof(value)); }

std::string Library::moduleName() const {
  ModuleBuffer properties(*this, propertiesLayout(wordSize()).size);
  if (getModuleProperties(0, properties.address()) == 0) return std::string();
  const Address name = readProperties(*this, properties.address()).name;
  return name != 0 ? readText(name) : std::string();
}

std::string Library::aboutText() const {
  ModuleBuffer properties(*this, propertiesLayout(wordSize()).size);
  if (getModuleProperties(0, properties.address()) == 0) return std::string();
  const Address about = readProperties(*this, properties.address()).about;
  return about != 0 ? readText(about) : std::string();
}

LibraryProbes& probesOf(const Library& library) {
  LibraryProbes* probes = library.probes();
  if (probes == nullptr) throw std::logic_error(library.path() + " offers no probes");
  return *probes;
}

}  // namespace zol::host
