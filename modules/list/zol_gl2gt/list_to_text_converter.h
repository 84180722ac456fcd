// zol_gl2gt: a list of words with text values typed in "List Choices"; the List pin offers the words
// (its value is a position), the Text pin carries the chosen word's value text, its position or its
// name, and a text arriving on the Text pin selects a word.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "choice_list.h"
#include "list_mechanics.h"

namespace zol {

inline constexpr const char* defaultListToTextChoices =
    "Zero=0,One=1,Two=2,Three=3,Four=4,Five=5,Six=6,Seven=7,Eight=8,Nine=9,Ten=10";

// What the rules of the converter read; the converter keeps them as copies of its parameters.
struct ListToTextRules {
  ChoiceList choices = textPlaceholderList();  // never empty
  ChoiceList otherConversions;                 // may be empty
  int32_t chooseBy = chooseByValue;
  bool interpretText = false;
  bool retrieveListText = false;
};

// "List Choices": names and values cleaned; the placeholder when the text has no entry.
ChoiceList readListToTextChoices(std::string_view text);
// "Other Conversions": lower-cased as a whole, values kept as typed.
ChoiceList readListToTextConversions(std::string_view text);

// A text read back as a position with "Choose by " Index. Not bounded.
int32_t textToIndexPosition(std::string_view text, const ListToTextRules& rules);
// A text read back as a position with "Choose by " Value: 0 when nothing matches. Not bounded.
int32_t textToValuePosition(std::string_view text, const ListToTextRules& rules);

// The text for the Text pin from a position; previous is kept where "Choose by " is neither
// Value nor Index.
std::string positionToText(int32_t position, const ListToTextRules& rules, const std::string& previous);

// A text arriving on the Text pin: the position for the List pin.
int32_t textToPosition(std::string_view text, const ListToTextRules& rules);

class ListToTextConverter final : public ConverterModule {
public:
  ListToTextConverter();

protected:
  void pinConnected(int32_t pin, WiringRun run) override;
  void pinDisconnected(int32_t pin, WiringRun run) override;
  void readParameters(OpenRun run) override;
  void opened(OpenRun run) override;
  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;

private:
  void rebuildList();

  ListToTextRules rules_;
  std::string outputText_;  // kept from one conversion to the next
};

}  // namespace zol
