// zol_gt2gl: a text on the left, on the right a List pin wired to a list that another module defines.
// The choices of that list are numbered ('a=5,b,c' gives 5, 6, 7); the List pin's value is a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "choice_list.h"
#include "reading_list_converter.h"

namespace zol {

// The converter's copies of its parameters.
struct TextToListSettings {
  ChoiceList otherConversions{ValueWidth::Bits32};  // may be empty
  int32_t chooseBy = chooseByValue;
  bool interpretText = false;
  bool checkValid = true;
  bool retrieveListText = false;
};

// "Other Conversions": lower-cased as a whole, names cleaned, 32-bit numbers.
ChoiceList readTextToListConversions(std::string_view text);

// A typed text read with "Interpret Text" on. nameMatched tells that the text named an entry of the
// list, so that number is a position, not a value.
struct InterpretedNumber {
  int32_t number;
  bool nameMatched;
};
InterpretedNumber interpretNumber(int32_t number, std::string_view text, const ChoiceList& choices,
                                  const ChoiceList& otherConversions);

// The number for the List pin from the text of the Text pin.
int32_t readTextValue(std::string_view text, const ChoiceList& choices, const TextToListSettings& settings);

// The text for the Text pin from a list number; previous is kept where "Choose by " is neither Value
// nor Index.
std::string listNumberToText(int32_t number, const ChoiceList& choices, const TextToListSettings& settings,
                             const std::string& previous);

class TextToListConverter final : public ReadingListConverter {
public:
  TextToListConverter();

protected:
  void readParameters(OpenRun run) override;
  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;

private:
  TextToListSettings settings_;
  std::string outputText_;  // kept from one conversion to the next
};

}  // namespace zol
