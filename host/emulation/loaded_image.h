// A 32-bit Windows DLL loaded into its own emulated machine, as Windows would load it into a 32-bit
// process: sections mapped with their protections, moved by its base relocations when its preferred
// base is taken, imports bound to the host-side KERNEL32 and msvcrt, thread-local storage set up,
// TLS callbacks and the entry point run for DLL_PROCESS_ATTACH, and for DLL_PROCESS_DETACH when it
// is unloaded. The host then finds its exports and calls them.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "guest_heap.h"
#include "guest_runtime.h"
#include "machine.h"
#include "pe_image.h"

namespace zol::emulation {

struct LoadOptions {
  // Load at this base instead of the preferred one (64 KiB aligned), e.g. to exercise relocations.
  std::optional<uint32_t> base;
  // Basic blocks that one call may execute (host functions counted as blocks of their work, see
  // Machine) before it ends as an endless loop, and the processor time it may take in seconds.
  uint64_t blockBudget = 100'000'000;
  double timeLimit = 20;
  // Whether what the module writes to stdout and stderr also goes to the host's stderr.
  bool echoOutput = true;
  // The allocation of the host's memory for the module (its thread-local storage, the runtime's
  // data) that fails, counted from 1; 0 fails none. For tests of a loader whose memory runs out.
  uint64_t failingHostAllocation = 0;
};

class LoadedImage {
public:
  // Where the heaps live; images go elsewhere. The top of the host's range holds the texts the host
  // lends the module one at a time, each mapped on its own (see EmulatedLibrary).
  static constexpr uint32_t hostMemoryBase = 0x01000000;
  static constexpr uint32_t hostMemoryLimit = 0x10000000;
  static constexpr uint32_t lentTextBase = 0x0F000000;
  static constexpr uint32_t heapBase = 0x20000000;
  static constexpr uint32_t heapLimit = 0x60000000;

  // Throws LoadError that names the file: missing, not a 32-bit x86 DLL, damaged, an import that the
  // runtime does not provide (named with its DLL), or a fault or refusal in its start-up.
  static std::unique_ptr<LoadedImage> load(const std::string& path, const LoadOptions& options = {});
  // The same from the bytes of a file already in memory; name stands for the file in messages.
  static std::unique_ptr<LoadedImage> load(std::span<const uint8_t> file, const std::string& name,
                                           const LoadOptions& options = {});
  // Runs the detach if unload() did not; a fault in it is ignored (unload() reports it).
  ~LoadedImage();
  LoadedImage(const LoadedImage&) = delete;
  LoadedImage& operator=(const LoadedImage&) = delete;

  const std::string& path() const { return path_; }
  const std::string& name() const { return image_.name(); }
  uint32_t base() const { return base_; }
  const PeImage& image() const { return image_; }

  // The guest address of an export, if the DLL has it.
  std::optional<uint32_t> exportAddress(std::string_view name) const;
  // Calls a guest function with the C convention and returns EAX; throws GuestFault.
  uint32_t call(uint32_t function, std::span<const uint32_t> arguments, std::string_view description) {
    return machine_.call(function, arguments, description);
  }
  uint32_t call(uint32_t function, std::initializer_list<uint32_t> arguments, std::string_view description) {
    return call(function, std::span<const uint32_t>(arguments.begin(), arguments.size()), description);
  }

  // TLS callbacks and the entry point for DLL_PROCESS_DETACH; throws GuestFault. Once only.
  void unload();
  bool attached() const { return attached_; }

  Machine& machine() { return machine_; }
  const Machine& machine() const { return machine_; }
  // The module's own heap (malloc and friends): what it allocates, frees and leaks.
  GuestHeap& heap() { return heap_; }
  const GuestHeap& heap() const { return heap_; }
  // Memory for what the host and the runtime hand to the module, kept apart from the module's heap.
  GuestHeap& hostMemory() { return hostMemory_; }
  GuestRuntime& runtime() { return runtime_; }

private:
  LoadedImage(std::string path, PeImage image, const LoadOptions& options);
  static std::unique_ptr<LoadedImage> loadImage(const std::string& path, const std::function<PeImage()>& readImage,
                                                const LoadOptions& options);
  void place(const LoadOptions& options);
  void mapImage();
  void bindImports();
  void setUpThreadStorage();
  void notify(uint32_t reason, const char* what);

  std::string path_;
  PeImage image_;
  Machine machine_;
  GuestHeap hostMemory_;
  GuestHeap heap_;
  GuestRuntime runtime_;
  uint32_t base_ = 0;
  std::vector<uint32_t> tlsCallbacks_;
  bool attached_ = false;
};

}  // namespace zol::emulation
