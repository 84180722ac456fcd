#include "gui_module_base.h"

#include <cstring>
#include <new>
#include <vector>

namespace zol {
namespace {

// The host calls this with the record's own address; nothing may escape as an exception.
intptr_t ZOL_CDECL guiDispatcherEntry(void* record, int32_t opcode, int32_t index, int32_t value, void* pointer,
                                      float floatValue) {
  if (record == nullptr) return 0;
  auto* object = static_cast<GuiModuleBase*>(static_cast<GuiPlugRecord*>(record)->object);
  if (object == nullptr) return 0;
  try {
    return object->dispatch(opcode, index, value, pointer, floatValue);
  } catch (...) {
    return 0;
  }
}

}  // namespace

void GuiModuleBase::attach(HostCallback callback, void* hostData) {
  callback_ = callback;
  record_ = GuiPlugRecord{};
  record_.magic = guiRecordMagic;
  record_.version = 1;
  record_.dispatcher = &guiDispatcherEntry;
  record_.hostData = hostData;
  record_.object = this;
}

intptr_t GuiModuleBase::dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float floatValue) {
  const DispatchPair pair{index, value};
  switch (static_cast<GuiOpcode>(opcode)) {
    case GuiOpcode::Open: onOpen(index == 1); return 0;
    case GuiOpcode::Close:
      onClose();
      delete this;
      return 1;
    case GuiOpcode::Opcode2: onOpcode2(index, pointer); return 0;
    case GuiOpcode::Opcode3: onOpcode3(pointer, floatValue, pair); return 0;
    case GuiOpcode::Opcode4: onOpcode4(pointer, floatValue, pair); return 0;
    case GuiOpcode::Opcode5: onOpcode5(pointer, floatValue, pair); return 0;
    case GuiOpcode::Opcode6: onOpcode6(value, index, pointer); return 0;
    case GuiOpcode::PinChanged: onPinChanged(GuiPin(index, this)); return 0;
    case GuiOpcode::Opcode8: onOpcode8(pointer); return 0;
    case GuiOpcode::Opcode9: onOpcode9(pointer); return 0;
    case GuiOpcode::Opcode10: return onOpcode10() ? 1 : 0;
    case GuiOpcode::PinConnected: onPinConnected(index); return 0;
    case GuiOpcode::PinDisconnected: onPinDisconnected(index); return 0;
  }
  return 0;
}

void GuiModuleBase::onOpen(bool) {}

void GuiModuleBase::registerPin(PinDataType dataType, PinDirection direction, const char* name) {
  callHost(GuiRequest::RegisterPin, code(dataType), code(direction), const_cast<char*>(name), 0.0f);
}

intptr_t GuiModuleBase::callHost(GuiRequest request, int32_t index, int32_t value, void* pointer, float floatValue) {
  if (callback_ == nullptr) return 0;
  return callback_(&record_, static_cast<int32_t>(request), index, value, pointer, floatValue);
}

intptr_t GuiPin::request(GuiRequest request, int32_t value, void* pointer, float floatValue) const {
  return owner_->callHost(request, index_, value, pointer, floatValue);
}

int32_t GuiPin::getInt() const {
  int32_t slot = 0;
  request(GuiRequest::GetValue, 0, &slot, 0.0f);
  return slot;
}

bool GuiPin::tryGetInt(int32_t& value) const {
  int32_t slot = 0;
  const bool held = request(GuiRequest::GetValue, 0, &slot, 0.0f) != -1;
  value = slot;
  return held;
}

float GuiPin::getFloat() const {
  float slot = 0.0f;
  request(GuiRequest::GetValue, 0, &slot, 0.0f);
  return slot;
}

void GuiPin::setInt(int32_t value) const { request(GuiRequest::SetValue, value, nullptr, 0.0f); }

void GuiPin::setFloat(float value) const { request(GuiRequest::SetValue, 0, nullptr, value); }

std::string GuiPin::getText() const {
  const auto address = request(GuiRequest::GetText, 0, nullptr, 0.0f);
  // A well-behaved host never answers null; a failed request (-1) or null reads as empty.
  if (address == 0 || address == -1) return std::string();
  return std::string(reinterpret_cast<const char*>(address));
}

void GuiPin::setText(const std::string& text) const {
  request(GuiRequest::SetText, 0, const_cast<char*>(text.c_str()), 0.0f);
}

std::u16string GuiPin::getListChoicesWide() const {
  const auto needed = request(GuiRequest::GetChoices, 0, nullptr, 0.0f);
  if (needed <= 0 || needed > INT32_MAX) return std::u16string();
  std::vector<WideChar> buffer(static_cast<size_t>(needed), u'\0');
  request(GuiRequest::GetChoices, static_cast<int32_t>(needed), buffer.data(), 0.0f);
  buffer.back() = u'\0';  // a host that fills every unit still leaves us a terminated text
  return std::u16string(buffer.data());
}

}  // namespace zol
