// The converter skeleton shared by all 23 modules: pin declarations with their defaults, the typed
// pin accessors, the order of work at open and at a pin change, and the passing-mode write table. A
// module states its pins, its parameters and its two conversions; where its order of work differs it
// says so through SkeletonOptions and the hooks, never by writing the order again.
// Host thread only; the guard drops the host's reports of the module's own writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "gui_module_base.h"
#include "protocol.h"
#include "unfinished_work.h"

namespace zol {

inline constexpr const char* passingModeChoices = "L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB";

enum class PassingMode : int32_t {
  LeftToRight = 0,
  RightToLeft = 1,
  Both = 2,
  LeftToRightFeedback = 3,
  RightToLeftFeedback = 4,
  BothFeedback = 5,
};

enum class Side : int32_t { Left = 0, Right = 1, None = 2 };

inline constexpr int32_t passingModePin = 0;
inline constexpr int32_t leftPin = 1;
inline constexpr int32_t rightPin = 2;

constexpr int32_t pinOf(Side side) { return side == Side::Left ? leftPin : rightPin; }
constexpr Side otherSide(Side side) { return side == Side::Left ? Side::Right : Side::Left; }

// Which writes a change on one side makes under a passing mode.
struct PlannedWrites {
  bool feedback = false;  // the converted value back to the pin that changed
  bool pass = false;      // the converted value to the other pin
};

constexpr PlannedWrites plannedWrites(PassingMode passingMode, Side changed) {
  if (changed == Side::None) return {};
  const bool left = changed == Side::Left;
  switch (passingMode) {
    case PassingMode::LeftToRight: return {false, left};
    case PassingMode::RightToLeft: return {false, !left};
    case PassingMode::Both: return {false, true};
    case PassingMode::LeftToRightFeedback: return {true, left};
    case PassingMode::RightToLeftFeedback: return {true, !left};
    case PassingMode::BothFeedback: return {true, true};
  }
  return {};  // a value outside the six modes writes nothing
}

// One pin as the module declares it, with the value a new module writes to it.
struct PinDeclaration {
  PinDataType dataType;
  PinDirection direction;
  const char* name;
  int32_t defaultInt = 0;         // list, bool and int pins
  float defaultFloat = 0.0f;      // float pins
  const char* defaultText = "";   // text pins
  const char* choices = nullptr;  // list parameters: choices text set at every open
};

constexpr PinDeclaration passingModePinDeclaration() {
  return {PinDataType::List, PinDirection::Parameter, "Passing Mode", 0, 0.0f, "", passingModeChoices};
}
constexpr PinDeclaration listPin(PinDirection direction, const char* name, int32_t defaultValue = 0,
                                 const char* choices = nullptr) {
  return {PinDataType::List, direction, name, defaultValue, 0.0f, "", choices};
}
constexpr PinDeclaration textPin(PinDirection direction, const char* name, const char* defaultText = "") {
  return {PinDataType::Text, direction, name, 0, 0.0f, defaultText, nullptr};
}
constexpr PinDeclaration boolPin(PinDirection direction, const char* name, bool defaultValue = false) {
  return {PinDataType::Bool, direction, name, defaultValue ? 1 : 0, 0.0f, "", nullptr};
}
constexpr PinDeclaration intPin(PinDirection direction, const char* name, int32_t defaultValue = 0) {
  return {PinDataType::Int, direction, name, defaultValue, 0.0f, "", nullptr};
}
constexpr PinDeclaration floatPin(PinDirection direction, const char* name, float defaultValue = 0.0f) {
  return {PinDataType::Float, direction, name, 0, defaultValue, "", nullptr};
}

// The index of the pin with this name in a pin table (the first, where two share a name). Evaluated
// while compiling, so a pin constant cannot fall out of step with its table: a name the table lacks
// stops the build.
consteval int32_t pinIndex(std::span<const PinDeclaration> pins, std::string_view name) {
  for (size_t index = 0; index < pins.size(); ++index) {
    if (name == pins[index].name) return static_cast<int32_t>(index);
  }
  throw "the pin table declares no pin of this name";
}

// The pin table of a module's mirror twin: the same pins, the two value pins trading places, with
// pin 1 still the input and pin 2 still the output.
template <size_t Count>
constexpr std::array<PinDeclaration, Count> mirroredPins(const std::array<PinDeclaration, Count>& pins) {
  std::array<PinDeclaration, Count> mirrored = pins;
  mirrored[leftPin] = pins[rightPin];
  mirrored[leftPin].direction = pins[leftPin].direction;
  mirrored[rightPin] = pins[leftPin];
  mirrored[rightPin].direction = pins[rightPin].direction;
  return mirrored;
}

// A value on its way to a pin: an integer (list, bool and int pins), a float, or a text. Made on
// every event, so it copies nothing: a text value refers to a string that the converter keeps, which
// must stay as it is until the conversion has been written.
class PinValue {
public:
  enum class Kind { Integer, Float, Text };

  PinValue() = default;
  static PinValue integer(int32_t value) {
    PinValue result;
    result.integer_ = value;
    return result;
  }
  static PinValue boolean(bool value) { return integer(value ? 1 : 0); }
  static PinValue real(float value) {
    PinValue result;
    result.kind_ = Kind::Float;
    result.float_ = value;
    return result;
  }
  static PinValue text(const std::string& value) {
    PinValue result;
    result.kind_ = Kind::Text;
    result.text_ = &value;
    return result;
  }
  // A temporary text would be gone before it is written.
  static PinValue text(std::string&&) = delete;

  Kind kind() const { return kind_; }
  int32_t integerValue() const { return integer_; }
  float floatValue() const { return float_; }
  const std::string& textValue() const { return *text_; }

private:
  Kind kind_ = Kind::Integer;
  int32_t integer_ = 0;
  float float_ = 0.0f;
  const std::string* text_ = nullptr;
};

// The outcome of converting the side that changed: pass goes to the other pin, feedback back.
struct Conversion {
  PinValue pass;
  PinValue feedback;
};

// Where a module's order of work departs from the plain skeleton; fixed for each module.
struct SkeletonOptions {
  // A pin that never takes a feedback write (the List pin of some list converters); -1 for none.
  int32_t pinWithoutFeedback = -1;
  // Pin 1 is written before pin 2 whenever both are written.
  bool pinOneFirst = false;
  // A new module writes pin 0's default as soon as pin 0 is declared, before the other pins exist
  // and outside the guard, so that the host may report it back.
  bool passingModeBeforeOtherPins = false;
};

// Sets a guard for a scope and puts it back as it was on the way out, also when the scope is left by
// an exception; a scope inside another one leaves the guard set.
class GuardScope {
public:
  explicit GuardScope(bool& guard) : guard_(guard), before_(guard) { guard_ = true; }
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;
  ~GuardScope() { guard_ = before_; }

private:
  bool& guard_;
  const bool before_;
};

// How a hook of the open is run. With the hook table below it tells the hook whether the guard is
// held, which otherwise depends on facts the hook does not see.
enum class OpenRun : uint8_t {
  NewModule,  // the open of a module placed new: it declared its pins and wrote their defaults
  Restored,   // the open of a module restored from a patch: no pins declared, no defaults written
  Late,       // again, at a pin change before it is taken in, after a failure stopped the open
};

// How a hook of a wiring change is run.
enum class WiringRun : uint8_t {
  AtTheChange,  // when the host tells of the wire
  Late,         // at a pin change before it is taken in, after a failure stopped it at the wiring change
};

// The hooks a converter overrides, in the order they run, and what each is promised.
//
// Guard held: while it is, the host's reports of the hook's own writes are dropped; otherwise a report
// runs the pin-change step at once, inside the write. A host may also report nothing, so a hook does
// itself whatever must follow its writes and leaves to a report only what a reporting host adds.
//
// Run again late: a hook that stops on an exception (memory ran out, the host gave an answer that
// cannot be used) skips the hooks after it in its open or pin change, and runs again with the ones
// named here at the next pin change, before that change is taken in (UnfinishedWork keeps what waits).
// Late work leaves the pin that is changing alone (its writes there are dropped), so that the value
// the user just gave it wins. The skeleton's own steps happen all the same: a new module declares its
// pins and writes their defaults, the choices texts are set, the guard clears and the passing mode is
// read; but nothing is converted from a pin change whose hooks stopped. A conversion that stopped is
// made at the next change of neither side: a change of a side is converted anew instead.
// readParameter also runs from the default readParameters, and then as that does.
//
// | hook                      | when it runs                               | guard held      | run again late        |
// |---------------------------|--------------------------------------------|-----------------|-----------------------|
// | opening(run)              | every open, first                          | if run is Late  | with the whole open   |
// | defaultText(pin)          | a new module's open, for each text pin     | yes             | no: declared text     |
// | choicesSet(run)           | every open, after the lists' choices texts | unless Restored | from choicesSet on    |
// | guardCleared(run)         | every open, once the guard is cleared      | if run is Late  | from choicesSet on    |
// | readParameters(run)       | every open, after the passing mode is read | if run is Late  | from choicesSet on    |
// | opened(run)               | every open, last                           | if run is Late  | from choicesSet on    |
// | readParameter(pin)        | a parameter pin (3 on) changed             | yes             | for that pin          |
// | beforeConversion(pin)     | every pin change, once it is taken in      | yes             | for that pin          |
// | convert(side)             | every pin change, once a side has changed  | yes             | unless a side changes |
// | pinConnected(pin, run)    | a wire added to a pin                      | if run is Late  | unless rewired first  |
// | pinDisconnected(pin, run) | a wire taken from a pin                    | if run is Late  | unless rewired first  |
class ConverterModule : public GuiModuleBase {
public:
  explicit ConverterModule(std::span<const PinDeclaration> pins, SkeletonOptions options = {})
      : pins_(pins), options_(options) {}

  // Open: opening; a new module declares its pins and writes their defaults under the guard; every
  // open sets the choices texts of the list parameters, then choicesSet, clears the guard, then
  // guardCleared, forgets the last side, reads the passing mode, then readParameters and opened.
  void onOpen(bool restored) final;
  // A pin change: dropped under the guard; otherwise, under the guard, what was left unfinished is
  // done, then the passing mode, the side or the parameter (readParameter) is taken in, then
  // (beforeConversion) the side that changed last is converted and written as the passing mode prescribes.
  void onPinChanged(GuiPin pin) final;
  // A wire added to or taken from a pin: pinConnected, pinDisconnected.
  void onPinConnected(int32_t pin) final;
  void onPinDisconnected(int32_t pin) final;

protected:
  // Typed pin access by index; every call is one host request. While late work runs, writes to the
  // pin that is changing are dropped.
  int32_t getInt(int32_t pin) { return this->pin(pin).getInt(); }
  void setInt(int32_t pin, int32_t value) {
    if (pin != unfinished_.latePin()) this->pin(pin).setInt(value);
  }
  float getFloat(int32_t pin) { return this->pin(pin).getFloat(); }
  void setFloat(int32_t pin, float value) {
    if (pin != unfinished_.latePin()) this->pin(pin).setFloat(value);
  }
  bool getBool(int32_t pin) { return getInt(pin) != 0; }
  void setBool(int32_t pin, bool value) { setInt(pin, value ? 1 : 0); }
  // Empty for a pin the host does not hold; throws UnusableHostAnswer when the host gives no text.
  std::string getText(int32_t pin) { return this->pin(pin).getText(); }
  void setText(int32_t pin, const std::string& text) { setText(pin, text.c_str()); }
  // Texts the module holds as constants go out as they are, without a copy that could fail.
  void setText(int32_t pin, const char* text) {
    if (pin != unfinished_.latePin()) this->pin(pin).setText(text);
  }
  // The choices text of a list pin, through 1000-character buffers: at most 999 bytes.
  std::string getListChoices(int32_t pin);
  // The same text; cut tells whether the host's text did not fit whole, so that a caller can drop
  // what the cut left incomplete. Asks the host for the full length only when the buffer came back full.
  std::string getListChoices(int32_t pin, bool& cut);
  // The choices text of a list pin, however long.
  std::string getListChoicesUnlimited(int32_t pin);
  void setListChoices(int32_t pin, const std::string& text) { setListChoices(pin, text.c_str()); }
  void setListChoices(int32_t pin, const char* text);
  void writeValue(int32_t pin, const PinValue& value);

  // The hooks, as the table above gives them; by default they do nothing but where it says.
  virtual void opening(OpenRun) {}
  // By default the declared text.
  virtual std::string defaultText(int32_t pin);
  virtual void choicesSet(OpenRun) {}
  virtual void guardCleared(OpenRun) {}
  // Reads every kept parameter: by default readParameter for pins 3 on.
  virtual void readParameters(OpenRun run);
  virtual void opened(OpenRun) {}
  // A parameter pin (index 3 or more) changed: read it again.
  virtual void readParameter(int32_t) {}
  // After the changed pin was taken in, before the conversion; whatever pin it was.
  virtual void beforeConversion(int32_t /*changedPin*/) {}
  // Reads the side that changed from the host and converts it.
  virtual Conversion convert(Side changed) = 0;
  virtual void pinConnected(int32_t /*pin*/, WiringRun) {}
  virtual void pinDisconnected(int32_t /*pin*/, WiringRun) {}

  std::span<const PinDeclaration> pins() const { return pins_; }
  // True while the converter writes pins itself and drops the host's reports of those writes.
  bool guarded() const { return guard_; }
  // Holds the guard for a scope: for writes outside the pin change whose reports must be dropped.
  [[nodiscard]] GuardScope guardScope() { return GuardScope(guard_); }

private:
  // One write of a conversion: the pin and whether it takes the feedback value or the pass value.
  struct WriteStep {
    int32_t pin = 0;
    bool feedback = false;
  };
  // The writes a change on one side makes, in the order they are made.
  struct WriteOrder {
    size_t count = 0;
    std::array<WriteStep, 2> steps{};
  };

  void declarePins();
  void writeDefaults();
  void setParameterChoices();
  // Reads the passing mode and works out, once for every event until it changes, which writes a
  // change on either side makes and in which order.
  void readPassingMode();
  // The hooks of the open from choicesSet on.
  void openFromChoicesSet(OpenRun run);
  // Does late what an open, a wiring change or a pin change left unfinished, before changedPin is taken
  // in. Only after a failure: kept off the path of every other event.
  [[gnu::cold]] void finishUnfinishedWork(int32_t changedPin);
  // Writes a conversion of the side that changed as the passing mode prescribes.
  void writeConversion(Side changed, const Conversion& conversion);
  // Converts the side that changed last and writes it; false when the conversion stopped on an exception.
  bool convertedAndWritten();
  std::string readListChoices(int32_t pin, bool* cut);

  std::span<const PinDeclaration> pins_;
  const SkeletonOptions options_;
  // The skeleton's own state: modules read the host, not these.
  bool guard_ = false;
  Side lastSide = Side::None;
  std::array<WriteOrder, 2> writeOrders_{};  // by the side that changed: Left, Right
  UnfinishedWork unfinished_;
};

}  // namespace zol
