// zol_gl2gb: the user's list of words, each marked TRUE or FALSE, on the left List pin; the truth
// value of the chosen word on the right Bool pin; a boolean selects the word chosen in "Value if
// TRUE" or "Value if FALSE".
#pragma once

#include <cstdint>
#include <string_view>

#include "choice_list.h"
#include "converter_module.h"

namespace zol {

inline constexpr const char* defaultTruthChoices = "False=FALSE,True=TRUE";

// The entries of a "List Choices" text with their truth values (valueNumber 1 for TRUE, 0 for
// FALSE). An entry with a value part is TRUE when that part reads as a non-zero number or a truth
// word; an entry without one takes otherTrue. Names are kept as typed. Never empty: a text without
// entries gives "<NO LIST>" = FALSE.
ChoiceList readTruthChoices(std::string_view text, bool otherTrue);

class ListToBoolConverter final : public ConverterModule {
public:
  ListToBoolConverter();

private:
  void pinConnected(int32_t pin, WiringRun run) override;
  void pinDisconnected(int32_t pin, WiringRun run) override;
  void choicesSet(OpenRun run) override;
  void readParameters(OpenRun run) override;
  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;

  void rebuildList();
  void showNoList(int32_t pin);

  ChoiceList choices = readTruthChoices("", false);
  // "Other choices are " is TRUE: entries without a value part count as TRUE.
  bool otherTrue = false;
};

}  // namespace zol
