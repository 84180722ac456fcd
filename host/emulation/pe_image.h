// A 32-bit Windows DLL (PE32, machine i386) read from its file and laid out as it lies in memory at
// its preferred base, with what the loader needs: sections and their protections, imports, exports,
// base relocations and the thread-local storage directory. Nothing here runs or maps anything.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zol::emulation {

// Page protections as bits, the same values as the emulator's.
enum Protection : uint32_t {
  ProtectionNone = 0,
  ProtectionRead = 1,
  ProtectionWrite = 2,
  ProtectionExecute = 4,
};

struct PeSection {
  std::string name;
  uint32_t virtualAddress = 0;  // relative to the image base
  uint32_t mappedSize = 0;      // in memory, whole pages
  uint32_t protection = ProtectionNone;
};

struct PeImport {
  std::string library;   // as the file names it, e.g. "KERNEL32.dll"
  std::string function;  // empty when imported by ordinal
  uint16_t ordinal = 0;
  uint32_t addressSlot = 0;  // relative address of the word that receives the function's address
};

class PeImage {
public:
  // Reads the file; throws LoadError that names the file and says what is wrong with it. A file
  // beyond the limits of load_limits.h is refused, a file too large before any of it is read.
  static PeImage read(const std::string& path);
  // The same from bytes already in memory; name stands for the file in messages.
  static PeImage parse(std::span<const uint8_t> file, const std::string& name);

  const std::string& name() const { return name_; }
  uint32_t preferredBase() const { return preferredBase_; }
  // In memory, whole pages.
  uint32_t size() const { return size_; }
  // Headers and sections at their relative addresses, the rest zero; empty after releaseBytes().
  const std::vector<uint8_t>& image() const { return image_; }
  // Gives the bytes of the image back once a loader has copied them where the module runs.
  void releaseBytes();
  uint32_t headerSize() const { return headerSize_; }
  const std::vector<PeSection>& sections() const { return sections_; }
  uint32_t entryPoint() const { return entryPoint_; }  // relative; 0 when the DLL has none
  const std::vector<PeImport>& imports() const { return imports_; }
  // Relative addresses of the 32-bit words that hold absolute addresses.
  const std::vector<uint32_t>& relocations() const { return relocations_; }
  bool canMove() const { return canMove_; }
  // Relative address of the thread-local storage directory, if the DLL has one.
  std::optional<uint32_t> tlsDirectory() const { return tlsDirectory_; }

  // Relative address of an export, by name or by ordinal.
  std::optional<uint32_t> exportAddress(std::string_view name) const;
  std::optional<uint32_t> exportAddress(uint16_t ordinal) const;
  const std::map<std::string, uint32_t, std::less<>>& exportsByName() const { return exportsByName_; }

private:
  std::string name_;
  uint32_t preferredBase_ = 0;
  uint32_t headerSize_ = 0;
  uint32_t entryPoint_ = 0;
  uint32_t size_ = 0;
  std::vector<uint8_t> image_;
  std::vector<PeSection> sections_;
  std::vector<PeImport> imports_;
  std::vector<uint32_t> relocations_;
  bool canMove_ = false;
  std::optional<uint32_t> tlsDirectory_;
  std::map<std::string, uint32_t, std::less<>> exportsByName_;
  std::map<uint16_t, uint32_t> exportsByOrdinal_;

  friend class PeReader;
};

}  // namespace zol::emulation
