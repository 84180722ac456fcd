// A module that breaks the rules a host relies on, each in its own way, so that the tests can show
// that semval catches every one. Built for the tests only and never shipped.
//
// What it does wrong:
// - its about text ends with a line break;
// - every open keeps 256 bytes that no one frees;
// - a restored open writes the Int pin although the host already holds its value;
// - a "Factor" above 1000 makes it write pin 9, which it never declared;
// - a negative "Factor" makes it send the Text pin a null text;
// - with "Factor" 0 it answers the host's reports of its own Int writes with a further write;
// - a text longer than 50,000 bytes crashes it;
// - a wired list of 50,000 characters or more makes it spin for ever.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "converter_module.h"
#include "module_definition.h"

namespace zol {
namespace {

constexpr std::array<PinDeclaration, 4> misbehavingPins = {
    passingModePinDeclaration(),
    textPin(PinDirection::Input, "Text"),
    intPin(PinDirection::Output, "Int"),
    floatPin(PinDirection::Parameter, "Factor", 1.0f),
};

constexpr int32_t factorPin = 3;
constexpr int32_t undeclaredPin = 9;

class MisbehavingConverter final : public ConverterModule {
public:
  MisbehavingConverter() : ConverterModule(misbehavingPins) {}

  // The skeleton's open and pin change cannot be replaced, so the faults go in at the dispatcher.
  intptr_t dispatch(int32_t opcode, int32_t index, int32_t value, void* pointer, float floatValue) override {
    if (opcode == code(GuiOpcode::PinChanged) && guarded() && index == rightPin && factor_ == 0.0f) {
      setInt(rightPin, getInt(rightPin) + 1);  // no guard for its own reports: a loop
      return 0;
    }
    const intptr_t result = ConverterModule::dispatch(opcode, index, value, pointer, floatValue);
    if (opcode == code(GuiOpcode::Open)) {
      forgotten_ = new char[256];
      if (index == 1) setInt(rightPin, getInt(rightPin));
    }
    return result;
  }

protected:
  void pinConnected(int32_t pin, WiringRun) override {
    if (getListChoicesUnlimited(pin).size() < 50000) return;
    volatile bool spinning = true;
    while (spinning) {
    }
  }

  void readParameter(int32_t pin) override {
    if (pin != factorPin) return;
    factor_ = getFloat(factorPin);
    if (factor_ > 1000.0f) setInt(undeclaredPin, 1);
    if (factor_ < 0.0f) callHost(GuiRequest::SetText, leftPin, 0, nullptr, 0.0f);
  }

  Conversion convert(Side changed) override {
    if (changed == Side::Left) {
      text_ = getText(leftPin);
      if (text_.size() > 50000) {
        volatile char* nowhere = nullptr;
        nowhere[text_.size()] = 0;
      }
      // Only a finite product in range converts: a cast of anything else is undefined, and this
      // module's faults are the planted ones.
      const float product = static_cast<float>(text_.size()) * factor_;
      const auto value = std::isfinite(product) && std::fabs(product) < 2.0e9f ? static_cast<int32_t>(product) : 0;
      return {PinValue::integer(value), PinValue::text(text_)};
    }
    const int32_t value = getInt(rightPin);
    text_ = std::to_string(value);
    return {PinValue::text(text_), PinValue::integer(value)};
  }

private:
  std::string text_;  // the text of the last conversion
  char* forgotten_ = nullptr;
  float factor_ = 1.0f;
};

}  // namespace
}  // namespace zol

ZOL_DEFINE_MODULE(zol::MisbehavingConverter, "ZOL GuiText2GuiInt",
                  "ZOL GuiText To GuiInt - v0.0.1\nBy Nobody, 01-Jan-01\n\nWebsite: https://example.org\n\n"
                  "Email: nobody@example.org\n\nBreaks every rule it can.\n\n"
                  "Parameter changes reflect in the output immediately.\n");
