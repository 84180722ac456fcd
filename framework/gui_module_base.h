// The GUI-side module object: owns the record the host sees and turns dispatcher calls into
// virtual operations. Created by makeModule, owned by the host until dispatcher opcode 1.
// Host thread only; one call at a time.
#pragma once

#include <cstdint>
#include <string>

#include "boundary.h"
#include "gui_plug_record.h"
#include "protocol.h"

namespace zol {

class GuiModuleBase;

// Transient accessor for one pin of one module; used at once, never kept.
class GuiPin {
public:
  GuiPin(int32_t index, GuiModuleBase* owner) : index_(index), owner_(owner) {}

  int32_t index() const { return index_; }

  int32_t getInt() const;
  // As getInt, but tells whether the host holds the pin (a patch from an older version may not).
  bool tryGetInt(int32_t& value) const;
  float getFloat() const;
  void setInt(int32_t value) const;
  void setFloat(float value) const;
  std::string getText() const;
  void setText(const std::string& text) const;
  // The whole choices text, however long: asks the host for the length first.
  std::u16string getListChoicesWide() const;

private:
  intptr_t request(GuiRequest request, int32_t value, void* pointer, float floatValue) const;

  int32_t index_;
  GuiModuleBase* owner_;
};

// A pair of dispatcher words passed by value to the reserved opcodes 3 to 5.
struct DispatchPair {
  int32_t index;
  int32_t value;
};

class GuiModuleBase {
public:
  GuiModuleBase() = default;
  GuiModuleBase(const GuiModuleBase&) = delete;
  GuiModuleBase& operator=(const GuiModuleBase&) = delete;
  virtual ~GuiModuleBase() = default;

  // Called once by makeModule before the record is handed to the host.
  void attach(HostCallback callback, void* hostData);
  GuiPlugRecord* record() { return &record_; }

  virtual intptr_t dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float floatValue);

  virtual void onOpen(bool restored);
  virtual void onClose() {}
  virtual void onOpcode2(int32_t, void*) {}
  virtual void onOpcode3(void*, float, DispatchPair) {}
  virtual void onOpcode4(void*, float, DispatchPair) {}
  virtual void onOpcode5(void*, float, DispatchPair) {}
  virtual void onOpcode8(void*) {}
  virtual void onOpcode9(void*) {}
  virtual bool onOpcode10() { return false; }
  virtual void onPinConnected(int32_t) {}
  virtual void onPinDisconnected(int32_t) {}
  virtual void onOpcode6(int32_t, int32_t, void*) {}
  virtual void onPinChanged(GuiPin) {}

  void registerPin(PinDataType dataType, PinDirection direction, const char* name);
  GuiPin pin(int32_t index) { return GuiPin(index, this); }

  // One host request on behalf of this object.
  intptr_t callHost(GuiRequest request, int32_t index, int32_t value, void* pointer, float floatValue);

private:
  HostCallback callback_ = nullptr;
  GuiPlugRecord record_{};
};

}  // namespace zol
