// What the list converters share: the placeholder lists, the shared parameter pins and the reading of
// a list text that came through the host's buffers. The converters that read the list of the module
// their List pin is wired to share more: reading_list_converter.h.
#pragma once

#include <cstdint>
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

}  // namespace zol
