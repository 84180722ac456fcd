// The list state of a converter that reads the list of the module its List pin is wired to. Apart
// from the rest of the list mechanics, so that the converters that define their own list link none of it.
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

#include "choice_list.h"
#include "converter_module.h"
#include "list_mechanics.h"

namespace zol {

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
