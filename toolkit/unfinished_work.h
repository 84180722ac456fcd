// The ledger of work that a failure left unfinished. A hook of the converter skeleton may stop on an
// exception (memory ran out, the host gave an answer that cannot be used); the skeleton notes here
// what was left undone and does it at the next pin change, before that change is taken in: late.
// The ledger only keeps account; the skeleton decides the order in which late work runs.
//
// What it keeps: where the hooks of the last open stopped; for each pin, whether the reading steps
// of its last change (readParameter, beforeConversion), its last connection or its last
// disconnection stopped; whether the conversion of the side that changed last stopped before it
// was written; and, while late work runs, the pin that is changing, whose value late work must leave
// as the user just gave it. Pins 0 to 63 are kept; a step of a pin beyond them is never noted.
// Host thread only.
#pragma once

#include <cstdint>

namespace zol {

class UnfinishedWork {
public:
  // Where the late run of the open's hooks starts.
  enum class LateOpen : uint8_t {
    Nothing,         // the hooks of the open finished
    FromChoicesSet,  // a hook from choicesSet on stopped: those hooks run again
    FromOpening,     // opening stopped: every hook of the open runs again
  };

  static constexpr int32_t keptPins = 64;

  // Something waits: the one test on the path of every pin change.
  bool anythingWaits() const {
    return lateOpen_ != LateOpen::Nothing || conversion_ || (pinSteps_ | connections_ | disconnections_) != 0;
  }
  // A new open: what earlier work left is forgotten.
  void forget();

  LateOpen lateOpen() const { return lateOpen_; }
  void openStopped(LateOpen from) { lateOpen_ = from; }
  void openFinished() { lateOpen_ = LateOpen::Nothing; }

  // The reading steps of a pin change.
  void pinStepsStopped(int32_t pin) { pinSteps_ |= bit(pin); }
  void pinStepsFinished(int32_t pin) { pinSteps_ &= ~bit(pin); }
  bool pinStepsWait(int32_t pin) const { return (pinSteps_ & bit(pin)) != 0; }
  bool anyPinStepsWait() const { return pinSteps_ != 0; }

  // Connections and disconnections. Only a pin's latest wiring counts: a new one drops what waited.
  void wiringChanged(int32_t pin);
  void connectionStopped(int32_t pin) { connections_ |= bit(pin); }
  void disconnectionStopped(int32_t pin) { disconnections_ |= bit(pin); }
  void connectionFinished(int32_t pin) { connections_ &= ~bit(pin); }
  void disconnectionFinished(int32_t pin) { disconnections_ &= ~bit(pin); }
  bool connectionWaits(int32_t pin) const { return (connections_ & bit(pin)) != 0; }
  bool disconnectionWaits(int32_t pin) const { return (disconnections_ & bit(pin)) != 0; }
  bool anyWiringWaits() const { return (connections_ | disconnections_) != 0; }

  // The conversion of the side that changed last: noted before it starts and cleared once written,
  // two stores where a try block would cost more on every event; one that stops stays noted.
  void conversionStarted() { conversion_ = true; }
  void conversionWritten() { conversion_ = false; }
  bool conversionWaits() const { return conversion_; }

  // The pin whose change late work must leave alone; -1 while no late work runs.
  int32_t latePin() const { return latePin_; }

  // Names the changing pin for a scope, also when the scope is left by an exception.
  class LateWork {
  public:
    LateWork(UnfinishedWork& ledger, int32_t changingPin) : ledger_(ledger) { ledger_.latePin_ = changingPin; }
    LateWork(const LateWork&) = delete;
    LateWork& operator=(const LateWork&) = delete;
    ~LateWork() { ledger_.latePin_ = -1; }

  private:
    UnfinishedWork& ledger_;
  };

private:
  // A pin's bit among the kept pins; none for a pin beyond them.
  static constexpr uint64_t bit(int32_t pin) { return pin >= 0 && pin < keptPins ? uint64_t{1} << pin : 0; }

  LateOpen lateOpen_ = LateOpen::Nothing;
  bool conversion_ = false;
  int32_t latePin_ = -1;
  uint64_t pinSteps_ = 0;
  uint64_t connections_ = 0;
  uint64_t disconnections_ = 0;
};

}  // namespace zol
