#include "pe_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "emulation_error.h"
#include "load_limits.h"
#include "message_format.h"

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
constexpr uint64_t pageSize = 0x1000;
constexpr uint64_t dosHeaderSize = 0x40;
constexpr uint64_t peHeaderSize = 24;     // the signature and the COFF file header
constexpr uint64_t pe32FixedFields = 96;  // the optional header before its data directories
constexpr uint64_t sectionHeaderSize = 40;
constexpr uint32_t knownDirectoryCount = 16;
constexpr uint64_t importDescriptorSize = 20;
constexpr uint64_t exportDirectorySize = 40;
constexpr uint64_t largestOrdinal = 0xFFFF;

enum Directory { ExportDirectory = 0, ImportDirectory = 1, RelocationDirectory = 5, TlsDirectory = 9 };

// In 64 bits, so that no size from a file can wrap it to a small number.
uint64_t alignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

std::string machineName(uint16_t machine) {
  switch (machine) {
    case 0x8664: return "x86-64";
    case 0x01C0:
    case 0x01C4: return "32-bit ARM";
    case 0xAA64: return "ARM64";
    case 0x0200: return "Itanium";
    default: return "machine " + shortHex(machine);
  }
}

std::string fileName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Reads the headers and tables with every offset, size and address sum in 64 bits and checked before
// use: each fault in the file becomes a LoadError that says which structure is damaged and how,
// never a read or a write outside a buffer.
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
  [[noreturn]] void damaged(const std::string& what) const { refuse("the file is damaged: " + what); }
  [[noreturn]] void overLimit(const LoadLimit& limit, const std::string& what) const {
    refuse(limitExceeded(limit, what));
  }

  uint64_t fileSize() const { return file_.size(); }
  uint64_t imageSize() const { return image_.image_.size(); }

  // A structure of the file at [offset, offset + size). One that begins past the end of the file is
  // a damaged offset; one that begins within it or right at its end but does not fit is a cut file.
  void needInFile(uint64_t offset, uint64_t size, std::string_view what) const {
    if (offset > fileSize()) {
      damaged(std::string(what) + " at offset " + shortHex(offset) + " lies beyond the end of the file (" +
              std::to_string(fileSize()) + " bytes)");
    }
    if (size > fileSize() - offset) {
      refuse("the file is truncated (" + std::to_string(fileSize()) + " bytes): it ends inside " + std::string(what));
    }
  }

  template <typename Word>
  Word fileWord(uint64_t offset, std::string_view what) const {
    needInFile(offset, sizeof(Word), what);
    Word value;
    std::memcpy(&value, file_.data() + offset, sizeof(Word));
    return value;
  }

  // A structure of the image at [address, address + size), relative to the image base.
  bool inImage(uint64_t address, uint64_t size) const {
    return address <= imageSize() && size <= imageSize() - address;
  }

  template <typename Word>
  Word imageWord(uint64_t address, std::string_view what) const {
    if (!inImage(address, sizeof(Word))) {
      damaged(std::string(what) + " at " + shortHex(address) + " lies outside the image (" + shortHex(imageSize()) +
              " bytes)");
    }
    Word value;
    std::memcpy(&value, image_.image_.data() + address, sizeof(Word));
    return value;
  }

  std::string imageText(uint64_t address, std::string_view what) const {
    if (address >= imageSize()) {
      damaged(std::string(what) + " at " + shortHex(address) + " lies outside the image (" + shortHex(imageSize()) +
              " bytes)");
    }
    const auto* begin = reinterpret_cast<const char*>(image_.image_.data()) + address;
    const uint64_t room = imageSize() - address;
    const uint64_t searched = std::min(room, longestName.value + 1);
    const auto* end = static_cast<const char*>(std::memchr(begin, 0, searched));
    if (end == nullptr && searched > longestName.value) {
      overLimit(longestName, std::string(what) + " at " + shortHex(address));
    }
    if (end == nullptr) damaged(std::string(what) + " at " + shortHex(address) + " runs past the end of the image");
    return std::string(begin, end);
  }

  // A data directory's range, checked to lie within the image; nullopt when the file has none.
  std::optional<std::pair<uint32_t, uint32_t>> directory(Directory which, const char* what) const {
    if (static_cast<uint32_t>(which) >= directoryCount_) return std::nullopt;
    const uint64_t entry = directoriesOffset_ + 8 * static_cast<uint64_t>(which);
    const auto address = fileWord<uint32_t>(entry, "the data directories");
    const auto size = fileWord<uint32_t>(entry + 4, "the data directories");
    if (address == 0 && size == 0) return std::nullopt;
    if (!inImage(address, size)) {
      damaged(std::string("the ") + what + " (at " + shortHex(address) + ", " + shortHex(size) +
              " bytes) lies outside the image (" + shortHex(imageSize()) + " bytes)");
    }
    return std::make_pair(address, size);
  }

  void readHeaders() {
    if (fileSize() < 2 || file_[0] != 'M' || file_[1] != 'Z') {
      if (fileSize() < 2) needInFile(0, 2, "the DOS header");
      refuse("not a Windows module (no MZ header)");
    }
    needInFile(0, dosHeaderSize, "the DOS header");
    const uint64_t peOffset = fileWord<uint32_t>(0x3C, "the DOS header");
    needInFile(peOffset, peHeaderSize, "the PE header");
    if (fileWord<uint32_t>(peOffset, "the PE header") != 0x00004550) refuse("not a Windows module (no PE header)");
    const uint64_t coff = peOffset + 4;
    const auto machine = fileWord<uint16_t>(coff, "the PE header");
    const auto sectionCount = fileWord<uint16_t>(coff + 2, "the PE header");
    const auto optionalSize = fileWord<uint16_t>(coff + 16, "the PE header");
    const auto characteristics = fileWord<uint16_t>(coff + 18, "the PE header");
    const uint64_t optional = coff + 20;
    const auto magic = fileWord<uint16_t>(optional, "the optional header");
    if (magic == optionalHeaderPe32Plus) refuse("a 64-bit (PE32+) module; only 32-bit modules (PE32, i386) load here");
    if (machine != machineI386)
      refuse("built for " + machineName(machine) + "; only 32-bit x86 (i386) modules load here");
    if (magic != optionalHeaderPe32) refuse("unknown optional header " + shortHex(magic) + "; expected PE32");
    if ((characteristics & characteristicDll) == 0) refuse("a program, not a DLL");
    if (optionalSize < pe32FixedFields)
      damaged("the optional header is too short (" + std::to_string(optionalSize) + " bytes)");
    needInFile(optional, optionalSize, "the optional header");

    image_.entryPoint_ = fileWord<uint32_t>(optional + 16, "the optional header");
    image_.preferredBase_ = fileWord<uint32_t>(optional + 28, "the optional header");
    sectionAlignment_ = fileWord<uint32_t>(optional + 32, "the optional header");
    const auto declaredImageSize = fileWord<uint32_t>(optional + 56, "the optional header");
    image_.headerSize_ = fileWord<uint32_t>(optional + 60, "the optional header");
    const auto directoryCount = fileWord<uint32_t>(optional + 92, "the optional header");
    directoriesOffset_ = optional + pe32FixedFields;
    if (directoryCount > (optionalSize - pe32FixedFields) / 8)
      damaged("more data directories than the optional header holds");
    directoryCount_ = std::min(directoryCount, knownDirectoryCount);  // later ones mean nothing to a loader
    sectionTable_ = optional + optionalSize;
    sectionCount_ = sectionCount;

    if (image_.preferredBase_ % 0x10000 != 0)
      damaged("image base " + hex(image_.preferredBase_) + " is not 64 KiB aligned");
    if (sectionAlignment_ < pageSize || sectionAlignment_ % pageSize != 0) {
      refuse("section alignment " + shortHex(sectionAlignment_) + " is not a multiple of the 4 KiB page");
    }
    if (declaredImageSize == 0) damaged("image size 0");
    if (declaredImageSize > largestImageSize.value) {
      overLimit(largestImageSize, "the image size is " + std::to_string(declaredImageSize) + " bytes");
    }
    const uint64_t alignedImageSize = alignUp(declaredImageSize, pageSize);
    if (image_.preferredBase_ + alignedImageSize > 0x100000000ull) damaged("the image ends above 4 GiB");
    if (image_.entryPoint_ >= declaredImageSize) damaged("the entry point lies outside the image");
    if (sectionCount_ == 0) damaged("it has no sections");
    if (sectionCount_ > largestSectionCount.value)
      overLimit(largestSectionCount, std::to_string(sectionCount_) + " sections");
    needInFile(sectionTable_, sectionHeaderSize * sectionCount_, "the section table");
    if (image_.headerSize_ == 0 || image_.headerSize_ > declaredImageSize)
      damaged("header size " + shortHex(image_.headerSize_));
    needInFile(0, image_.headerSize_, "the headers");
    image_.canMove_ = (characteristics & characteristicRelocationsStripped) == 0;
    image_.image_.assign(alignedImageSize, 0);
    image_.size_ = static_cast<uint32_t>(alignedImageSize);
  }

  void layOutSections() {
    auto& image = image_.image_;
    std::copy_n(file_.begin(), image_.headerSize_, image.begin());
    uint64_t end = alignUp(image_.headerSize_, pageSize);
    image_.sections_.reserve(sectionCount_);
    for (uint64_t i = 0; i < sectionCount_; ++i) {
      const uint64_t header = sectionTable_ + sectionHeaderSize * i;
      char rawName[9] = {};
      std::memcpy(rawName, file_.data() + header, 8);  // the section table lies in the file: checked above
      PeSection section;
      section.name = rawName;
      const std::string which = "section " + std::to_string(i + 1) + " (" + printable(section.name) + ")";
      const auto virtualSize = fileWord<uint32_t>(header + 8, "the section table");
      section.virtualAddress = fileWord<uint32_t>(header + 12, "the section table");
      const auto rawSize = fileWord<uint32_t>(header + 16, "the section table");
      const auto rawOffset = fileWord<uint32_t>(header + 20, "the section table");
      const auto characteristics = fileWord<uint32_t>(header + 36, "the section table");

      const uint64_t mappedSize = alignUp(std::max(virtualSize, rawSize), sectionAlignment_);
      if (section.virtualAddress % pageSize != 0) damaged(which + " does not start on a page");
      if (section.virtualAddress < end) damaged(which + " overlaps the headers or the section before it");
      if (!inImage(section.virtualAddress, mappedSize)) {
        damaged(which + " (at " + shortHex(section.virtualAddress) + ", " + shortHex(mappedSize) +
                " bytes in memory) lies outside the image (" + shortHex(imageSize()) + " bytes)");
      }
      section.mappedSize = static_cast<uint32_t>(mappedSize);
      const uint64_t copied = virtualSize == 0 ? rawSize : std::min(rawSize, virtualSize);
      if (copied > 0) {
        needInFile(rawOffset, copied, "the raw data of " + which);
        std::copy_n(file_.begin() + static_cast<std::ptrdiff_t>(rawOffset), copied,
                    image.begin() + static_cast<std::ptrdiff_t>(section.virtualAddress));
      }
      section.protection = ((characteristics & sectionRead) != 0 ? ProtectionRead : 0u) |
                           ((characteristics & sectionWrite) != 0 ? ProtectionWrite : 0u) |
                           ((characteristics & sectionExecute) != 0 ? ProtectionExecute | ProtectionRead : 0u);
      end = section.virtualAddress + mappedSize;
      image_.sections_.push_back(std::move(section));
    }
  }

  void readImports() {
    const auto table = directory(ImportDirectory, "import directory");
    if (!table) return;
    uint64_t libraries = 0;
    for (uint64_t descriptor = table->first;; descriptor += importDescriptorSize) {
      const auto lookup = imageWord<uint32_t>(descriptor, "an import descriptor");
      const auto nameAddress = imageWord<uint32_t>(descriptor + 12, "an import descriptor");
      const auto slots = imageWord<uint32_t>(descriptor + 16, "an import descriptor");
      if (lookup == 0 && nameAddress == 0 && slots == 0) break;
      if (++libraries > largestImportedDllCount.value) overLimit(largestImportedDllCount, "");
      const std::string library = imageText(nameAddress, "an imported DLL's name");
      // Windows reads the names from the lookup table when there is one, else from the slots.
      const uint64_t entries = lookup != 0 ? lookup : slots;
      for (uint64_t index = 0;; ++index) {
        const auto entry = imageWord<uint32_t>(entries + 4 * index, "an import lookup entry");
        if (entry == 0) break;
        if (image_.imports_.size() >= largestImportCount.value) overLimit(largestImportCount, "");
        const uint64_t slot = uint64_t{slots} + 4 * index;
        imageWord<uint32_t>(slot, "an import address slot");
        PeImport import;
        import.library = library;
        import.addressSlot = static_cast<uint32_t>(slot);
        if ((entry & 0x80000000u) != 0) {
          import.ordinal = static_cast<uint16_t>(entry & 0xFFFF);
        } else {
          import.function = imageText(uint64_t{entry} + 2, "an imported name");  // after a 16-bit lookup hint
        }
        image_.imports_.push_back(std::move(import));
      }
    }
  }

  void readExports() {
    const auto table = directory(ExportDirectory, "export directory");
    if (!table) return;
    const auto [start, size] = *table;
    if (!inImage(start, exportDirectorySize)) {
      damaged("the export directory at " + shortHex(start) + " lies outside the image (" + shortHex(imageSize()) +
              " bytes)");
    }
    const auto ordinalBase = imageWord<uint32_t>(uint64_t{start} + 16, "the export directory");
    const auto functionCount = imageWord<uint32_t>(uint64_t{start} + 20, "the export directory");
    const auto nameCount = imageWord<uint32_t>(uint64_t{start} + 24, "the export directory");
    const auto functions = imageWord<uint32_t>(uint64_t{start} + 28, "the export directory");
    const auto names = imageWord<uint32_t>(uint64_t{start} + 32, "the export directory");
    const auto nameOrdinals = imageWord<uint32_t>(uint64_t{start} + 36, "the export directory");
    if (functionCount > largestExportCount.value) {
      overLimit(largestExportCount, "the export directory counts " + std::to_string(functionCount));
    }
    if (nameCount > largestExportNameCount.value) {
      overLimit(largestExportNameCount, "the export directory counts " + std::to_string(nameCount));
    }
    if (functionCount > 0 && uint64_t{ordinalBase} + functionCount - 1 > largestOrdinal) {
      damaged("the export ordinals run past " + std::to_string(largestOrdinal) + " (base " +
              std::to_string(ordinalBase) + ", " + std::to_string(functionCount) + " functions)");
    }
    if (!inImage(functions, 4 * uint64_t{functionCount}) || !inImage(names, 4 * uint64_t{nameCount}) ||
        !inImage(nameOrdinals, 2 * uint64_t{nameCount})) {
      damaged("the export directory's tables lie outside the image (" + shortHex(imageSize()) + " bytes)");
    }
    // An address inside the export directory is a forwarder to another DLL's function, not code here.
    auto forwarded = [start = start, size = size](uint32_t address) {
      return address >= start && address - start < size;
    };
    for (uint64_t i = 0; i < functionCount; ++i) {
      const auto address = imageWord<uint32_t>(functions + 4 * i, "an export address");
      if (address == 0 || forwarded(address)) continue;
      if (address >= imageSize()) damaged("an export at " + shortHex(address) + " lies outside the image");
      image_.exportsByOrdinal_[static_cast<uint16_t>(ordinalBase + i)] = address;
    }
    for (uint64_t i = 0; i < nameCount; ++i) {
      const auto nameAddress = imageWord<uint32_t>(names + 4 * i, "an export name");
      const auto index = imageWord<uint16_t>(nameOrdinals + 2 * i, "an export ordinal");
      if (index >= functionCount) damaged("an export name refers to no function");
      const auto address = imageWord<uint32_t>(functions + 4 * uint64_t{index}, "an export address");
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
    const uint64_t end = uint64_t{table->first} + table->second;
    uint64_t block = table->first;
    while (end - block >= 8) {
      const auto page = imageWord<uint32_t>(block, "a relocation block");
      const auto blockSize = imageWord<uint32_t>(block + 4, "a relocation block");
      if (blockSize < 8 || blockSize > end - block) damaged("a relocation block has size " + shortHex(blockSize));
      for (uint64_t entry = block + 8; entry + 2 <= block + blockSize; entry += 2) {
        const auto fixup = imageWord<uint16_t>(entry, "a relocation");
        const unsigned type = fixup >> 12;
        if (type == 0) continue;  // padding to the next block
        if (type != 3) refuse("a relocation of type " + std::to_string(type) + ", which 32-bit x86 code does not use");
        const uint64_t address = uint64_t{page} + (fixup & 0x0FFFu);
        imageWord<uint32_t>(address, "a relocated word");
        if (image_.relocations_.size() >= largestRelocationCount.value) overLimit(largestRelocationCount, "");
        image_.relocations_.push_back(static_cast<uint32_t>(address));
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
  uint64_t directoriesOffset_ = 0;
  uint64_t sectionTable_ = 0;
  uint64_t sectionCount_ = 0;
};

PeImage PeImage::parse(std::span<const uint8_t> file, const std::string& name) {
  try {
    return PeReader(file, name).read();
  } catch (const std::bad_alloc&) {
    throw LoadError(name + ": the host ran out of memory reading it");
  }
}

PeImage PeImage::read(const std::string& path) {
  const std::string name = fileName(path);
  // Only a regular file: reading a pipe or a device could wait for ever or never end.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    throw LoadError("cannot load " + path + ": not a regular file");
  }
  // A file larger than any module is refused by its size alone, before any of it is read.
  const auto size = std::filesystem::file_size(path, error);
  if (!error && size > largestFileSize.value) {
    throw LoadError(name + ": " + limitExceeded(largestFileSize, "the file has " + std::to_string(size) + " bytes"));
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    const int cause = errno;
    throw LoadError("cannot load " + path + ": " + (cause == ENOENT ? "no such file" : std::strerror(cause)));
  }
  std::vector<uint8_t> bytes;
  try {
    // At most one byte more than the limit, whatever the file claims to be (a device, a pipe).
    bytes.resize(std::min<uint64_t>(error ? largestFileSize.value + 1 : size + 1, largestFileSize.value + 1));
  } catch (const std::bad_alloc&) {
    throw LoadError(name + ": the host ran out of memory reading it");
  }
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get()) != 0) {
    throw LoadError("cannot load " + path + ": " + std::strerror(errno != 0 ? errno : EIO));
  }
  if (got > largestFileSize.value) {
    throw LoadError(name + ": " + limitExceeded(largestFileSize, "the file has more bytes"));
  }
  bytes.resize(got);
  return parse(bytes, name);
}

void PeImage::releaseBytes() {
  image_.clear();
  image_.shrink_to_fit();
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
