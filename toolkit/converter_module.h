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

class ConverterModule : public GuiModuleBase {
public:
  explicit ConverterModule(std::span<const PinDeclaration> pins, SkeletonOptions options = {})
      : pins_(pins), options_(options) {}

  // Open: (opening) a new module declares its pins and writes their defaults under the guard; every
  // open sets the choices texts of the list parameters (choicesSet), clears the guard (guardCleared),
  // forgets the last side, reads the passing mode and the parameters (readParameters), and then
  // (opened) whatever the module reads last.
  // A hook that stops on an exception (memory ran out, the host gave an answer that cannot be used)
  // skips the hooks after it, but the guard clears and the passing mode is read all the same; the
  // hooks from choicesSet on run again at the next pin change, before it is taken in.
  void onOpen(bool restored) final;
  // A pin change: dropped under the guard; otherwise, under the guard, the passing mode, the side or
  // the parameter (readParameter) is taken in, then (beforeConversion) the side that changed last is
  // converted and written as the passing mode prescribes.
  // When readParameter or beforeConversion stops on an exception nothing is converted; both run again
  // for that pin at the next pin change, before it is taken in. A conversion that stops on an
  // exception is made then too, unless that change is on either side.
  void onPinChanged(GuiPin pin) final;
  // A wire added to or taken from a pin: what the module does then (pinConnected, pinDisconnected).
  // When that stops on an exception it runs again at the next pin change, unless the pin's wire
  // changed again in between.
  void onPinConnected(int32_t pin) final;
  void onPinDisconnected(int32_t pin) final;

protected:
  // Typed pin access by index; every call is one host request. While work left unfinished runs late
  // (before a pin change is taken in), writes to the pin that is changing are dropped: the value the
  // user just gave it wins over what that work would have written earlier.
  int32_t getInt(int32_t pin) { return this->pin(pin).getInt(); }
  void setInt(int32_t pin, int32_t value) {
    if (pin != latePin_) this->pin(pin).setInt(value);
  }
  float getFloat(int32_t pin) { return this->pin(pin).getFloat(); }
  void setFloat(int32_t pin, float value) {
    if (pin != latePin_) this->pin(pin).setFloat(value);
  }
  bool getBool(int32_t pin) { return getInt(pin) != 0; }
  void setBool(int32_t pin, bool value) { setInt(pin, value ? 1 : 0); }
  // Empty for a pin the host does not hold; throws UnusableHostAnswer when the host gives no text.
  std::string getText(int32_t pin) { return this->pin(pin).getText(); }
  void setText(int32_t pin, const std::string& text) { setText(pin, text.c_str()); }
  // Texts the module holds as constants go out as they are, without a copy that could fail.
  void setText(int32_t pin, const char* text) {
    if (pin != latePin_) this->pin(pin).setText(text);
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

  // Hooks of the open, in the order they run.
  // Before anything else: forget what a previous open left.
  virtual void opening() {}
  // A new module writes the default of each pin; the text of a text pin, by default its declared one.
  // When this stops on an exception, the declared text is written.
  virtual std::string defaultText(int32_t pin);
  // After the choices texts are set; a new module's guard still holds, so its writes are not reported.
  virtual void choicesSet() {}
  // After the guard clears: writes here may come back as pin changes.
  virtual void guardCleared() {}
  // After the passing mode: read every kept parameter (by default readParameter for pins 3 on).
  virtual void readParameters();
  // Last.
  virtual void opened() {}

  // Hooks of the pin change, under the guard, in the order they run.
  // A parameter pin (index 3 or more) changed: read it again.
  virtual void readParameter(int32_t) {}
  // After the changed pin was taken in, before the conversion; whatever pin it was.
  virtual void beforeConversion(int32_t /*changedPin*/) {}
  // Reads the side that changed from the host and converts it.
  virtual Conversion convert(Side changed) = 0;

  // Wiring, outside the pin change: by default nothing.
  virtual void pinConnected(int32_t) {}
  virtual void pinDisconnected(int32_t) {}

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
  // Runs again what an open or a pin change left unfinished, before changedPin is taken in.
  void finishUnfinishedWork(int32_t changedPin);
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
  // What an exception left unfinished: the reading hooks of the open; the reading steps of the pin
  // changes, the connections and the disconnections of the pins with these indices (one bit each).
  bool openUnfinished_ = false;
  uint64_t unfinishedPins_ = 0;
  uint64_t unfinishedConnections_ = 0;
  uint64_t unfinishedDisconnections_ = 0;
  // The conversion of lastSide stopped on an exception before it was written.
  bool conversionUnfinished_ = false;
  // While that work runs late: the pin whose change is about to be taken in; -1 otherwise.
  int32_t latePin_ = -1;
};

}  // namespace zol
