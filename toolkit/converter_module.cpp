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

}  // namespace

void ConverterModule::onOpen(bool restored) {
  GuiModuleBase::onOpen(restored);
  unfinished_.forget();
  const OpenRun run = restored ? OpenRun::Restored : OpenRun::NewModule;
  // A new module declares its pins whatever opening did: a module without pins can never be used.
  const bool openingFinished = finished([this, run] { opening(run); });
  bool whole = openingFinished;
  if (!restored) {
    declarePins();
    guard_ = true;
    whole = finished([this] { writeDefaults(); }) && whole;
  }
  whole = finished([this] { setParameterChoices(); }) && whole;
  whole = whole && finished([this, run] { choicesSet(run); });
  guard_ = false;
  whole = whole && finished([this, run] { guardCleared(run); });
  lastSide = Side::None;
  readPassingMode();
  whole = whole && finished([this, run] {
            readParameters(run);
            opened(run);
          });
  if (!whole) {
    unfinished_.openStopped(openingFinished ? UnfinishedWork::LateOpen::FromChoicesSet
                                            : UnfinishedWork::LateOpen::FromOpening);
  }
}

void ConverterModule::openFromChoicesSet(OpenRun run) {
  choicesSet(run);
  guardCleared(run);
  readParameters(run);
  opened(run);
}

void ConverterModule::finishUnfinishedWork(int32_t changedPin) {
  // The pin changing now is read anyway, and keeps the value the user just gave it.
  unfinished_.pinStepsFinished(changedPin);
  const UnfinishedWork::LateWork late(unfinished_, changedPin);
  using LateOpen = UnfinishedWork::LateOpen;
  if (unfinished_.lateOpen() == LateOpen::FromOpening && finished([this] { opening(OpenRun::Late); })) {
    unfinished_.openStopped(LateOpen::FromChoicesSet);
  }
  if (unfinished_.lateOpen() == LateOpen::FromChoicesSet && finished([this] { openFromChoicesSet(OpenRun::Late); })) {
    unfinished_.openFinished();
  }
  for (int32_t index = 0; unfinished_.anyWiringWaits() && index < UnfinishedWork::keptPins; ++index) {
    if (unfinished_.connectionWaits(index) && finished([this, index] { pinConnected(index, WiringRun::Late); })) {
      unfinished_.connectionFinished(index);
    }
    if (unfinished_.disconnectionWaits(index) && finished([this, index] { pinDisconnected(index, WiringRun::Late); })) {
      unfinished_.disconnectionFinished(index);
    }
  }
  for (int32_t index = 0; unfinished_.anyPinStepsWait() && index < UnfinishedWork::keptPins; ++index) {
    if (!unfinished_.pinStepsWait(index)) continue;
    const bool done = finished([this, index] {
      if (index > rightPin && static_cast<size_t>(index) < pins_.size()) readParameter(index);
      beforeConversion(index);
    });
    if (done) unfinished_.pinStepsFinished(index);
  }
  // A conversion that stopped left the two sides disagreeing: it is made now, with what the module
  // read then. A change on either side is converted anew instead: its value is the user's latest word.
  if (unfinished_.conversionWaits() && unfinished_.lateOpen() == LateOpen::Nothing && !unfinished_.anyPinStepsWait()) {
    const bool sideChanges = changedPin == leftPin || changedPin == rightPin;
    if (sideChanges || convertedAndWritten()) unfinished_.conversionWritten();
  }
}

bool ConverterModule::convertedAndWritten() {
  return finished([this] { writeConversion(lastSide, convert(lastSide)); });
}

void ConverterModule::onPinConnected(int32_t pin) {
  // The pin's latest wiring is all that counts.
  unfinished_.wiringChanged(pin);
  if (!finished([this, pin] { pinConnected(pin, WiringRun::AtTheChange); })) unfinished_.connectionStopped(pin);
}

void ConverterModule::onPinDisconnected(int32_t pin) {
  unfinished_.wiringChanged(pin);
  if (!finished([this, pin] { pinDisconnected(pin, WiringRun::AtTheChange); })) unfinished_.disconnectionStopped(pin);
}

void ConverterModule::onPinChanged(GuiPin pin) {
  if (guard_) return;
  GuardScope scope(guard_);
  const int32_t index = pin.index();
  if (unfinished_.anythingWaits()) finishUnfinishedWork(index);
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
    unfinished_.pinStepsStopped(index);
    return;
  }
  if (lastSide == Side::None) return;
  // Noted until the conversion is written: when it stops on an exception, which the module's entry
  // catches, the next change finds it unfinished.
  unfinished_.conversionStarted();
  writeConversion(lastSide, convert(lastSide));
  unfinished_.conversionWritten();
}

void ConverterModule::readParameters(OpenRun) {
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
