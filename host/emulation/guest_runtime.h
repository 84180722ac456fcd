// The host-side KERNEL32 and msvcrt that an emulated module's imports are bound to: the functions a
// statically linked MinGW DLL imports, each with its real calling convention and behaviour for one
// thread. A function that is not here cannot be bound, and the module does not load.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine.h"

namespace zol::emulation {

class GuestHeap;
class GuestRuntime;
class PeImage;

// One function that the runtime provides under its DLL's name.
struct RuntimeFunction {
  const char* name;
  CallingConvention convention;
  uint32_t argumentCount;
  uint32_t (*function)(GuestRuntime& runtime, HostCall& call);
};

std::span<const RuntimeFunction> kernel32Functions();
std::span<const RuntimeFunction> msvcrtFunctions();

class GuestRuntime {
public:
  // heap serves the module's malloc; hostMemory holds the runtime's own data (streams, errno).
  GuestRuntime(Machine& machine, GuestHeap& heap, GuestHeap& hostMemory);
  GuestRuntime(const GuestRuntime&) = delete;
  GuestRuntime& operator=(const GuestRuntime&) = delete;

  // The module itself, which GetModuleHandleA and GetProcAddress find.
  void setModule(std::string fileName, uint32_t base, const PeImage& image);
  // The guest address that an import of function from library is bound to, if the runtime has it.
  std::optional<uint32_t> resolve(std::string_view library, std::string_view function);

  // What the module wrote to stdout and stderr (the latest 64 KiB); also echoed to the host's
  // stderr unless switched off.
  const std::string& output() const { return output_; }
  void setOutputEcho(bool echo) { echoOutput_ = echo; }

  // ---- For the functions themselves.
  Machine& machine;
  GuestHeap& heap;
  GuestHeap& hostMemory;

  static constexpr uint32_t kernel32Handle = 0x7FF00000;
  static constexpr uint32_t msvcrtHandle = 0x7FF10000;
  // The handle of a loaded module by its name, as GetModuleHandleA answers; 0 when there is none.
  uint32_t moduleHandle(std::string_view name) const;
  // GetProcAddress: a name, or an ordinal when nameOrOrdinal is below 0x10000.
  uint32_t procedureAddress(uint32_t module, uint32_t nameOrOrdinal);
  // The address of errno (0 when the host memory cannot hold it) and of the stream array _iob
  // (GuestProblem when it cannot).
  uint32_t errnoAddress();
  uint32_t streams();
  // Writes to stream (an element of _iob): false when it is no output stream.
  bool writeStream(uint32_t stream, std::string_view bytes);
  bool isModuleAddress(uint32_t address) const { return address - base_ < imageSize_; }
  uint32_t moduleBase() const { return base_; }
  uint32_t moduleSize() const { return imageSize_; }

  struct Semaphore {
    int32_t count = 0;
    int32_t maximum = 0;
    std::string name;
  };
  std::map<uint32_t, Semaphore> semaphores;
  uint32_t nextHandle = 0x100;
  std::vector<bool> tlsSlotsInUse;
  std::vector<uint32_t> tlsValues;

private:
  uint32_t run(const RuntimeFunction& function, HostCall& call);

  std::map<std::string, uint32_t, std::less<>> bound_;  // "library!function" -> address
  std::string fileName_;
  uint32_t base_ = 0;
  uint32_t imageSize_ = 0;
  const PeImage* image_ = nullptr;
  uint32_t errno_ = 0;
  uint32_t streams_ = 0;
  std::string output_;
  bool echoOutput_ = true;
};

}  // namespace zol::emulation
