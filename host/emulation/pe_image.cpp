#include "pe_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "emulation_error.h"

namespace zol::emulation {
namespace {

constexpr uint16_t machineI386 = 0x014C;
constexpr uint16_t optionalHeaderPe32 = 0x010B;
constexpr uint16_t optionalHeaderPe32Plus = 0x020B;
constexpr uint16_t characteristicRelocationsStripped = 0x0001;
constexpr uint16_t characteristicDll = 0x2000;
constexpr uint32_t sectionExecute = 0x20000000;
constexpr uint32_t sectionRead = 0x40000000;
constexpr uint32_t sectionWrite = 0x80000000;
constexpr uint32_t pageSize = 0x1000;
// Far more than any module needs; a larger size in a header is damage, not a module.
constexpr uint32_t largestImage = 256u << 20;
constexpr size_t largestSectionCount = 96;
constexpr size_t longestName = 4096;

enum Directory { ExportDirectory = 0, ImportDirectory = 1, RelocationDirectory = 5, TlsDirectory = 9 };

uint32_t alignUp(uint64_t value, uint32_t alignment) {
  return static_cast<uint32_t>((value + alignment - 1) / alignment * alignment);
}

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%X", value);
  return text;
}

std::string machineName(uint16_t machine) {
  switch (machine) {
    case 0x8664: return "x86-64";
    case 0x01C0:
    case 0x01C4: return "32-bit ARM";
    case 0xAA64: return "ARM64";
    case 0x0200: return "Itanium";
    default: return "machine " + hex(machine);
  }
}

}  // namespace

// Reads the headers and tables with bounds checks: every fault in the file becomes a LoadError that
// says where the file is damaged, never a read outside the buffer.
class PeReader {
public:
  PeReader(std::span<const uint8_t> file, const std::string& name) : file_(file) { image_.name_ = name; }

  PeImage read() {
    readHeaders();
    layOutSections();
    readImports();
    readExports();
    readRelocations();
    readTls();
    return std::move(image_);
  }

private:
  [[noreturn]] void refuse(const std::string& reason) const { throw LoadError(image_.name_ + ": " + reason); }
  [[noreturn]] void truncated() const { refuse("the file is truncated (" + std::to_string(file_.size()) + " bytes)"); }
  [[noreturn]] void damaged(const std::string& what) const { refuse("the file is damaged: " + what); }

  template <typename Word>
  Word fileWord(size_t offset) const {
    if (offset > file_.size() || file_.size() - offset < sizeof(Word)) truncated();
    Word value;
    std::memcpy(&value, file_.data() + offset, sizeof(Word));
    return value;
  }

  template <typename Word>
  Word imageWord(uint32_t address, const char* what) const {
    const auto& image = image_.image_;
    if (address > image.size() || image.size() - address < sizeof(Word)) {
      damaged(std::string(what) + " at " + hex(address) + " lies outside the image");
    }
    Word value;
    std::memcpy(&value, image.data() + address, sizeof(Word));
    return value;
  }

  std::string imageText(uint32_t address, const char* what) const {
    const auto& image = image_.image_;
    if (address >= image.size()) damaged(std::string(what) + " at " + hex(address) + " lies outside the image");
    const auto* begin = reinterpret_cast<const char*>(image.data()) + address;
    const size_t room = std::min(image.size() - address, longestName);
    const auto* end = static_cast<const char*>(std::memchr(begin, 0, room));
    if (end == nullptr) damaged(std::string(what) + " at " + hex(address) + " has no end");
    return std::string(begin, end);
  }

  // A data directory's range, checked to lie within the image; nullopt when the file has none.
  std::optional<std::pair<uint32_t, uint32_t>> directory(Directory which, const char* what) const {
    if (static_cast<uint32_t>(which) >= directoryCount_) return std::nullopt;
    const size_t entry = directoriesOffset_ + 8 * static_cast<size_t>(which);
    const auto address = fileWord<uint32_t>(entry);
    const auto size = fileWord<uint32_t>(entry + 4);
    if (address == 0 && size == 0) return std::nullopt;
    if (address >= image_.image_.size() || size > image_.image_.size() - address) {
      damaged(std::string("the ") + what + " lies outside the image");
    }
    return std::make_pair(address, size);
  }

  void readHeaders() {
    if (file_.size() < 2 || file_[0] != 'M' || file_[1] != 'Z') {
      if (file_.size() < 2) truncated();
      refuse("not a Windows module (no MZ header)");
    }
    const auto peOffset = fileWord<uint32_t>(0x3C);
    if (fileWord<uint32_t>(peOffset) != 0x00004550) refuse("not a Windows module (no PE header)");
    const size_t coff = static_cast<size_t>(peOffset) + 4;
    const auto machine = fileWord<uint16_t>(coff);
    const auto sectionCount = fileWord<uint16_t>(coff + 2);
    const auto optionalSize = fileWord<uint16_t>(coff + 16);
    const auto characteristics = fileWord<uint16_t>(coff + 18);
    const size_t optional = coff + 20;
    const auto magic = fileWord<uint16_t>(optional);
    if (magic == optionalHeaderPe32Plus) refuse("a 64-bit (PE32+) module; only 32-bit modules (PE32, i386) load here");
    if (machine != machineI386)
      refuse("built for " + machineName(machine) + "; only 32-bit x86 (i386) modules load here");
    if (magic != optionalHeaderPe32) refuse("unknown optional header " + hex(magic) + "; expected PE32");
    if ((characteristics & characteristicDll) == 0) refuse("a program, not a DLL");
    if (optionalSize < 96) damaged("the optional header is too short");

    image_.entryPoint_ = fileWord<uint32_t>(optional + 16);
    image_.preferredBase_ = fileWord<uint32_t>(optional + 28);
    sectionAlignment_ = fileWord<uint32_t>(optional + 32);
    const auto imageSize = fileWord<uint32_t>(optional + 56);
    image_.headerSize_ = fileWord<uint32_t>(optional + 60);
    directoryCount_ = fileWord<uint32_t>(optional + 92);
    directoriesOffset_ = optional + 96;
    if (directoryCount_ > (optionalSize - 96u) / 8u) damaged("more data directories than the optional header holds");
    sectionTable_ = optional + optionalSize;
    sectionCount_ = sectionCount;

    if (image_.preferredBase_ % 0x10000 != 0)
      damaged("image base " + hex(image_.preferredBase_) + " is not 64 KiB aligned");
    if (sectionAlignment_ < pageSize || sectionAlignment_ % pageSize != 0) {
      refuse("section alignment " + hex(sectionAlignment_) + " is not a multiple of the 4 KiB page");
    }
    if (imageSize == 0 || imageSize > largestImage) damaged("image size " + hex(imageSize));
    if (static_cast<uint64_t>(image_.preferredBase_) + imageSize > 0x100000000ull)
      damaged("the image ends above 4 GiB");
    if (image_.entryPoint_ >= imageSize) damaged("the entry point lies outside the image");
    if (sectionCount_ == 0 || sectionCount_ > largestSectionCount) damaged(std::to_string(sectionCount_) + " sections");
    if (image_.headerSize_ == 0 || image_.headerSize_ > imageSize) damaged("header size " + hex(image_.headerSize_));
    if (image_.headerSize_ > file_.size()) truncated();
    image_.canMove_ = (characteristics & characteristicRelocationsStripped) == 0;
    image_.image_.assign(alignUp(imageSize, pageSize), 0);
  }

  void layOutSections() {
    auto& image = image_.image_;
    std::copy_n(file_.begin(), image_.headerSize_, image.begin());
    const uint32_t headerPages = alignUp(image_.headerSize_, pageSize);
    uint32_t end = headerPages;
    for (size_t i = 0; i < sectionCount_; ++i) {
      const size_t header = sectionTable_ + 40 * i;
      char rawName[9] = {};
      for (size_t c = 0; c < 8; ++c) rawName[c] = static_cast<char>(fileWord<uint8_t>(header + c));
      PeSection section;
      section.name = rawName;
      const auto virtualSize = fileWord<uint32_t>(header + 8);
      section.virtualAddress = fileWord<uint32_t>(header + 12);
      const auto rawSize = fileWord<uint32_t>(header + 16);
      const auto rawOffset = fileWord<uint32_t>(header + 20);
      const auto characteristics = fileWord<uint32_t>(header + 36);
      const std::string which = "section " + std::to_string(i + 1) + " (" + section.name + ")";

      const uint32_t extent = std::max(virtualSize, rawSize);
      section.mappedSize = alignUp(extent, sectionAlignment_);
      if (section.virtualAddress % pageSize != 0) damaged(which + " does not start on a page");
      if (section.virtualAddress < end) damaged(which + " overlaps the headers or the section before it");
      if (static_cast<uint64_t>(section.virtualAddress) + section.mappedSize > image.size()) {
        damaged(which + " lies outside the image");
      }
      const uint32_t copied = virtualSize == 0 ? rawSize : std::min(rawSize, virtualSize);
      if (copied > 0) {
        if (rawOffset > file_.size() || file_.size() - rawOffset < copied) truncated();
        std::copy_n(file_.begin() + rawOffset, copied, image.begin() + section.virtualAddress);
      }
      section.protection = ((characteristics & sectionRead) != 0 ? ProtectionRead : 0u) |
                           ((characteristics & sectionWrite) != 0 ? ProtectionWrite : 0u) |
                           ((characteristics & sectionExecute) != 0 ? ProtectionExecute | ProtectionRead : 0u);
      end = section.virtualAddress + section.mappedSize;
      image_.sections_.push_back(std::move(section));
    }
  }

  void readImports() {
    const auto table = directory(ImportDirectory, "import directory");
    if (!table) return;
    for (uint32_t descriptor = table->first;; descriptor += 20) {
      const auto lookup = imageWord<uint32_t>(descriptor, "an import descriptor");
      const auto nameAddress = imageWord<uint32_t>(descriptor + 12, "an import descriptor");
      const auto slots = imageWord<uint32_t>(descriptor + 16, "an import descriptor");
      if (lookup == 0 && nameAddress == 0 && slots == 0) break;
      const std::string library = imageText(nameAddress, "an imported DLL's name");
      const uint32_t entries = lookup != 0 ? lookup : slots;
      for (uint32_t index = 0;; ++index) {
        const auto entry = imageWord<uint32_t>(entries + 4 * index, "an import lookup entry");
        if (entry == 0) break;
        PeImport import;
        import.library = library;
        import.addressSlot = slots + 4 * index;
        imageWord<uint32_t>(import.addressSlot, "an import address slot");
        if ((entry & 0x80000000u) != 0) {
          import.ordinal = static_cast<uint16_t>(entry & 0xFFFF);
        } else {
          import.function = imageText(entry + 2, "an imported name");  // after a 16-bit lookup hint
        }
        image_.imports_.push_back(std::move(import));
      }
    }
  }

  void readExports() {
    const auto table = directory(ExportDirectory, "export directory");
    if (!table) return;
    const auto [start, size] = *table;
    const auto ordinalBase = imageWord<uint32_t>(start + 16, "the export directory");
    const auto functionCount = imageWord<uint32_t>(start + 20, "the export directory");
    const auto nameCount = imageWord<uint32_t>(start + 24, "the export directory");
    const auto functions = imageWord<uint32_t>(start + 28, "the export directory");
    const auto names = imageWord<uint32_t>(start + 32, "the export directory");
    const auto nameOrdinals = imageWord<uint32_t>(start + 36, "the export directory");
    if (functionCount > image_.image_.size() / 4 || nameCount > image_.image_.size() / 4) {
      damaged("the export directory counts more entries than the image holds");
    }
    // An address inside the export directory is a forwarder to another DLL's function, not code here.
    auto forwarded = [start = start, size = size](uint32_t address) {
      return address >= start && address - start < size;
    };
    for (uint32_t i = 0; i < functionCount; ++i) {
      const auto address = imageWord<uint32_t>(functions + 4 * i, "an export address");
      if (address == 0 || forwarded(address)) continue;
      if (address >= image_.image_.size()) damaged("an export lies outside the image");
      image_.exportsByOrdinal_[static_cast<uint16_t>(ordinalBase + i)] = address;
    }
    for (uint32_t i = 0; i < nameCount; ++i) {
      const auto nameAddress = imageWord<uint32_t>(names + 4 * i, "an export name");
      const auto index = imageWord<uint16_t>(nameOrdinals + 2 * i, "an export ordinal");
      if (index >= functionCount) damaged("an export name refers to no function");
      const auto address = imageWord<uint32_t>(functions + 4 * index, "an export address");
      if (address == 0 || forwarded(address)) continue;
      image_.exportsByName_[imageText(nameAddress, "an export name")] = address;
    }
  }

  void readRelocations() {
    const auto table = directory(RelocationDirectory, "relocation directory");
    if (!table) {
      image_.canMove_ = false;
      return;
    }
    const auto [start, size] = *table;
    uint32_t block = start;
    while (block < start + size && start + size - block >= 8) {
      const auto page = imageWord<uint32_t>(block, "a relocation block");
      const auto blockSize = imageWord<uint32_t>(block + 4, "a relocation block");
      if (blockSize < 8 || blockSize > start + size - block) damaged("a relocation block has size " + hex(blockSize));
      for (uint32_t entry = block + 8; entry + 2 <= block + blockSize; entry += 2) {
        const auto fixup = imageWord<uint16_t>(entry, "a relocation");
        const unsigned type = fixup >> 12;
        if (type == 0) continue;  // padding to the next block
        if (type != 3) refuse("a relocation of type " + std::to_string(type) + ", which 32-bit x86 code does not use");
        const uint32_t address = page + (fixup & 0x0FFFu);
        imageWord<uint32_t>(address, "a relocated word");
        image_.relocations_.push_back(address);
      }
      block += blockSize;
    }
  }

  void readTls() {
    const auto table = directory(TlsDirectory, "thread-local storage directory");
    if (!table) return;
    if (table->second < 24) damaged("the thread-local storage directory is too short");
    image_.tlsDirectory_ = table->first;
  }

  std::span<const uint8_t> file_;
  PeImage image_;
  uint32_t sectionAlignment_ = 0;
  uint32_t directoryCount_ = 0;
  size_t directoriesOffset_ = 0;
  size_t sectionTable_ = 0;
  size_t sectionCount_ = 0;
};

PeImage PeImage::parse(std::span<const uint8_t> file, const std::string& name) { return PeReader(file, name).read(); }

PeImage PeImage::read(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw LoadError("cannot load " + path + ": no such file or not readable");
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) throw LoadError("cannot load " + path + ": read error");
  const auto slash = path.find_last_of('/');
  return parse(bytes, slash == std::string::npos ? path : path.substr(slash + 1));
}

std::optional<uint32_t> PeImage::exportAddress(std::string_view name) const {
  const auto found = exportsByName_.find(name);
  if (found == exportsByName_.end()) return std::nullopt;
  return found->second;
}

std::optional<uint32_t> PeImage::exportAddress(uint16_t ordinal) const {
  const auto found = exportsByOrdinal_.find(ordinal);
  if (found == exportsByOrdinal_.end()) return std::nullopt;
  return found->second;
}

}  // namespace zol::emulation
