// A host for measurements: the pins of each module object live in a plain array, every request is
// answered at once, nothing is recorded and no write is reported back. What a measurement sees is
// then the module's own work plus the smallest cost any host adds to a request.
// One thread; one MemoryModule per module object. A native module is reached through its own
// records and pointers, exactly as before; an emulated one through its library's addresses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui_plug_record.h"
#include "zol/host/library.h"

namespace zol::bench {

// What the host holds for one pin.
struct MemoryPin {
  int32_t dataType = 0;
  int32_t direction = 0;
  std::string name;
  uint32_t bits = 0;  // the int32 of list, bool and int pins, the float bits of float pins
  std::string text;
  std::u16string choices;  // the list control's choices, wide as the host hands them out
  uint64_t writes = 0;     // SetValue and SetText requests for this pin
};

// A value the user puts on a pin before the module hears of it.
struct HeldValue {
  enum class Kind { Integer, Float, Text };
  Kind kind = Kind::Integer;
  int32_t integer = 0;
  float real = 0.0f;
  std::string text;

  static HeldValue ofInteger(int32_t value) { return {Kind::Integer, value, 0.0f, {}}; }
  static HeldValue ofFloat(float value) { return {Kind::Float, 0, value, {}}; }
  static HeldValue ofText(std::string value) { return {Kind::Text, 0, 0.0f, std::move(value)}; }
};

class MemoryModule : private host::RequestHandler {
public:
  // makeModule(0, 2); throws std::runtime_error when the library gives no object.
  explicit MemoryModule(const host::Library& library);
  ~MemoryModule() override;
  MemoryModule(const MemoryModule&) = delete;
  MemoryModule& operator=(const MemoryModule&) = delete;

  // Dispatcher opcode 0. A restored module finds the pins that restorePins laid out.
  void open(bool restored);
  // The pins a saved patch would hold, for a restored open.
  void restorePins(std::vector<MemoryPin> pins);

  // The user acting: the value lands in the host, then the module hears of the change (opcode 7).
  void setValue(int32_t pin, const HeldValue& value);
  // Only the first half of that: the value lands in the host without telling the module.
  void hold(int32_t pin, const HeldValue& value);
  // Dispatcher opcode 7 alone.
  void notifyChanged(int32_t pin) { dispatch(7, pin); }
  // The pin is wired to a list control with these choices (dispatcher opcode 11).
  void connectList(int32_t pin, std::string_view choices);

  // A pin by its declared name; throws std::runtime_error when the module declared none so named.
  int32_t pinNamed(std::string_view name) const;
  const MemoryPin& pin(int32_t index) const { return pins_.at(static_cast<size_t>(index)); }
  int32_t pinCount() const { return static_cast<int32_t>(pins_.size()); }

  // Requests since construction.
  uint64_t requests() const { return requests_; }

  // The entry point of the callback, for pointers of either kind (see memory_host.cpp).
  template <typename Memory>
  intptr_t answer(const Memory& memory, int32_t opcode, int32_t index, int32_t value, typename Memory::Pointer pointer,
                  float floatValue);

private:
  intptr_t dispatch(int32_t opcode, int32_t index, int32_t value = 0);
  // An emulated module's requests, which its library routes here by the record.
  intptr_t answerRequest(int32_t opcode, int32_t index, int32_t value, host::Address pointer,
                         float floatValue) override;

  const host::Library& library_;
  GuiPlugRecord* record_ = nullptr;   // a native module's record
  host::Address emulatedRecord_ = 0;  // an emulated module's record
  std::vector<MemoryPin> pins_;
  uint64_t requests_ = 0;
};

}  // namespace zol::bench
