// zol_gl2gl: stands between a list defined elsewhere (right, pin 2) and a list the user operates
// (left, pin 1) whose choices are the source list as rewritten in "List Choices". Choice numbers
// pass unchanged between the two pins, optionally snapped to a number the receiving side offers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "choice_list.h"
#include "converter_module.h"

namespace zol {

// The stand-in entry of a list without entries; this module spells it in mixed case.
inline constexpr const char* mixedCaseNoListName = "<No List>";

// A list text numbered as the host numbers list choices: names kept as typed, 32-bit values.
// Never empty: a text without entries gives the single entry "<No List>" = 0.
ChoiceList readChoices(std::string_view text);

// The value of the entry of choices nearest to value (the earlier entry on equal distances).
int32_t snapToChoice(const ChoiceList& choices, int32_t value);

class ListToListConverter final : public ConverterModule {
public:
  ListToListConverter();

private:
  void pinConnected(int32_t pin, WiringRun run) override;
  void pinDisconnected(int32_t pin, WiringRun run) override;
  std::string defaultText(int32_t pin) override;
  void guardCleared(OpenRun run) override;
  void readParameters(OpenRun run) override;
  void readParameter(int32_t pin) override;
  void beforeConversion(int32_t changedPin) override;
  Conversion convert(Side changed) override;

  std::string sourceText() { return getListChoicesUnlimited(rightPin); }
  void readBothLists();

  ChoiceList sourceChoices = readChoices("");
  ChoiceList editedChoices = readChoices("");
  bool checkValid = true;
  bool updateList = false;
  // "List Choices" was filled from the source list at open: Update then refreshes it too.
  bool followSource = false;
  int32_t passValue = 0;
};

}  // namespace zol
