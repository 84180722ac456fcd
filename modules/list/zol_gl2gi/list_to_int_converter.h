// zol_gl2gi: a word=value list typed in "List Choices" with 32-bit numbers; the List pin offers the
// words (its value is a position), the Int pin carries the chosen word's value or its position.
#pragma once

#include <cstdint>
#include <string_view>

#include "choice_list.h"
#include "list_mechanics.h"

namespace zol {

inline constexpr const char* defaultListToIntChoices = "Zero=0,One,Two,Three,Four,Five,Six,Seven,Eight,Nine,Ten";

struct ListToIntSettings {
  int32_t chooseBy = chooseByValue;  // Index when 1, Value otherwise
  bool checkValid = true;
};

// "List Choices": names as typed, 32-bit numbers; the placeholder when the text has no entry.
ChoiceList readListToIntChoices(std::string_view text);

// The number for the Int pin from a position on the List pin.
int32_t listPositionToInt(int32_t position, const ChoiceList& choices, const ListToIntSettings& settings);

// What an integer arriving on the Int pin selects: the position for the List pin and the number fed
// back to the Int pin.
struct ListSelection {
  int32_t listIndex;
  int32_t intValue;
};
ListSelection intToListSelection(int32_t value, const ChoiceList& choices, const ListToIntSettings& settings);

class ListToIntConverter final : public ConverterModule {
public:
  ListToIntConverter();

protected:
  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;

private:
  void rebuildList();

  ChoiceList choices_ = numberedPlaceholderList(ValueWidth::Bits32);
  ListToIntSettings settings_;
};

}  // namespace zol
