#include "memory_host.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "allocation_counter.h"
#include "ansi_text.h"
#include "protocol.h"

namespace zol::bench {
namespace {

// The record a module passes back carries the host data it was made with: this host's module.
intptr_t ZOL_CDECL memoryHostCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                      float floatValue) {
  if (record == nullptr) return 0;
  auto* module = static_cast<MemoryModule*>(static_cast<GuiPlugRecord*>(record)->hostData);
  if (module == nullptr) return 0;
  return module->answer(opcode, index, value, pointer, floatValue);
}

}  // namespace

MemoryModule::MemoryModule(const host::Library& library) {
  void* record = library.makeModule()(0, 2, &memoryHostCallback, this);
  if (record == nullptr) throw std::runtime_error(library.path() + ": makeModule(0, 2) gave no object");
  record_ = static_cast<GuiPlugRecord*>(record);
}

MemoryModule::~MemoryModule() {
  if (record_ != nullptr) dispatch(code(GuiOpcode::Close), 0);
}

intptr_t MemoryModule::dispatch(int32_t opcode, int32_t index, int32_t value) {
  return record_->dispatcher(record_, opcode, index, value, nullptr, 0.0f);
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
intptr_t MemoryModule::answer(int32_t opcode, int32_t index, int32_t value, void* pointer, float floatValue) {
  ++requests_;
  if (opcode == code(GuiRequest::RegisterPin)) {
    const UncountedScope hostWork;
    MemoryPin declared;
    declared.dataType = index;
    declared.direction = value;
    declared.name = pointer != nullptr ? static_cast<const char*>(pointer) : "";
    pins_.push_back(std::move(declared));
    return 0;
  }
  if (index < 0 || static_cast<size_t>(index) >= pins_.size()) return -1;  // a pin an older patch lacks
  MemoryPin& held = pins_[static_cast<size_t>(index)];
  switch (static_cast<GuiRequest>(opcode)) {
    case GuiRequest::GetValue:
      if (pointer != nullptr) std::memcpy(pointer, &held.bits, sizeof(held.bits));
      return 0;
    case GuiRequest::SetValue:
      held.bits = held.dataType == static_cast<int32_t>(PinDataType::Float) ? std::bit_cast<uint32_t>(floatValue)
                                                                            : static_cast<uint32_t>(value);
      ++held.writes;
      return 0;
    case GuiRequest::GetText: return reinterpret_cast<intptr_t>(held.text.c_str());
    case GuiRequest::SetText: {
      const UncountedScope hostWork;
      held.text.assign(pointer != nullptr ? static_cast<const char*>(pointer) : "");
      ++held.writes;
      return 0;
    }
    case GuiRequest::SetChoices: {
      const UncountedScope hostWork;
      held.choices = ansiToWide(pointer != nullptr ? static_cast<const char*>(pointer) : "");
      return 0;
    }
    case GuiRequest::GetChoices: {
      if (value <= 0 || pointer == nullptr) return static_cast<intptr_t>(held.choices.size() + 1);
      const size_t units = std::min(held.choices.size(), static_cast<size_t>(value) - 1);
      auto* buffer = static_cast<WideChar*>(pointer);
      std::copy_n(held.choices.data(), units, buffer);
      buffer[units] = u'\0';
      return 0;
    }
    default: return 0;
  }
}

}  // namespace zol::bench
