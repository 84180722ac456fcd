#include "pe_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zol::testing {
namespace {

constexpr uint32_t sectionSize = 0x1000;
constexpr uint32_t headerSize = 0x400;
constexpr size_t largestImportCount = 64;
constexpr uint32_t descriptorsAt = 0x200;  // within .idata, after the import slots
constexpr uint32_t lookupAt = 0x720;
constexpr uint32_t importNamesAt = 0x940;

void put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes.at(at) = static_cast<uint8_t>(value);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

void putText(std::vector<uint8_t>& bytes, size_t at, const std::string& text) {
  if (at + text.size() + 1 > bytes.size()) throw std::length_error("the test module's section is full");
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  bytes[at + text.size()] = 0;
}

}  // namespace

uint32_t PeBuilder::code(std::initializer_list<uint8_t> bytes) {
  const uint32_t start = here();
  text_.insert(text_.end(), bytes);
  return start;
}

void PeBuilder::immediate(uint32_t value) {
  for (size_t i = 0; i < 4; ++i) text_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PeBuilder::absolute(uint32_t target) {
  relocations_.push_back(here());
  immediate(base_ + target);
}

void PeBuilder::callImport(uint32_t slot) {
  code({0xFF, 0x15});  // call dword [slot]
  absolute(slot);
}

uint32_t PeBuilder::data(std::vector<uint8_t> bytes) {
  while (data_.size() % 4 != 0) data_.push_back(0);
  const uint32_t start = dataStart + static_cast<uint32_t>(data_.size());
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return start;
}

uint32_t PeBuilder::word(uint32_t value) {
  return data({static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
               static_cast<uint8_t>(value >> 24)});
}

void PeBuilder::pointTo(uint32_t at, uint32_t target) {
  relocations_.push_back(at);
  put32(data_, at - dataStart, base_ + target);
}

uint32_t PeBuilder::import(const std::string& library, const std::string& function) {
  if (imports_.size() == largestImportCount) throw std::length_error("too many imports for the test module");
  const uint32_t slot = importStart + 8 * static_cast<uint32_t>(imports_.size());
  imports_.push_back({library, function, 0, slot});
  return slot;
}

uint32_t PeBuilder::importByOrdinal(const std::string& library, uint16_t ordinal) {
  const uint32_t slot = import(library, "");
  imports_.back().ordinal = ordinal;
  return slot;
}

uint32_t PeBuilder::threadStorage(std::vector<uint8_t> templateBytes, uint32_t zeroFill,
                                  std::vector<uint32_t> callbacks) {
  const auto templateSize = static_cast<uint32_t>(templateBytes.size());
  const uint32_t templateAt = data(std::move(templateBytes));
  const uint32_t index = word(0xFFFFFFFF);  // the loader writes the module's index here
  const uint32_t callbackArray = word(0);
  for (size_t i = 0; i < callbacks.size(); ++i) {
    if (i > 0) word(0);
    pointTo(callbackArray + 4 * static_cast<uint32_t>(i), callbacks[i]);
  }
  word(0);  // the end of the callbacks
  const uint32_t directory = word(0);
  word(0);
  word(0);
  word(0);
  word(zeroFill);
  word(0);
  pointTo(directory, templateAt);
  pointTo(directory + 4, templateAt + templateSize);
  pointTo(directory + 8, index);
  pointTo(directory + 12, callbackArray);
  tlsDirectory_ = directory;
  return index;
}

std::vector<uint8_t> PeBuilder::build() const {
  std::vector<uint8_t> text(sectionSize, 0xCC), data(sectionSize, 0), imports(sectionSize, 0), exports(sectionSize, 0),
      relocations(sectionSize, 0);
  if (text_.size() > sectionSize || data_.size() > sectionSize) throw std::length_error("test module too large");
  std::copy(text_.begin(), text_.end(), text.begin());
  std::copy(data_.begin(), data_.end(), data.begin());

  // Each import has a slot list of its own (slot and terminator), under a descriptor of its own.
  uint32_t names = importNamesAt;
  std::map<std::string, uint32_t> libraryNames;
  for (size_t i = 0; i < imports_.size(); ++i) {
    const Import& import = imports_[i];
    uint32_t entry = 0x80000000u | import.ordinal;
    if (!import.function.empty()) {
      entry = importStart + names;
      put16(imports, names, 0);
      putText(imports, names + 2, import.function);
      names += static_cast<uint32_t>(import.function.size() + 3 + 1) & ~1u;
    }
    auto [known, added] = libraryNames.emplace(import.library, names);
    if (added) {
      putText(imports, names, import.library);
      names += static_cast<uint32_t>(import.library.size() + 2) & ~1u;
    }
    const uint32_t libraryName = known->second;
    const auto lookup = lookupAt + 8 * static_cast<uint32_t>(i);
    put32(imports, lookup, entry);
    put32(imports, import.slot - importStart, entry);
    const auto descriptor = descriptorsAt + 20 * static_cast<uint32_t>(i);
    put32(imports, descriptor, importStart + lookup);
    put32(imports, descriptor + 12, importStart + libraryName);
    put32(imports, descriptor + 16, import.slot);
  }
  const auto importTableSize = static_cast<uint32_t>(20 * (imports_.size() + 1));

  // Exports: sorted names, ordinals from 1.
  const auto exportCount = static_cast<uint32_t>(exports_.size());
  const uint32_t functions = 0x40;
  const uint32_t namePointers = functions + 4 * exportCount;
  const uint32_t ordinals = namePointers + 4 * exportCount;
  uint32_t exportNames = ordinals + 2 * exportCount;
  putText(exports, exportNames, "test.dll");
  put32(exports, 12, exportStart + exportNames);
  exportNames += 10;
  put32(exports, 16, 1);
  put32(exports, 20, exportCount);
  put32(exports, 24, exportCount);
  put32(exports, 28, exportStart + functions);
  put32(exports, 32, exportStart + namePointers);
  put32(exports, 36, exportStart + ordinals);
  uint32_t index = 0;
  for (const auto& [name, address] : exports_) {
    put32(exports, functions + 4 * index, address);
    put32(exports, namePointers + 4 * index, exportStart + exportNames);
    put16(exports, ordinals + 2 * index, index);
    putText(exports, exportNames, name);
    exportNames += static_cast<uint32_t>(name.size() + 1);
    ++index;
  }

  // Base relocations, one block per page.
  std::vector<uint32_t> sorted = relocations_;
  std::sort(sorted.begin(), sorted.end());
  uint32_t relocationSize = 0;
  for (size_t first = 0; first < sorted.size();) {
    const uint32_t page = sorted[first] & ~0xFFFu;
    size_t last = first;
    while (last < sorted.size() && (sorted[last] & ~0xFFFu) == page) ++last;
    const auto count = static_cast<uint32_t>(last - first);
    const uint32_t blockSize = 8 + 2 * (count + count % 2);
    put32(relocations, relocationSize, page);
    put32(relocations, relocationSize + 4, blockSize);
    for (size_t i = first; i < last; ++i) {
      put16(relocations, relocationSize + 8 + 2 * static_cast<uint32_t>(i - first), 0x3000u | (sorted[i] & 0xFFFu));
    }
    relocationSize += blockSize;
    first = last;
  }

  std::vector<uint8_t> file(headerSize + 5 * sectionSize, 0);
  file[0] = 'M';
  file[1] = 'Z';
  const uint32_t pe = 0x80;
  put32(file, 0x3C, pe);
  put32(file, pe, 0x00004550);
  const uint32_t coff = pe + 4;
  put16(file, coff, machine);
  put16(file, coff + 2, 5);
  put16(file, coff + 16, 0xE0);
  put16(file, coff + 18, 0x0102u | (dll ? 0x2000u : 0u) | (relocationsStripped ? 0x0001u : 0u));
  const uint32_t optional = coff + 20;
  put16(file, optional, optionalMagic);
  put32(file, optional + 4, sectionSize);
  put32(file, optional + 8, 4 * sectionSize);
  put32(file, optional + 16, entryPoint_);
  put32(file, optional + 20, textStart);
  put32(file, optional + 24, dataStart);
  put32(file, optional + 28, base_);
  put32(file, optional + 32, 0x1000);
  put32(file, optional + 36, 0x200);
  put16(file, optional + 40, 4);
  put16(file, optional + 48, 4);
  put32(file, optional + 56, sizeOfImage);
  put32(file, optional + 60, headerSize);
  put16(file, optional + 68, 3);
  put16(file, optional + 70, 0x0040);
  put32(file, optional + 72, 0x200000);
  put32(file, optional + 76, 0x1000);
  put32(file, optional + 80, 0x100000);
  put32(file, optional + 84, 0x1000);
  put32(file, optional + 92, 16);
  const uint32_t directories = optional + 96;
  if (exportCount > 0) {
    put32(file, directories, exportStart);
    put32(file, directories + 4, exportNames);
  }
  if (!imports_.empty()) {
    put32(file, directories + 8, importStart + descriptorsAt);
    put32(file, directories + 12, importDirectorySize != 0 ? importDirectorySize : importTableSize);
    put32(file, directories + 8 * 12, importStart);
    put32(file, directories + 8 * 12 + 4, 8 * static_cast<uint32_t>(imports_.size()));
  }
  if (!relocationsStripped && relocationSize > 0) {
    put32(file, directories + 8 * 5, relocationStart);
    put32(file, directories + 8 * 5 + 4, relocationSize);
  }
  if (tlsDirectory_ != 0) {
    put32(file, directories + 8 * 9, tlsDirectory_);
    put32(file, directories + 8 * 9 + 4, 24);
  }

  struct Section {
    const char* name;
    uint32_t characteristics;
    const std::vector<uint8_t>* bytes;
  };
  const Section sections[] = {
      {".text", 0x60000020, &text},     {".data", 0xC0000040, &data},         {".idata", 0xC0000040, &imports},
      {".edata", 0x40000040, &exports}, {".reloc", 0x42000040, &relocations},
  };
  const uint32_t table = optional + 0xE0;
  for (uint32_t i = 0; i < 5; ++i) {
    const uint32_t header = table + 40 * i;
    std::memcpy(file.data() + header, sections[i].name, std::strlen(sections[i].name));
    put32(file, header + 8, sectionSize);
    put32(file, header + 12, textStart + i * sectionSize);
    put32(file, header + 16, sectionSize);
    put32(file, header + 20, headerSize + i * sectionSize);
    put32(file, header + 36, sections[i].characteristics);
    std::copy(sections[i].bytes->begin(), sections[i].bytes->end(),
              file.begin() + static_cast<std::ptrdiff_t>(headerSize + i * sectionSize));
  }
  return file;
}

}  // namespace zol::testing
