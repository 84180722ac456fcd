#include "guest_runtime.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <new>

#include "emulation_error.h"
#include "guest_heap.h"
#include "pe_image.h"

namespace zol::emulation {
namespace {

constexpr size_t tlsSlotCount = 1088;  // 64 slots and 1024 more, as Windows has
constexpr uint32_t streamCount = 20;
constexpr uint32_t streamSize = 32;  // the 32-bit C runtime's FILE
constexpr size_t outputKept = 64 * 1024;

std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return result;
}

// A module name as Windows compares it: no folder, case does not matter, ".dll" when it has no extension.
std::string moduleKey(std::string_view name) {
  const auto slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string key = lower(name);
  if (key.find('.') == std::string::npos) key += ".dll";
  return key;
}

std::optional<std::span<const RuntimeFunction>> functionsOf(std::string_view library) {
  const std::string key = moduleKey(library);
  if (key == "kernel32.dll") return kernel32Functions();
  if (key == "msvcrt.dll") return msvcrtFunctions();
  return std::nullopt;
}

}  // namespace

GuestRuntime::GuestRuntime(Machine& onMachine, GuestHeap& moduleHeap, GuestHeap& hostData)
    : machine(onMachine),
      heap(moduleHeap),
      hostMemory(hostData),
      tlsSlotsInUse(tlsSlotCount, false),
      tlsValues(tlsSlotCount, 0) {}

void GuestRuntime::setModule(std::string fileName, uint32_t base, const PeImage& image) {
  fileName_ = std::move(fileName);
  base_ = base;
  imageSize_ = image.size();
  image_ = &image;
}

std::optional<uint32_t> GuestRuntime::resolve(std::string_view library, std::string_view function) {
  const std::string key = moduleKey(library) + "!" + std::string(function);
  const auto bound = bound_.find(key);
  if (bound != bound_.end()) return bound->second;
  const auto functions = functionsOf(library);
  if (!functions) return std::nullopt;
  uint32_t address = 0;
  if (moduleKey(library) == "msvcrt.dll" && function == "_iob") {
    address = streams();  // the one import that is data, not a function
  } else {
    const auto found = std::find_if(functions->begin(), functions->end(),
                                    [&](const RuntimeFunction& entry) { return function == entry.name; });
    if (found == functions->end()) return std::nullopt;
    const RuntimeFunction entry = *found;
    address = machine.addHostFunction(entry.name, entry.convention, entry.argumentCount,
                                      [this, entry](HostCall& call) { return run(entry, call); });
  }
  bound_.emplace(key, address);
  return address;
}

uint32_t GuestRuntime::run(const RuntimeFunction& function, HostCall& call) {
  // A failure of the host's own (memory running out, a limit of its library) is what a crash in
  // the real DLL would be: the module's call ends with a fault that names the function.
  try {
    return function.function(*this, call);
  } catch (const EmulationError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw GuestProblem("the host ran out of memory");
  } catch (const std::exception& failure) {
    throw GuestProblem(std::string("the host failed: ") + failure.what());
  }
}

uint32_t GuestRuntime::moduleHandle(std::string_view name) const {
  const std::string key = moduleKey(name);
  if (key == "kernel32.dll") return kernel32Handle;
  if (key == "msvcrt.dll") return msvcrtHandle;
  if (!fileName_.empty() && key == moduleKey(fileName_)) return base_;
  return 0;
}

uint32_t GuestRuntime::procedureAddress(uint32_t module, uint32_t nameOrOrdinal) {
  const bool byOrdinal = nameOrOrdinal < 0x10000;
  if (module == base_ && image_ != nullptr) {
    const auto address = byOrdinal ? image_->exportAddress(static_cast<uint16_t>(nameOrOrdinal))
                                   : image_->exportAddress(machine.readText(nameOrOrdinal));
    return address ? base_ + *address : 0;
  }
  if ((module == kernel32Handle || module == msvcrtHandle) && !byOrdinal) {
    const auto address =
        resolve(module == kernel32Handle ? "kernel32.dll" : "msvcrt.dll", machine.readText(nameOrOrdinal));
    return address.value_or(0);
  }
  return 0;
}

uint32_t GuestRuntime::errnoAddress() {
  if (errno_ == 0) errno_ = hostMemory.allocateZeroed(1, 4);
  return errno_;
}

uint32_t GuestRuntime::streams() {
  if (streams_ == 0) {
    streams_ = hostMemory.allocateZeroed(streamCount, streamSize);
    if (streams_ == 0) throw GuestProblem("the host's memory for the module has no room for the C runtime's streams");
    for (uint32_t i = 0; i < streamCount; ++i) {
      const uint32_t stream = streams_ + i * streamSize;
      machine.writeWord(stream + 12, i == 0 ? 1u : 2u);  // _flag: read for stdin, write for the others
      machine.writeWord(stream + 16, i);                 // _file
    }
  }
  return streams_;
}

bool GuestRuntime::writeStream(uint32_t stream, std::string_view bytes) {
  const uint32_t first = streams();
  if (stream != first + streamSize && stream != first + 2 * streamSize) return false;  // stdout and stderr only
  output_.append(bytes);
  if (output_.size() > outputKept) output_.erase(0, output_.size() - outputKept);
  if (echoOutput_) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
  }
  return true;
}

}  // namespace zol::emulation
