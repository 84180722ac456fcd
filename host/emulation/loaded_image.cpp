#include "loaded_image.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "emulation_error.h"
#include "load_limits.h"
#include "message_format.h"

namespace zol::emulation {
namespace {

constexpr uint32_t processDetach = 0;
constexpr uint32_t processAttach = 1;
constexpr uint32_t imageAlignment = 0x10000;
// Where a module goes when its preferred base is taken: above the heaps first, then below them.
constexpr uint32_t imageArea = 0x60000000;
constexpr uint32_t imageAreaEnd = 0x7FF00000;
constexpr uint32_t lowImageArea = 0x10000000;

bool overlaps(uint64_t start, uint64_t size, uint64_t otherStart, uint64_t otherEnd) {
  return start < otherEnd && otherStart < start + size;
}

}  // namespace

std::unique_ptr<LoadedImage> LoadedImage::load(const std::string& path, const LoadOptions& options) {
  return loadImage(
      path, [&] { return PeImage::read(path); }, options);
}

std::unique_ptr<LoadedImage> LoadedImage::load(std::span<const uint8_t> file, const std::string& name,
                                               const LoadOptions& options) {
  return loadImage(
      name, [&] { return PeImage::parse(file, name); }, options);
}

std::unique_ptr<LoadedImage> LoadedImage::loadImage(const std::string& path, const std::function<PeImage()>& readImage,
                                                    const LoadOptions& options) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  try {
    PeImage image = readImage();
    std::unique_ptr<LoadedImage> library(new LoadedImage(path, std::move(image), options));
    library->place(options);
    library->mapImage();
    library->bindImports();
    library->setUpThreadStorage();
    try {
      library->notify(processAttach, "attach");
    } catch (const GuestFault& fault) {
      library->attached_ = false;
      throw LoadError(fault.what());
    }
    return library;
  } catch (const LoadError&) {
    throw;
  } catch (const GuestFault& fault) {
    throw LoadError(fault.what());  // names the module and the call already
  } catch (const EmulationError& error) {
    throw LoadError(name + ": " + error.what());
  } catch (const std::bad_alloc&) {
    throw LoadError(name + ": the host ran out of memory loading it");
  }
}

LoadedImage::LoadedImage(std::string path, PeImage image, const LoadOptions& options)
    : path_(std::move(path)),
      image_(std::move(image)),
      machine_(image_.name()),
      hostMemory_(machine_, hostMemoryBase, lentTextBase),
      heap_(machine_, heapBase, heapLimit),
      runtime_(machine_, heap_, hostMemory_) {
  machine_.setBlockBudget(options.blockBudget);
  hostMemory_.failAllocation(options.failingHostAllocation);
  machine_.setTimeLimit(options.timeLimit);
  runtime_.setOutputEcho(options.echoOutput);
}

LoadedImage::~LoadedImage() {
  // A tool that wants to hear of a fault in the detach unloads first; here nobody is left to tell.
  if (!attached_) return;
  try {
    unload();
  } catch (const EmulationError&) {
  }
}

void LoadedImage::place(const LoadOptions& options) {
  const uint32_t size = image_.size();
  auto usable = [&](uint32_t base) {
    return base % imageAlignment == 0 && base >= 0x00400000 && machine_.isFree(base, size) &&
           !overlaps(base, size, hostMemoryBase, hostMemoryLimit) && !overlaps(base, size, heapBase, heapLimit) &&
           !overlaps(base, size, imageAreaEnd, 1ull << 32);
  };
  if (options.base) {
    if (!usable(*options.base)) throw LoadError(name() + ": cannot be loaded at " + hex(*options.base));
    base_ = *options.base;
  } else if (usable(image_.preferredBase())) {
    base_ = image_.preferredBase();
  } else {
    base_ = machine_.findFree(size, imageArea, imageAreaEnd, imageAlignment);
    if (base_ == 0) base_ = machine_.findFree(size, lowImageArea, heapBase, imageAlignment);
    if (base_ == 0) throw LoadError(name() + ": no room for its " + std::to_string(size) + " bytes");
  }
  if (base_ != image_.preferredBase() && !image_.canMove()) {
    throw LoadError(name() + ": its preferred base " + hex(image_.preferredBase()) +
                    " cannot be used and it has no relocations to move it elsewhere");
  }
  machine_.setAddressDescriber([this](uint32_t address) -> std::string {
    if (address - base_ >= image_.size()) return {};
    char offset[16];
    std::snprintf(offset, sizeof(offset), "+0x%X", address - base_);
    return name() + offset;
  });
}

void LoadedImage::mapImage() {
  const uint32_t size = image_.size();
  machine_.map(base_, size, ProtectionRead);
  std::memcpy(machine_.loaderAccess(base_, size), image_.image().data(), size);
  image_.releaseBytes();  // the machine holds the image now
  // The loader writes relocations and import slots before the sections get their protections.
  const uint32_t delta = base_ - image_.preferredBase();
  if (delta != 0) {
    for (const uint32_t relocation : image_.relocations()) {
      uint8_t* word = machine_.loaderAccess(base_ + relocation, 4);
      uint32_t value;
      std::memcpy(&value, word, 4);
      value += delta;
      std::memcpy(word, &value, 4);
    }
  }
}

void LoadedImage::bindImports() {
  runtime_.setModule(name(), base_, image_);
  std::string missing;
  size_t missingCount = 0;
  for (const PeImport& import : image_.imports()) {
    std::optional<uint32_t> address;
    if (!import.function.empty()) address = runtime_.resolve(import.library, import.function);
    if (!address) {
      // A few by name are enough to tell what the module wants; a hostile file may miss millions.
      if (++missingCount > missingImportsListed) continue;
      // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on the concatenation.
      if (!missing.empty()) missing += ", ";
      missing += printable(import.library);
      missing += '!';
      if (import.function.empty()) {
        missing += '#';
        missing += std::to_string(import.ordinal);
      } else {
        missing += printable(import.function);
      }
      continue;
    }
    std::memcpy(machine_.loaderAccess(base_ + import.addressSlot, 4), &*address, 4);
  }
  if (missingCount > missingImportsListed) {
    missing += " and " + std::to_string(missingCount - missingImportsListed) + " more";
  }
  if (!missing.empty()) throw LoadError(name() + ": imports what the emulator does not provide: " + missing);
  for (const PeSection& section : image_.sections()) {
    if (section.mappedSize == 0) continue;
    machine_.protect(base_ + section.virtualAddress, section.mappedSize, section.protection);
  }
}

void LoadedImage::setUpThreadStorage() {
  if (!image_.tlsDirectory()) return;
  const uint32_t directory = base_ + *image_.tlsDirectory();
  auto word = [&](uint32_t offset) {
    uint32_t value;
    std::memcpy(&value, machine_.loaderAccess(directory + offset, 4), 4);
    return value;
  };
  // The directory holds absolute addresses, moved by the relocations: each must lie in the image,
  // or the loader would read, and write the index to, memory of the host's (its trap page, its heaps).
  auto inImage = [&](uint32_t address, uint64_t size) {
    return address >= base_ && uint64_t{address - base_} + size <= image_.size();
  };
  auto damaged = [&](const std::string& what) {
    throw LoadError(name() + ": the file is damaged: its thread-local storage " + what);
  };
  const uint32_t templateStart = word(0);
  const uint32_t templateEnd = word(4);
  const uint32_t indexAddress = word(8);
  const uint32_t callbacks = word(12);
  const uint32_t zeroFill = word(16);
  if (templateEnd < templateStart) damaged("template ends at " + hex(templateEnd) + ", before it starts");
  const uint32_t templateSize = templateEnd - templateStart;
  if (templateSize > 0 && !inImage(templateStart, templateSize)) {
    damaged("template (at " + hex(templateStart) + ", " + std::to_string(templateSize) +
            " bytes) lies outside the image");
  }
  const uint64_t blockSize = uint64_t{templateSize} + zeroFill;
  if (blockSize > largestThreadStorageBlock.value) {
    throw LoadError(name() + ": " +
                    limitExceeded(largestThreadStorageBlock,
                                  "its thread-local storage block has " + std::to_string(blockSize) + " bytes"));
  }
  if (indexAddress != 0 && !inImage(indexAddress, 4))
    damaged("index at " + hex(indexAddress) + " lies outside the image");
  if (callbacks != 0 && !inImage(callbacks, 4)) damaged("callbacks at " + hex(callbacks) + " lie outside the image");

  // The one thread's block of this module's thread-local variables, and the array at FS:0x2C
  // that finds it by the module's TLS index, 0.
  const uint32_t block = hostMemory_.allocateZeroed(1, static_cast<uint32_t>(blockSize));
  const uint32_t array = block != 0 ? hostMemory_.allocateZeroed(1, 4) : 0;
  if (array == 0) {
    throw LoadError(name() + ": its thread-local storage block of " + std::to_string(blockSize) +
                    " bytes cannot be allocated: the host's memory for the module is exhausted");
  }
  if (templateSize > 0) {
    std::memcpy(machine_.loaderAccess(block, templateSize), machine_.loaderAccess(templateStart, templateSize),
                templateSize);
  }
  machine_.writeWord(array, block);
  machine_.setThreadLocalStorageArray(array);
  if (indexAddress != 0) std::memset(machine_.loaderAccess(indexAddress, 4), 0, 4);
  for (uint32_t entry = callbacks; entry != 0; entry += 4) {
    if (!inImage(entry, 4)) damaged("callbacks at " + hex(callbacks) + " run past the end of the image");
    uint32_t callback;
    std::memcpy(&callback, machine_.loaderAccess(entry, 4), 4);
    if (callback == 0) break;
    if (tlsCallbacks_.size() >= largestThreadStorageCallbackCount.value) {
      throw LoadError(name() + ": " + limitExceeded(largestThreadStorageCallbackCount));
    }
    tlsCallbacks_.push_back(callback);
  }
}

void LoadedImage::notify(uint32_t reason, const char* what) {
  attached_ = reason == processAttach;
  const uint32_t arguments[] = {base_, reason, 0};  // module handle, reason, reserved
  for (const uint32_t callback : tlsCallbacks_) {
    machine_.call(callback, arguments, std::string("thread-local storage callback (") + what + ")",
                  CallingConvention::Stdcall);
  }
  if (image_.entryPoint() == 0) return;
  const uint32_t accepted = machine_.call(base_ + image_.entryPoint(), arguments,
                                          std::string("DLL entry point (") + what + ")", CallingConvention::Stdcall);
  if (reason == processAttach && accepted == 0) {
    attached_ = false;
    throw LoadError(name() + ": its DLL entry point refused to attach");
  }
}

void LoadedImage::unload() {
  if (!attached_) return;
  notify(processDetach, "detach");
}

std::optional<uint32_t> LoadedImage::exportAddress(std::string_view name) const {
  const auto address = image_.exportAddress(name);
  if (!address) return std::nullopt;
  return base_ + *address;
}

}  // namespace zol::emulation
