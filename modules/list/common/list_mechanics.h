// What the list converters share: the placeholder lists, the shared parameter pins and the list
// state of a converter that reads the list of the module its List pin is wired to.
//
// A reading converter (its List pin is the right-hand pin 2) derives from ReadingListConverter:
//   class FloatToListConverter final : public ReadingListConverter {
//     FloatToListConverter()
//         : ReadingListConverter(pins, {.updatePin = 6, .cleanNames = false, .listTakesFeedback = false}) {}
//     void readParameter(int32_t pin) override;     // its own parameters; the Update pin is the base's
//     Conversion convert(Side changed) override;    // uses choices, noList
//   };
// The base reads "Update" and rebuilds the list at open (after readParameters), on a connection of
// any pin but pin 1, on a List pin change while noList, and after every handled pin change while
// updateList is on. A disconnection of the List pin itself calls dropList() (by default the placeholder,
// no pin written); disconnections of other pins keep the list. Override listRebuilt() for work that
// follows every rebuild, dropList() or pinDisconnected() for what a disconnection does; call
// rebuildList() wherever a module reads its list at other moments.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "choice_list.h"
#include "converter_module.h"

namespace zol {

// The one entry that stands in for a list without entries.
inline constexpr const char* noListName = "<NO LIST>";

inline constexpr const char* chooseByChoices = "Value,Index";

// "Choose by ": what the non-list side carries for a chosen entry.
inline constexpr int32_t chooseByValue = 0;
inline constexpr int32_t chooseByIndex = 1;

// "Choose by " is kept as a 16-bit number, like the other 16-bit list quantities.
constexpr int32_t asSixteenBits(int32_t n) { return static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF)); }

// The shared parameter pins; the name "Choose by " ends with a blank.
constexpr PinDeclaration chooseByPinDeclaration() {
  return listPin(PinDirection::Parameter, "Choose by ", chooseByValue, chooseByChoices);
}
constexpr PinDeclaration retrieveListTextPinDeclaration() {
  return boolPin(PinDirection::Parameter, "Retrieve List Text", false);
}
constexpr PinDeclaration checkForValidChoicePinDeclaration() {
  return boolPin(PinDirection::Parameter, "Check For Valid Choice", true);
}
constexpr PinDeclaration updatePinDeclaration() { return boolPin(PinDirection::Input, "Update", false); }

// "<NO LIST>" with the value text "0" (its key keeps the capitals, so typing the name never finds it).
ChoiceList textPlaceholderList();
// "<NO LIST>" = 0.
ChoiceList numberedPlaceholderList(ValueWidth width);

// A list text read through the 1000-character buffers ends wherever the buffers ended. When cut is
// true the last piece may be part of an entry, with a cut name or a cut value ('x=1000' read as
// 'x=10'), so only the entries before the last comma are kept.
std::string_view wholeEntries(std::string_view text, bool cut);

// What sets one reading converter apart from the others.
struct ReadingListOptions {
  int32_t updatePin = -1;
  // Whether the names of the connected list are cleaned when the list is read.
  bool cleanNames = false;
  // Whether the List pin takes the feedback value in the feedback modes.
  bool listTakesFeedback = false;
  // As SkeletonOptions::passingModeBeforeOtherPins.
  bool passingModeBeforeOtherPins = false;
};

class ReadingListConverter : public ConverterModule {
public:
  // The List pin of every reading converter is its right-hand pin.
  static constexpr int32_t listPinIndex = rightPin;

protected:
  ReadingListConverter(std::span<const PinDeclaration> pins, ReadingListOptions options);

  void pinConnected(int32_t pin, WiringRun run) override;
  void pinDisconnected(int32_t pin, WiringRun run) override;

  // The moments at which the list is read again: last at every open; on a change of the List pin
  // while only the placeholder is known; and after every handled pin change while Update is on.
  // "Update" is the base's own: a module's readParameter leaves it alone.
  void opened(OpenRun run) final;
  void beforeConversion(int32_t changedPin) final;

  // Reads the choices text of the List pin again; the placeholder when it gives no entry.
  void rebuildList();
  // After every rebuildList.
  virtual void listRebuilt() {}
  // The List pin was disconnected: by default the placeholder, no pin written.
  virtual void dropList();
  // The Update pin as a boolean; false when the host does not hold it (a patch older than the pin).
  bool readUpdatePin();

  ChoiceList choices = numberedPlaceholderList(ValueWidth::Bits16);
  bool noList = true;
  bool updateList = false;

private:
  [[gnu::noinline]] void readListAgain(int32_t changedPin);

  int32_t updatePin_;
  bool cleanNames_;
};

}  // namespace zol
