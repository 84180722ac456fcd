// Integer and float, either way round: zol_gi2gf (integer left) and zol_gf2gi (float left) are the
// same converter with the sides swapped.
#pragma once

#include <cstdint>
#include <span>

#include "converter_module.h"
#include "rounding.h"

namespace zol {

// A float turned into an integer under a rounding offset, and the float the float pin gets back.
struct RoundedFloat {
  int32_t integer;
  float feedback;
};
RoundedFloat roundFloat(float value, double offset);

class IntFloatConverter : public ConverterModule {
protected:
  explicit IntFloatConverter(Side integerSide);

  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;

private:
  Side integerSide_;
  double roundingOffset_ = roundingOffset(0);
};

class IntToFloatConverter final : public IntFloatConverter {
public:
  IntToFloatConverter() : IntFloatConverter(Side::Left) {}
};

class FloatToIntConverter final : public IntFloatConverter {
public:
  FloatToIntConverter() : IntFloatConverter(Side::Right) {}
};

}  // namespace zol
