#include "list_mechanics.h"

namespace zol {

ChoiceList textPlaceholderList() { return ChoiceList::placeholder(noListName, ValueWidth::Bits32); }

ChoiceList numberedPlaceholderList(ValueWidth width) { return ChoiceList::placeholder(noListName, width); }

std::string_view wholeEntries(std::string_view text, bool cut) {
  if (!cut) return text;
  const size_t lastComma = text.rfind(',');
  return lastComma == std::string_view::npos ? std::string_view() : text.substr(0, lastComma);
}

ReadingListConverter::ReadingListConverter(std::span<const PinDeclaration> pins, int32_t updatePin, bool cleanNames)
    : ConverterModule(pins), updatePin_(updatePin), cleanNames_(cleanNames) {}

void ReadingListConverter::onOpen(bool restored) {
  ConverterModule::onOpen(restored);
  updateList = readUpdatePin();
  rebuildList();
}

// The skeleton's order of work, with the two moments at which a reading converter reads its list
// again: a List pin change while only the placeholder is known, and every change while Update is on.
void ReadingListConverter::onPinChanged(GuiPin pin) {
  if (guard) return;
  GuardScope scope(guard);
  const int32_t index = pin.index();
  if (index == passingModePin) {
    passingMode = getInt(passingModePin);
  } else if (index == leftPin) {
    lastSide = Side::Left;
  } else if (index == listPinIndex) {
    if (noList) rebuildList();
    lastSide = Side::Right;
  } else if (index == updatePin_) {
    updateList = readUpdatePin();
  } else if (index > rightPin && static_cast<size_t>(index) < pins().size()) {
    readParameter(index);
  }
  if (updateList) rebuildList();
  beforeConversion();
  if (lastSide == Side::None) return;
  writeConversion(lastSide, convert(lastSide));
}

void ReadingListConverter::onPinConnected(int32_t pin) {
  if (pin != leftPin) rebuildList();
}

// Only the List pin's own wire takes the list away; dropping it when some other wire goes (a button on
// Update, a text on a parameter) would make the next conversion pick from the placeholder while the
// list is still connected.
void ReadingListConverter::onPinDisconnected(int32_t pin) {
  if (pin == listPinIndex) dropList();
}

void ReadingListConverter::rebuildList() {
  bool cut = false;
  const std::string text = getListChoices(listPinIndex, cut);
  choices = parseNumberedChoices(wholeEntries(text, cut), false, false, cleanNames_, ValueWidth::Bits16);
  noList = choices.empty();
  if (noList) choices = numberedPlaceholderList(ValueWidth::Bits16);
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
