// The least a converter can do for one pin change: the same dispatcher, guard and write table as
// every converter, but no conversion. It reads the changed pin once and writes that value, as it
// was, wherever the passing mode sends a value. Measurements divide by its cost; it is never shipped.
//
// Pins: 0 "Passing Mode", 1 "Left", 2 "Right", 3 "Value Type" (0 Int, 1 Float, 2 Text). Both data
// pins hold the value type: a new module declares them as integers; a module restored from pins of
// another type is told the type by pin 3, so that one module stands in for events of every type.
#include <cstdint>
#include <string>

#include "converter_module.h"
#include "gui_module_base.h"
#include "module_definition.h"

namespace zol {
namespace {

constexpr int32_t valueTypePin = 3;

enum class ValueType : int32_t { Int = 0, Float = 1, Text = 2 };

class BaselineModule final : public GuiModuleBase {
public:
  void onOpen(bool restored) override {
    if (!restored) {
      guard_ = true;
      registerPin(PinDataType::List, PinDirection::Parameter, "Passing Mode");
      registerPin(PinDataType::Int, PinDirection::Input, "Left");
      registerPin(PinDataType::Int, PinDirection::Output, "Right");
      registerPin(PinDataType::List, PinDirection::Parameter, "Value Type");
      for (int32_t index = 0; index <= valueTypePin; ++index) pin(index).setInt(0);
    }
    callHost(GuiRequest::SetChoices, passingModePin, 1000, const_cast<char*>(passingModeChoices), 0.0f);
    callHost(GuiRequest::SetChoices, valueTypePin, 1000, const_cast<char*>("Int,Float,Text"), 0.0f);
    guard_ = false;
    lastSide_ = Side::None;
    passingMode_ = pin(passingModePin).getInt();
    valueType_ = static_cast<ValueType>(pin(valueTypePin).getInt());
  }

  void onPinChanged(GuiPin changed) override {
    if (guard_) return;
    GuardScope scope(guard_);
    switch (changed.index()) {
      case passingModePin: passingMode_ = changed.getInt(); break;
      case leftPin: lastSide_ = Side::Left; break;
      case rightPin: lastSide_ = Side::Right; break;
      case valueTypePin: valueType_ = static_cast<ValueType>(changed.getInt()); break;
      default: break;
    }
    if (lastSide_ != Side::None) passOn(lastSide_);
  }

private:
  void passOn(Side side) {
    const PlannedWrites writes = plannedWrites(static_cast<PassingMode>(passingMode_), side);
    const GuiPin source = pin(pinOf(side));
    const GuiPin other = pin(pinOf(otherSide(side)));
    switch (valueType_) {
      case ValueType::Float: {
        const float value = source.getFloat();
        if (writes.feedback) source.setFloat(value);
        if (writes.pass) other.setFloat(value);
        break;
      }
      case ValueType::Text: {
        const std::string value = source.getText();
        if (writes.feedback) source.setText(value);
        if (writes.pass) other.setText(value);
        break;
      }
      default: {
        const int32_t value = source.getInt();
        if (writes.feedback) source.setInt(value);
        if (writes.pass) other.setInt(value);
        break;
      }
    }
  }

  bool guard_ = false;
  Side lastSide_ = Side::None;
  int32_t passingMode_ = 0;
  ValueType valueType_ = ValueType::Int;
};

}  // namespace
}  // namespace zol

ZOL_DEFINE_MODULE(zol::BaselineModule, "ZOL Baseline",
                  ZOL_ABOUT("ZOL Baseline - measurement reference", "16-Dec-25",
                            "Passes the changed value through unconverted; for measurements only."));
