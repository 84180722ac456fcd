#include "converter_module.h"

namespace zol {

namespace {

// Runs a step of the skeleton; false when it stopped on an exception, which is caught here so that
// the steps after it that must happen (the guard cleared, the passing mode read) do.
template <class Step>
bool finished(Step step) {
  try {
    step();
    return true;
  } catch (...) {
    return false;
  }
}

// Names the pin whose change late work must leave alone, for a scope, also when it is left by an exception.
class LatePinScope {
public:
  LatePinScope(int32_t& latePin, int32_t pin) : latePin_(latePin) { latePin_ = pin; }
  LatePinScope(const LatePinScope&) = delete;
  LatePinScope& operator=(const LatePinScope&) = delete;
  ~LatePinScope() { latePin_ = -1; }

private:
  int32_t& latePin_;
};

// A pin's bit among the unfinished pin changes; pins beyond 63 are never marked.
constexpr uint64_t pinBit(int32_t pin) { return pin >= 0 && pin < 64 ? uint64_t{1} << pin : 0; }

}  // namespace

void ConverterModule::onOpen(bool restored) {
  GuiModuleBase::onOpen(restored);
  opening();
  unfinishedPins_ = 0;
  unfinishedConnections_ = 0;
  unfinishedDisconnections_ = 0;
  conversionUnfinished_ = false;
  bool whole = true;
  if (!restored) {
    declarePins();
    guard_ = true;
    whole = finished([this] { writeDefaults(); });
  }
  whole = finished([this] { setParameterChoices(); }) && whole;
  whole = whole && finished([this] { choicesSet(); });
  guard_ = false;
  whole = whole && finished([this] { guardCleared(); });
  lastSide = Side::None;
  readPassingMode();
  openUnfinished_ = !(whole && finished([this] {
                        readParameters();
                        opened();
                      }));
}

void ConverterModule::finishUnfinishedWork(int32_t changedPin) {
  // The pin changing now is read anyway, and keeps the value the user just gave it.
  unfinishedPins_ &= ~pinBit(changedPin);
  const LatePinScope late(latePin_, changedPin);
  if (openUnfinished_) {
    openUnfinished_ = !finished([this] {
      choicesSet();
      guardCleared();
      readParameters();
      opened();
    });
  }
  for (int32_t index = 0; (unfinishedConnections_ | unfinishedDisconnections_) != 0 && index < 64; ++index) {
    const uint64_t bit = pinBit(index);
    if ((unfinishedConnections_ & bit) != 0 && finished([this, index] { pinConnected(index); })) {
      unfinishedConnections_ &= ~bit;
    }
    if ((unfinishedDisconnections_ & bit) != 0 && finished([this, index] { pinDisconnected(index); })) {
      unfinishedDisconnections_ &= ~bit;
    }
  }
  for (int32_t index = 0; unfinishedPins_ != 0 && index < 64; ++index) {
    if ((unfinishedPins_ & pinBit(index)) == 0) continue;
    const bool done = finished([this, index] {
      if (index > rightPin && static_cast<size_t>(index) < pins_.size()) readParameter(index);
      beforeConversion(index);
    });
    if (done) unfinishedPins_ &= ~pinBit(index);
  }
  // A conversion that stopped left the two sides disagreeing: it is made now, with what the module
  // read then. A change on either side is converted anew instead: its value is the user's latest word.
  if (conversionUnfinished_ && !openUnfinished_ && unfinishedPins_ == 0) {
    const bool sideChanges = changedPin == leftPin || changedPin == rightPin;
    conversionUnfinished_ = !sideChanges && !convertedAndWritten();
  }
}

bool ConverterModule::convertedAndWritten() {
  return finished([this] { writeConversion(lastSide, convert(lastSide)); });
}

void ConverterModule::onPinConnected(int32_t pin) {
  // The pin's latest wiring is all that counts.
  unfinishedConnections_ &= ~pinBit(pin);
  unfinishedDisconnections_ &= ~pinBit(pin);
  if (!finished([this, pin] { pinConnected(pin); })) unfinishedConnections_ |= pinBit(pin);
}

void ConverterModule::onPinDisconnected(int32_t pin) {
  unfinishedConnections_ &= ~pinBit(pin);
  unfinishedDisconnections_ &= ~pinBit(pin);
  if (!finished([this, pin] { pinDisconnected(pin); })) unfinishedDisconnections_ |= pinBit(pin);
}

void ConverterModule::onPinChanged(GuiPin pin) {
  if (guard_) return;
  GuardScope scope(guard_);
  const int32_t index = pin.index();
  if (openUnfinished_ || conversionUnfinished_ ||
      (unfinishedPins_ | unfinishedConnections_ | unfinishedDisconnections_) != 0) {
    finishUnfinishedWork(index);
  }
  if (index == passingModePin) {
    readPassingMode();
  } else if (index == leftPin) {
    lastSide = Side::Left;
  } else if (index == rightPin) {
    lastSide = Side::Right;
  }
  const bool taken = finished([this, index] {
    if (index > rightPin && static_cast<size_t>(index) < pins_.size()) readParameter(index);
    beforeConversion(index);
  });
  if (!taken) {
    // Nothing is converted from what a step left half read.
    unfinishedPins_ |= pinBit(index);
    return;
  }
  if (lastSide == Side::None) return;
  // Set until the conversion is written: when it stops on an exception, which the module's entry
  // catches, the next change finds it unfinished. Two stores, where a try block here would cost more.
  conversionUnfinished_ = true;
  writeConversion(lastSide, convert(lastSide));
  conversionUnfinished_ = false;
}

void ConverterModule::readParameters() {
  for (size_t index = 3; index < pins_.size(); ++index) readParameter(static_cast<int32_t>(index));
}

// With passingModeBeforeOtherPins, pin 0's default goes out between its declaration and the others'.
void ConverterModule::declarePins() {
  for (size_t index = 0; index < pins_.size(); ++index) {
    const PinDeclaration& declaration = pins_[index];
    registerPin(declaration.dataType, declaration.direction, declaration.name);
    if (index == 0 && options_.passingModeBeforeOtherPins) setInt(passingModePin, declaration.defaultInt);
  }
}

std::string ConverterModule::defaultText(int32_t pin) { return pins_[static_cast<size_t>(pin)].defaultText; }

// Every pin gets a default: a text that cannot be made gives way to the declared one, which needs no copy.
void ConverterModule::writeDefaults() {
  const size_t first = options_.passingModeBeforeOtherPins ? 1 : 0;
  for (size_t index = first; index < pins_.size(); ++index) {
    const PinDeclaration& declaration = pins_[index];
    const auto pinIndex = static_cast<int32_t>(index);
    switch (declaration.dataType) {
      case PinDataType::Text:
        if (!finished([this, pinIndex] { setText(pinIndex, defaultText(pinIndex)); })) {
          setText(pinIndex, declaration.defaultText);
        }
        break;
      case PinDataType::Float: setFloat(pinIndex, declaration.defaultFloat); break;
      default: setInt(pinIndex, declaration.defaultInt); break;
    }
  }
}

void ConverterModule::setParameterChoices() {
  for (size_t index = 0; index < pins_.size(); ++index) {
    const PinDeclaration& declaration = pins_[index];
    if (declaration.choices != nullptr) setListChoices(static_cast<int32_t>(index), declaration.choices);
  }
}

void ConverterModule::writeValue(int32_t pin, const PinValue& value) {
  switch (value.kind()) {
    case PinValue::Kind::Integer: setInt(pin, value.integerValue()); break;
    case PinValue::Kind::Float: setFloat(pin, value.floatValue()); break;
    case PinValue::Kind::Text: setText(pin, value.textValue()); break;
  }
}

void ConverterModule::readPassingMode() {
  const auto passingMode = static_cast<PassingMode>(getInt(passingModePin));
  for (const Side changed : {Side::Left, Side::Right}) {
    const PlannedWrites writes = plannedWrites(passingMode, changed);
    const int32_t changedPin = pinOf(changed);
    const int32_t otherPin = pinOf(otherSide(changed));
    const bool feedback = writes.feedback && changedPin != options_.pinWithoutFeedback;
    WriteOrder& order = writeOrders_[static_cast<size_t>(changed)];
    order.count = 0;
    const auto add = [&order](int32_t pin, bool feedbackValue) { order.steps[order.count++] = {pin, feedbackValue}; };
    if (options_.pinOneFirst && changed == Side::Right) {
      if (writes.pass) add(otherPin, false);
      if (feedback) add(changedPin, true);
    } else {
      if (feedback) add(changedPin, true);
      if (writes.pass) add(otherPin, false);
    }
  }
}

void ConverterModule::writeConversion(Side changed, const Conversion& conversion) {
  const WriteOrder& order = writeOrders_[static_cast<size_t>(changed)];
  for (size_t step = 0; step < order.count; ++step) {
    const WriteStep& write = order.steps[step];
    writeValue(write.pin, write.feedback ? conversion.feedback : conversion.pass);
  }
}

void ConverterModule::setListChoices(int32_t pin, const char* text) {
  callHost(GuiRequest::SetChoices, pin, 1000, const_cast<char*>(text), 0.0f);
}

}  // namespace zol
