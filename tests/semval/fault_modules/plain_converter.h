// A converter of its own for the test-only modules that each break one rule when the ground gives
// way: built on the framework alone, so that nothing of the shipped skeleton shows in what semval
// finds. It declares its pins and writes their defaults at a new open, holds its guard in a scope,
// reads its parameters at every open and when they change, and converts the side that changed to the
// other one, whatever the passing mode. Only the fault a module is built with should show.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "gui_module_base.h"
#include "protocol.h"

namespace zol::testing {

struct PlainPin {
  PinDataType dataType;
  PinDirection direction;
  const char* name;
};

inline constexpr PlainPin plainPassingModePin = {PinDataType::List, PinDirection::Parameter, "Passing Mode"};

class PlainConverter : public GuiModuleBase {
public:
  explicit PlainConverter(std::span<const PlainPin> pins) : pins_(pins) {}

  void onOpen(bool restored) override {
    const Guard guard(guard_);
    if (!restored) {
      for (const PlainPin& pin : pins_) registerPin(pin.dataType, pin.direction, pin.name);
      for (size_t index = 0; index < pins_.size(); ++index) {
        const auto at = static_cast<int32_t>(index);
        if (pins_[index].dataType == PinDataType::Text) {
          callHost(GuiRequest::SetText, at, 0, const_cast<char*>(""), 0.0f);
        } else {
          pin(at).setInt(0);
        }
      }
    }
    callHost(GuiRequest::SetChoices, 0, 1000, const_cast<char*>("L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB"),
             0.0f);
    for (size_t index = 3; index < pins_.size(); ++index) readParameter(static_cast<int32_t>(index));
  }

  void onPinChanged(GuiPin changed) override {
    if (guard_) return;
    const Guard guard(guard_);
    const int32_t index = changed.index();
    if (index == 1 || index == 2) {
      convert(index);
    } else if (index > 2 && static_cast<size_t>(index) < pins_.size()) {
      readParameter(index);
    }
  }

protected:
  virtual void readParameter(int32_t) {}
  // The pin that changed (1 or 2): read it and write the other.
  virtual void convert(int32_t changedPin) = 0;

  std::string text(int32_t index) { return pin(index).getText(); }
  void setText(int32_t index, const std::string& value) { pin(index).setText(value); }

private:
  // Set for a scope and cleared on the way out, an exception included.
  class Guard {
  public:
    explicit Guard(bool& flag) : flag_(flag) { flag_ = true; }
    ~Guard() { flag_ = false; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    bool& flag_;
  };

  std::span<const PlainPin> pins_;
  bool guard_ = false;
};

}  // namespace zol::testing
