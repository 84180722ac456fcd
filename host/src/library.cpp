#include "zol/host/library.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "library_kinds.h"
#include "zol/host/library_probes.h"
#include "zol/host/module_records.h"

namespace zol::host {

namespace {

#if defined(ZOL_HOST_EMULATION)
enum class ModuleKind { Windows, Elf, Neither };

// What the first bytes of the file say it is: a Windows module begins with the DOS header's "MZ",
// which only the emulator runs here, and a shared object with the ELF magic, which goes to dlopen.
// Anything else is refused here rather than by dlopen, which would call any file an ELF gone wrong.
ModuleKind moduleKind(const std::string& path, std::string& error) {
  std::error_code ignored;
  const auto status = std::filesystem::status(path, ignored);
  if (!std::filesystem::is_regular_file(status)) {
    // A device or a pipe could be read for ever; dlopen says why anything else cannot be opened.
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return ModuleKind::Elf;
    error = "cannot load " + path + ": not a regular file";
    return ModuleKind::Neither;
  }
  std::ifstream file(path, std::ios::binary);
  char start[4] = {};
  file.read(start, sizeof(start));
  const auto got = file.gcount();
  if (got >= 2 && start[0] == 'M' && start[1] == 'Z') return ModuleKind::Windows;
  constexpr char elfMagic[4] = {0x7F, 'E', 'L', 'F'};
  if (got == 4 && std::memcmp(start, elfMagic, 4) == 0) return ModuleKind::Elf;
  if (!file.is_open()) return ModuleKind::Elf;  // dlopen says why it cannot be read (no permission)
  error = "cannot load " + path + ": " +
          (got == 0 ? std::string("the file is empty")
                    : std::string("not a module: neither a 32-bit Windows module (PE32) nor an ELF shared object"));
  return ModuleKind::Neither;
}
#endif

}  // namespace

std::unique_ptr<Library> Library::load(const std::string& path, std::string& error) {
#if defined(ZOL_HOST_EMULATION)
  switch (moduleKind(path, error)) {
    case ModuleKind::Windows: return loadEmulatedLibrary(path, error);
    case ModuleKind::Neither: return nullptr;
    case ModuleKind::Elf: break;
  }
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
