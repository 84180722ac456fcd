#include "memory_host.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "allocation_counter.h"
#include "ansi_text.h"
#include "protocol.h"
#include "zol/host/module_records.h"

namespace zol::bench {
namespace {

// A native module's pointers are the host's own.
struct NativeMemory {
  using Pointer = void*;
  static bool isNull(Pointer pointer) { return pointer == nullptr; }
  static const char* text(Pointer pointer) { return static_cast<const char*>(pointer); }
  static void write(Pointer pointer, const void* data, size_t size) { std::memcpy(pointer, data, size); }
  static intptr_t lend(const std::string& text) { return reinterpret_cast<intptr_t>(text.c_str()); }
  static void writeChoices(Pointer pointer, const std::u16string& choices, size_t units) {
    auto* buffer = static_cast<WideChar*>(pointer);
    std::copy_n(choices.data(), units, buffer);
    buffer[units] = u'\0';
  }
};

// An emulated module's pointers are addresses in its library.
struct LibraryMemory {
  using Pointer = host::Address;
  const host::Library& library;
  static bool isNull(Pointer pointer) { return pointer == 0; }
  std::string text(Pointer pointer) const { return library.readText(pointer); }
  void write(Pointer pointer, const void* data, size_t size) const { library.write(pointer, data, size); }
  intptr_t lend(const std::string& text) const { return static_cast<intptr_t>(library.lendText(text)); }
  void writeChoices(Pointer pointer, const std::u16string& choices, size_t units) const {
    std::u16string written(choices.data(), units);
    written.push_back(u'\0');
    library.write(pointer, written.data(), written.size() * sizeof(WideChar));
  }
};

// The record a native module passes back carries the host data it was made with: this host's module.
intptr_t ZOL_CDECL memoryHostCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                      float floatValue) {
  if (record == nullptr) return 0;
  auto* module = static_cast<MemoryModule*>(static_cast<GuiPlugRecord*>(record)->hostData);
  if (module == nullptr) return 0;
  return module->answer(NativeMemory{}, opcode, index, value, pointer, floatValue);
}

}  // namespace

MemoryModule::MemoryModule(const host::Library& library) : library_(library) {
  if (!library.emulated()) {
    const auto callback = reinterpret_cast<uintptr_t>(&memoryHostCallback);
    const auto record = library.makeModule(0, 2, callback, reinterpret_cast<uintptr_t>(this));
    if (record == 0) throw std::runtime_error(library.path() + ": makeModule(0, 2) gave no object");
    record_ = reinterpret_cast<GuiPlugRecord*>(static_cast<uintptr_t>(record));
    return;
  }
  emulatedRecord_ = library.makeModule(0, 2, library.hostCallback(), 0);
  if (emulatedRecord_ == 0) throw std::runtime_error(library.path() + ": makeModule(0, 2) gave no object");
  library.routeRequests(emulatedRecord_, this);
}

MemoryModule::~MemoryModule() {
  if (record_ != nullptr || emulatedRecord_ != 0) dispatch(code(GuiOpcode::Close), 0);
  if (emulatedRecord_ != 0) library_.routeRequests(emulatedRecord_, nullptr);
}

intptr_t MemoryModule::answerRequest(int32_t opcode, int32_t index, int32_t value, host::Address pointer,
                                     float floatValue) {
  return answer(LibraryMemory{library_}, opcode, index, value, pointer, floatValue);
}

intptr_t MemoryModule::dispatch(int32_t opcode, int32_t index, int32_t value) {
  if (record_ != nullptr) return record_->dispatcher(record_, opcode, index, value, nullptr, 0.0f);
  return library_.callDispatcher(host::readGuiRecord(library_, emulatedRecord_).dispatcher, emulatedRecord_, opcode,
                                 index, value, 0, 0.0f);
}

void MemoryModule::open(bool restored) { dispatch(code(GuiOpcode::Open), restored ? 1 : 0); }

void MemoryModule::restorePins(std::vector<MemoryPin> pins) { pins_ = std::move(pins); }

void MemoryModule::hold(int32_t pin, const HeldValue& value) {
  MemoryPin& held = pins_.at(static_cast<size_t>(pin));
  switch (value.kind) {
    case HeldValue::Kind::Integer: held.bits = static_cast<uint32_t>(value.integer); break;
    case HeldValue::Kind::Float: held.bits = std::bit_cast<uint32_t>(value.real); break;
    case HeldValue::Kind::Text: {
      const UncountedScope hostWork;
      held.text.assign(value.text);
      break;
    }
  }
}

void MemoryModule::setValue(int32_t pin, const HeldValue& value) {
  hold(pin, value);
  notifyChanged(pin);
}

void MemoryModule::connectList(int32_t pin, std::string_view choices) {
  pins_.at(static_cast<size_t>(pin)).choices = ansiToWide(choices);
  dispatch(code(GuiOpcode::PinConnected), pin);
}

int32_t MemoryModule::pinNamed(std::string_view name) const {
  for (size_t index = 0; index < pins_.size(); ++index) {
    if (pins_[index].name == name) return static_cast<int32_t>(index);
  }
  throw std::runtime_error("the module declares no pin named \"" + std::string(name) + "\"");
}

// Only the requests that may allocate leave the count: the others are on every event's path and
// should cost no more than a host must.
template <typename Memory>
intptr_t MemoryModule::answer(const Memory& memory, int32_t opcode, int32_t index, int32_t value,
                              typename Memory::Pointer pointer, float floatValue) {
  ++requests_;
  if (opcode == code(GuiRequest::RegisterPin)) {
    const UncountedScope hostWork;
    MemoryPin declared;
    declared.dataType = index;
    declared.direction = value;
    declared.name = !Memory::isNull(pointer) ? memory.text(pointer) : "";
    pins_.push_back(std::move(declared));
    return 0;
  }
  if (index < 0 || static_cast<size_t>(index) >= pins_.size()) return -1;  // a pin an older patch lacks
  MemoryPin& held = pins_[static_cast<size_t>(index)];
  switch (static_cast<GuiRequest>(opcode)) {
    case GuiRequest::GetValue:
      if (!Memory::isNull(pointer)) memory.write(pointer, &held.bits, sizeof(held.bits));
      return 0;
    case GuiRequest::SetValue:
      held.bits = held.dataType == static_cast<int32_t>(PinDataType::Float) ? std::bit_cast<uint32_t>(floatValue)
                                                                            : static_cast<uint32_t>(value);
      ++held.writes;
      return 0;
    case GuiRequest::GetText: return memory.lend(held.text);
    case GuiRequest::SetText: {
      const UncountedScope hostWork;
      held.text.assign(!Memory::isNull(pointer) ? memory.text(pointer) : "");
      ++held.writes;
      return 0;
    }
    case GuiRequest::SetChoices: {
      const UncountedScope hostWork;
      held.choices = ansiToWide(!Memory::isNull(pointer) ? memory.text(pointer) : "");
      return 0;
    }
    case GuiRequest::GetChoices: {
      if (value <= 0 || Memory::isNull(pointer)) return static_cast<intptr_t>(held.choices.size() + 1);
      const size_t units = std::min(held.choices.size(), static_cast<size_t>(value) - 1);
      memory.writeChoices(pointer, held.choices, units);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace zol::bench
