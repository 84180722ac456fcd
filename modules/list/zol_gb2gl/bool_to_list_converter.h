// zol_gb2gl: a boolean on the left drives a list on the right that another module defines, through
// the two choices that stand for TRUE and FALSE; a list choice comes back as TRUE, FALSE or, for any
// other choice, the "Other choices are " setting.
#pragma once

#include <cstdint>

#include "choice_list.h"
#include "reading_list_converter.h"

namespace zol {

// The list values of "Value if FALSE" and "Value if TRUE", held as 16-bit numbers, and the truth
// value of the other choices.
struct BoolChoices {
  int32_t valueIfFalse = 0;
  int32_t valueIfTrue = 0;
  bool otherTrue = false;
};

// The truth value of a list number. FALSE is tested last, so it wins when both values are the same.
bool listValueToBool(int32_t listValue, const BoolChoices& boolChoices);

// The list number that stands for a truth value.
int32_t boolToListValue(bool truth, const BoolChoices& boolChoices);

// The position whose value every rebuild gives "Value if TRUE": the last entry, but no further than
// position 1024.
int32_t trueChoicePosition(const ChoiceList& choices);

class BoolToListConverter final : public ReadingListConverter {
public:
  BoolToListConverter();

private:
  void choicesSet(OpenRun run) override;
  void readParameters(OpenRun run) override;
  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;
  void listRebuilt() override;
  void dropList() override;

  void showNoList(int32_t pin);
  void readChosenValues();

  BoolChoices boolChoices_;
};

}  // namespace zol
