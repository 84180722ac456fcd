// Text and float, either way round: zol_gt2gf (text left) and zol_gf2gt (float left) are the same
// converter with the sides swapped. A text becomes a float by decimal reading; a float becomes text
// with 10 significant digits.
//
// What the module descriptions leave open, settled so that the float pin always stays a usable
// finite value:
// - A text whose number lies beyond the float range ('1e39', '-1e400') gives the largest finite
//   float of its sign, +-3.402823466e+038, which reads back as itself; a number too small for a
//   float ('1e-50') rounds to 0 (or the nearest subnormal) as any rounding does.
// - An infinite float is written as the text "inf" or "-inf", a NaN as "nan" (the texts of the
//   toolkit's floatToText). Their feedback value, written back to the float pin in the w/FB modes,
//   is the largest finite float of the same sign for an infinity and 0.0 for a NaN.
// - Texts are read with readReal, which knows no words: typing 'inf' or 'nan' reads 0.0.
#pragma once

#include <string>
#include <string_view>

#include "converter_module.h"

namespace zol {

// readReal(text) rounded to the nearest float; beyond the float range the largest finite float of
// the same sign.
float textToFloat(std::string_view text);

// The float pin's value after the trip through text: textToFloat(floatToText(f)) for a finite f,
// the largest finite float of f's sign for an infinity, 0.0 for a NaN.
float floatRoundTrip(float f);

class TextFloatConverter : public ConverterModule {
protected:
  explicit TextFloatConverter(Side textSide);

  Conversion convert(Side changed) override;

private:
  Side textSide_;
  std::string text_;  // the text of the last conversion, written from here
};

class TextToFloatConverter final : public TextFloatConverter {
public:
  TextToFloatConverter() : TextFloatConverter(Side::Left) {}
};

class FloatToTextConverter final : public TextFloatConverter {
public:
  FloatToTextConverter() : TextFloatConverter(Side::Right) {}
};

}  // namespace zol
