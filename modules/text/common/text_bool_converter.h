// Truth value and text, either way round: zol_gb2gt (bool left) and zol_gt2gb (text left)
// are the same converter with the sides swapped. A truth value is written as the user's "Value if
// TRUE" or "Value if FALSE"; a text reads TRUE when its number is not zero or, with "Interpret Text"
// on, when it is "true", "yes", "on" or one of the user's "Other TRUE Words".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converter_module.h"

namespace zol {

// The "Other TRUE Words": the whole text cleaned and lower-cased, cut at its commas, each piece
// cleaned again. A piece of blanks between two commas gives the empty word, which the empty text then
// matches.
std::vector<std::string> parseOtherTrueWords(std::string_view text);

// readReal(text) != 0 when interpret is false. When it is true: TRUE for a truth word or for a text
// whose matchKey equals one of otherTrueWords, otherwise readReal(text) != 0.
bool readTextAsTruth(std::string_view text, bool interpret, const std::vector<std::string>& otherTrueWords);

class TextBoolConverter : public ConverterModule {
protected:
  explicit TextBoolConverter(Side textSide);

  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;

private:
  const std::string& textOf(bool value) const { return value ? trueText_ : falseText_; }

  Side textSide_;
  std::string falseText_ = "False";
  std::string trueText_ = "True";
  bool interpretText_ = false;
  std::vector<std::string> otherTrueWords_;
};

class BoolToTextConverter final : public TextBoolConverter {
public:
  BoolToTextConverter() : TextBoolConverter(Side::Right) {}
};

class TextToBoolConverter final : public TextBoolConverter {
public:
  TextToBoolConverter() : TextBoolConverter(Side::Left) {}
};

}  // namespace zol
