// Builds small 32-bit Windows DLLs (PE32, i386) in memory, so that the loader's tests control every
// byte: a code section, a data section, imports, exports, base relocations, thread-local storage and
// an entry point, and header fields that a test may set to wrong values.
//
// Layout (relative addresses): headers at 0, .text at 0x1000 (read, execute), .data at 0x2000 (read,
// write), .idata at 0x3000 (read, write), .edata at 0x4000 (read), .reloc at 0x5000 (read).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zol::testing {

class PeBuilder {
public:
  static constexpr uint32_t textStart = 0x1000;
  static constexpr uint32_t dataStart = 0x2000;
  static constexpr uint32_t importStart = 0x3000;
  static constexpr uint32_t exportStart = 0x4000;
  static constexpr uint32_t relocationStart = 0x5000;
  static constexpr uint32_t imageSize = 0x6000;

  explicit PeBuilder(uint32_t preferredBase = 0x10000000) : base_(preferredBase) {}

  uint32_t preferredBase() const { return base_; }

  // ---- Code: appended to .text. Each returns the relative address where its bytes begin.
  uint32_t here() const { return textStart + static_cast<uint32_t>(text_.size()); }
  uint32_t code(std::initializer_list<uint8_t> bytes);
  // Four bytes holding the absolute address of relative address target, with a relocation.
  void absolute(uint32_t target);
  void immediate(uint32_t value);
  // call dword [import slot]
  void callImport(uint32_t slot);

  // ---- Data in .data: returns its relative address.
  uint32_t data(std::vector<uint8_t> bytes);
  uint32_t word(uint32_t value);
  // The word at relative address at holds the absolute address of target, with a relocation.
  void pointTo(uint32_t at, uint32_t target);

  // ---- Imports, exports, entry point, thread-local storage.
  // Relative address of the import slot that the loader fills with the function's address.
  uint32_t import(const std::string& library, const std::string& function);
  uint32_t importByOrdinal(const std::string& library, uint16_t ordinal);
  void exportFunction(const std::string& name, uint32_t address) { exports_[name] = address; }
  void entryPoint(uint32_t address) { entryPoint_ = address; }
  // A TLS directory with this template and callbacks; returns the relative address of its index word.
  uint32_t threadStorage(std::vector<uint8_t> templateBytes, uint32_t zeroFill, std::vector<uint32_t> callbacks);

  // ---- Header fields a test may damage.
  uint16_t machine = 0x014C;
  uint16_t optionalMagic = 0x010B;
  bool dll = true;
  bool relocationsStripped = false;
  uint32_t sizeOfImage = imageSize;
  uint32_t importDirectorySize = 0;  // 0: the real size

  std::vector<uint8_t> build() const;

private:
  struct Import {
    std::string library;
    std::string function;
    uint16_t ordinal = 0;
    uint32_t slot = 0;
  };

  uint32_t base_;
  std::vector<uint8_t> text_;
  std::vector<uint8_t> data_;
  std::vector<uint32_t> relocations_;
  std::vector<Import> imports_;
  std::map<std::string, uint32_t> exports_;
  uint32_t entryPoint_ = 0;
  uint32_t tlsDirectory_ = 0;
};

// Writes bytes to a new file in the test's temporary folder and returns its path (temporary_file.cpp:
// the builder itself needs no test framework, so that the fuzz targets' seeds can be made with it).
std::string writeTemporaryFile(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace zol::testing
