// A 32-bit Windows module (PE32, i386) on Linux: loaded into an emulated x86-32 machine of its own,
// reached by the host through 32-bit addresses in that machine.
#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "emulation_error.h"
#include "library_kinds.h"
#include "loaded_image.h"
#include "record_routes.h"
#include "zol/host/library_probes.h"

namespace zol::host {
namespace {

using emulation::CallingConvention;
using emulation::HostCall;
using emulation::LoadedImage;

// An address the host hands an emulated module: it has 32 bits, or the host made a mistake.
uint32_t guest(Address address) {
  if (address > 0xFFFFFFFFu) throw std::invalid_argument("the address " + std::to_string(address) + " is beyond 4 GiB");
  return static_cast<uint32_t>(address);
}

// The module's results are 32-bit integers or 32-bit addresses; the host reads them as intptr_t.
intptr_t result(uint32_t eax) { return static_cast<int32_t>(eax); }

class HeapOfModule final : public ModuleHeap {
public:
  explicit HeapOfModule(const emulation::GuestHeap& heap) : heap_(heap) {}
  size_t liveBlocks() const override { return heap_.liveBlocks(); }
  uint64_t liveBytes() const override { return heap_.liveBytes(); }
  uint64_t allocationCount() const override { return heap_.allocationCount(); }

private:
  const emulation::GuestHeap& heap_;
};

class EmulatedLibrary final : public Library {
public:
  EmulatedLibrary(std::string path, std::unique_ptr<LoadedImage> module, uint32_t propertiesExport,
                  uint32_t makeModuleExport)
      : Library(std::move(path)),
        module_(std::move(module)),
        heap_(module_->heap()),
        probes_(*module_, routes_, [this] { expiring_ = true; }),
        getModuleProperties_(propertiesExport),
        makeModule_(makeModuleExport) {
    callback_ =
        module_->machine().addHostFunction("host callback", CallingConvention::Cdecl, 6, [this](HostCall& call) {
          // A text lent for GetText lasts until the module's next request.
          expireLentText();
          return guarded([&] {
            return routes_.answer(call.argument(0), static_cast<int32_t>(call.argument(1)),
                                  static_cast<int32_t>(call.argument(2)), static_cast<int32_t>(call.argument(3)),
                                  call.argument(4), call.floatArgument(5));
          });
        });
  }
  bool emulated() const override { return true; }
  unsigned wordSize() const override { return 4; }

  int32_t getModuleProperties(int32_t index, Address properties) const override {
    return static_cast<int32_t>(call(getModuleProperties_, {static_cast<uint32_t>(index), guest(properties)},
                                     "getModuleProperties(" + std::to_string(index) + ")"));
  }
  Address makeModule(int32_t index, int32_t type, Address callback, Address hostData) const override {
    return call(makeModule_,
                {static_cast<uint32_t>(index), static_cast<uint32_t>(type), guest(callback), guest(hostData)},
                "makeModule(" + std::to_string(index) + ", " + std::to_string(type) + ")");
  }
  Address hostCallback() const override { return callback_; }
  void routeRequests(Address record, RequestHandler* handler) const override { routes_.route(record, handler); }
  intptr_t callDispatcher(Address dispatcher, Address record, int32_t opcode, int32_t index, int32_t value,
                          Address pointer, float floatValue) const override {
    return result(call(guest(dispatcher),
                       {guest(record), static_cast<uint32_t>(opcode), static_cast<uint32_t>(index),
                        static_cast<uint32_t>(value), guest(pointer), std::bit_cast<uint32_t>(floatValue)},
                       "dispatcher opcode " + std::to_string(opcode) + " (index " + std::to_string(index) + ")"));
  }
  void callProcessRoutine(Address routine, Address object, int32_t offset, int32_t count) const override {
    call(guest(routine), {guest(object), static_cast<uint32_t>(offset), static_cast<uint32_t>(count)},
         "process routine");
  }
  void callEventRoutine(Address routine, Address object, Address event) const override {
    call(guest(routine), {guest(object), guest(event)}, "event routine");
  }

  void read(Address from, void* out, size_t size) const override {
    access([&] { module_->machine().read(guest(from), out, static_cast<uint32_t>(size)); });
  }
  void write(Address to, const void* data, size_t size) const override {
    access([&] { module_->machine().write(guest(to), data, static_cast<uint32_t>(size)); });
  }
  std::string readText(Address text) const override {
    return access([&] { return module_->machine().readText(guest(text)); });
  }
  Address allocate(size_t size) const override {
    return module_->hostMemory().allocateZeroed(1, static_cast<uint32_t>(size));
  }
  void release(Address block) const override { module_->hostMemory().release(guest(block)); }
  Address lendText(const std::string& text) const override {
    if (expiring_) {
      if (const uint32_t lent = lendExpiring(text)) return lent;
    }
    if (text.size() >= 0xFFFFFFFFu) return 0;
    const auto needed = static_cast<uint32_t>(text.size() + 1);
    if (needed > lentCapacity_) {
      // No room for the text: the module gets no text, as from a host whose memory ran out, and
      // the buffer it has stays as it is.
      const uint32_t capacity = std::max<uint32_t>(needed, 256);
      const uint32_t larger = module_->hostMemory().allocate(capacity);
      if (larger == 0) return 0;
      module_->hostMemory().release(lent_);
      lent_ = larger;
      lentCapacity_ = capacity;
    }
    module_->machine().writeText(lent_, text);
    return lent_;
  }
  const ModuleHeap* heap() const override { return &heap_; }
  LibraryProbes* probes() const override { return &probes_; }

private:
  // Lent texts that expire: each in pages mapped for it alone in the ring at the top of the host's
  // range, unmapped at the module's next request, so that a later read faults. 0 when the text is too
  // long for the ring, to be lent otherwise.
  static constexpr uint32_t lentTextRingSize = LoadedImage::hostMemoryLimit - LoadedImage::lentTextBase;
  uint32_t lendExpiring(const std::string& text) const {
    expireLentText();
    const uint64_t size = (text.size() + emulation::Machine::pageSize) / emulation::Machine::pageSize *
                          emulation::Machine::pageSize;  // room for the terminator
    if (size > lentTextRingSize / 4) return 0;
    if (ringNext_ < LoadedImage::lentTextBase || ringNext_ + size > LoadedImage::hostMemoryLimit) {
      ringNext_ = LoadedImage::lentTextBase;
    }
    emulation::Machine& machine = module_->machine();
    const auto pages = static_cast<uint32_t>(size);
    machine.map(ringNext_, pages, emulation::ProtectionRead);
    uint8_t* bytes = machine.loaderAccess(ringNext_, pages);
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    lentText_ = ringNext_;
    lentTextSize_ = pages;
    ringNext_ += pages + emulation::Machine::pageSize;  // an unmapped page between texts
    return lentText_;
  }
  void expireLentText() const {
    if (lentText_ == 0) return;
    module_->machine().unmap(lentText_, lentTextSize_);
    lentText_ = 0;
  }

  // The probes of one emulated library: its routes' count of strays, a routine reached through a trap
  // of its machine, and its module's heap made to fail.
  class Probes final : public LibraryProbes {
  public:
    Probes(LoadedImage& image, const RecordRoutes& routes, std::function<void()> expireLentTexts)
        : image_(image), routes_(routes), expire_(std::move(expireLentTexts)) {}

    int64_t strayRequests() const override { return routes_.strayRequests(); }
    Address routineAddress(std::function<void(Address)> routine) override {
      routine_ = std::move(routine);
      if (routineTrap_ == 0) {
        routineTrap_ = image_.machine().addHostFunction("routine", CallingConvention::Cdecl, 1, [this](HostCall& call) {
          return guarded([&]() -> intptr_t {
            if (routine_) routine_(call.argument(0));
            return 0;
          });
        });
      }
      return routineTrap_;
    }
    void failAllocation(uint64_t number) override { image_.heap().failAllocation(number); }
    void expireLentTexts() override { expire_(); }

  private:
    LoadedImage& image_;
    const RecordRoutes& routes_;
    std::function<void()> expire_;
    std::function<void(Address)> routine_;
    uint32_t routineTrap_ = 0;
  };

  // What a host function of the module's answers. A fault of a nested call, or a bad address that the
  // module passed, ends the module's call; so does a failure of the host's own, as a crash inside
  // the host's function would end it on Windows, named with the module, the call and the function.
  template <typename Answer>
  static uint32_t guarded(Answer&& answer) {
    try {
      return static_cast<uint32_t>(answer());
    } catch (const emulation::EmulationError&) {
      throw;
    } catch (const ModuleFault&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw emulation::GuestProblem("the host ran out of memory");
    } catch (const std::exception& failure) {
      throw emulation::GuestProblem(std::string("the host failed: ") + failure.what());
    } catch (...) {
      throw emulation::GuestProblem("the host failed");
    }
  }

  // The module's faults reach the host as ModuleFault. Inside a call (a host function at work) a
  // bad address stays a problem of that call, which names it.
  template <typename Access>
  auto access(Access&& work) const -> decltype(work()) {
    try {
      return work();
    } catch (const emulation::GuestProblem& problem) {
      if (module_->machine().callDepth() > 0) throw;
      throw ModuleFault(name() + ": " + problem.what());
    }
  }

  uint32_t call(uint32_t function, std::initializer_list<uint32_t> arguments, const std::string& description) const {
    try {
      return module_->call(function, arguments, description);
    } catch (const emulation::EndlessLoop& fault) {
      throw ModuleFault(fault.what(), true);
    } catch (const emulation::GuestFault& fault) {
      throw ModuleFault(fault.what());
    }
  }
  const std::string& name() const { return module_->name(); }

public:
  void unload() override {
    try {
      module_->unload();
    } catch (const emulation::EndlessLoop& fault) {
      throw ModuleFault(fault.what(), true);
    } catch (const emulation::GuestFault& fault) {
      throw ModuleFault(fault.what());
    }
  }

private:
  std::unique_ptr<LoadedImage> module_;
  HeapOfModule heap_;
  mutable RecordRoutes routes_;
  mutable Probes probes_;
  uint32_t getModuleProperties_;
  uint32_t makeModule_;
  uint32_t callback_ = 0;
  mutable uint32_t lent_ = 0;
  mutable uint32_t lentCapacity_ = 0;
  mutable bool expiring_ = false;
  mutable uint32_t ringNext_ = 0;
  mutable uint32_t lentText_ = 0;
  mutable uint32_t lentTextSize_ = 0;
};

}  // namespace

std::unique_ptr<Library> loadEmulatedLibrary(const std::string& path, std::string& error) {
  try {
    auto module = LoadedImage::load(path);
    const auto getModuleProperties = module->exportAddress("getModuleProperties");
    const auto makeModule = module->exportAddress("makeModule");
    if (!getModuleProperties || !makeModule) {
      error = "cannot load " + path + ": not a module: it does not export getModuleProperties and makeModule";
      return nullptr;
    }
    return std::make_unique<EmulatedLibrary>(path, std::move(module), *getModuleProperties, *makeModule);
  } catch (const emulation::EmulationError& failure) {
    // The emulator names the file by its name; the user gave the path.
    std::string reason = failure.what();
    const std::string name = path.substr(path.find_last_of('/') + 1) + ": ";
    if (reason.starts_with(name)) reason.erase(0, name.size());
    if (reason.starts_with("cannot load " + path + ": ")) reason.erase(0, path.size() + 13);
    error = "cannot load " + path + ": " + reason;
    return nullptr;
  } catch (const std::bad_alloc&) {
    error = "cannot load " + path + ": the host ran out of memory loading it";
    return nullptr;
  }
}

}  // namespace zol::host
