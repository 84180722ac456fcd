// Text and integer, either way round: zol_gt2gi (text left) and zol_gi2gt (integer left)
// are the same converter with the sides swapped. A text is read as a number, optionally recognising
// the number words "one" to "twenty" and the user's "Other Conversions"; an integer is written as
// decimal text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "choice_list.h"
#include "converter_module.h"

namespace zol {

// The "Other Conversions" list: the whole text cleaned and lower-cased, names cleaned, 32-bit
// numbers counting on from 0 or from the last value given after "=".
ChoiceList parseOtherConversions(std::string_view text);

// readInteger(text) when interpret is false. When it is true: a number word ("one" to "twenty")
// first, then the earliest entry of otherConversions whose name matches, then readInteger(text).
int32_t readTextAsInteger(std::string_view text, bool interpret, const ChoiceList& otherConversions);

class TextIntConverter : public ConverterModule {
protected:
  explicit TextIntConverter(Side textSide);

  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;

private:
  Side textSide_;
  std::string text_;  // the text of the last conversion, written from here
  bool interpretText_ = false;
  ChoiceList otherConversions_{ValueWidth::Bits32};
};

class TextToIntConverter final : public TextIntConverter {
public:
  TextToIntConverter() : TextIntConverter(Side::Left) {}
};

class IntToTextConverter final : public TextIntConverter {
public:
  IntToTextConverter() : TextIntConverter(Side::Right) {}
};

}  // namespace zol
