// The PE reader on any bytes: a module file is input from outside. Each input ends in an image whose
// every table lies within it and within the loader's limits, or in a LoadError that names the file
// in one line; anything else (another exception, a sanitizer report, a read outside a buffer, more
// memory than the limits allow) is a finding.
#include <cstdint>
#include <span>
#include <string>

#include "emulation_error.h"
#include "fuzz_check.h"
#include "load_limits.h"
#include "pe_image.h"

namespace {

using namespace zol::emulation;
using zol::fuzz::check;

bool inImage(const PeImage& image, uint64_t address, uint64_t size) {
  return address <= image.size() && size <= image.size() - address;
}

void checkImage(const PeImage& image) {
  check(image.size() > 0 && image.size() <= largestImageSize.value + 0xFFF, "the image size is within its limit");
  check(image.image().size() == image.size(), "the image holds as many bytes as its size");
  check(uint64_t{image.preferredBase()} + image.size() <= (1ull << 32), "the image ends below 4 GiB");
  check(image.entryPoint() < image.size(), "the entry point lies in the image");
  check(image.sections().size() <= largestSectionCount.value, "the sections are within their limit");
  for (const PeSection& section : image.sections()) {
    check(inImage(image, section.virtualAddress, section.mappedSize), "a section lies in the image");
  }
  check(image.imports().size() <= largestImportCount.value, "the imports are within their limit");
  for (const PeImport& import : image.imports()) {
    check(inImage(image, import.addressSlot, 4), "an import slot lies in the image");
    check(import.library.size() <= longestName.value && import.function.size() <= longestName.value,
          "an import's names are within the name limit");
  }
  check(image.relocations().size() <= largestRelocationCount.value, "the relocations are within their limit");
  for (const uint32_t relocation : image.relocations()) {
    check(inImage(image, relocation, 4), "a relocated word lies in the image");
  }
  check(image.exportsByName().size() <= largestExportNameCount.value, "the export names are within their limit");
  for (const auto& [name, address] : image.exportsByName()) {
    check(name.size() <= longestName.value, "an export name is within the name limit");
    check(address < image.size(), "an export lies in the image");
  }
  if (image.tlsDirectory()) check(inImage(image, *image.tlsDirectory(), 24), "the TLS directory lies in the image");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = "fuzzed.sem";
  try {
    checkImage(PeImage::parse(std::span<const uint8_t>(data, size), name));
  } catch (const LoadError& error) {
    const std::string message = error.what();
    check(message.rfind(name + ": ", 0) == 0, "a refusal names the file first");
    check(message.find('\n') == std::string::npos, "a refusal is one line");
  }
  return 0;
}
