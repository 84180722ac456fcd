#include "reading_list_converter.h"

#include <string>
#include <utility>

namespace zol {

ReadingListConverter::ReadingListConverter(std::span<const PinDeclaration> pins, ReadingListOptions options)
    : ConverterModule(pins, {.pinWithoutFeedback = options.listTakesFeedback ? -1 : listPinIndex,
                             .passingModeBeforeOtherPins = options.passingModeBeforeOtherPins}),
      updatePin_(options.updatePin),
      cleanNames_(options.cleanNames) {}

void ReadingListConverter::opened(OpenRun) {
  updateList = readUpdatePin();
  rebuildList();
}

// Most pin changes read nothing again: that path stays a few comparisons, the rest lives apart.
void ReadingListConverter::beforeConversion(int32_t changedPin) {
  if (noList | updateList | (changedPin == updatePin_)) readListAgain(changedPin);
}

void ReadingListConverter::readListAgain(int32_t changedPin) {
  if (changedPin == listPinIndex) {
    if (noList) rebuildList();
  } else if (changedPin == updatePin_) {
    updateList = readUpdatePin();
  }
  if (updateList) rebuildList();
}

void ReadingListConverter::pinConnected(int32_t pin, WiringRun) {
  if (pin != leftPin) rebuildList();
}

// Only the List pin's own wire takes the list away; dropping it when some other wire goes (a button on
// Update, a text on a parameter) would make the next conversion pick from the placeholder while the
// list is still connected.
void ReadingListConverter::pinDisconnected(int32_t pin, WiringRun) {
  if (pin == listPinIndex) dropList();
}

// The new list is made whole beside the old one and only then takes its place: a rebuild that stops
// half way (memory ran out) leaves the previous list.
void ReadingListConverter::rebuildList() {
  bool cut = false;
  const std::string text = getListChoices(listPinIndex, cut);
  ChoiceList read =
      parseNumberedChoices(wholeEntries(text, cut), {.cleanNames = cleanNames_, .width = ValueWidth::Bits16});
  const bool empty = read.empty();
  if (empty) read = numberedPlaceholderList(ValueWidth::Bits16);
  choices = std::move(read);
  noList = empty;
  listRebuilt();
}

void ReadingListConverter::dropList() {
  choices = numberedPlaceholderList(ValueWidth::Bits16);
  noList = true;
}

bool ReadingListConverter::readUpdatePin() {
  int32_t value = 0;
  return pin(updatePin_).tryGetInt(value) && value != 0;
}

}  // namespace zol
