// Truth value and number with a threshold: zol_gb2gi, zol_gi2gb, zol_gf2gb and zol_gb2gf
// are one converter, parameterised by the number type (integer or float) and the side on which the
// bool pin sits. A number becomes a bool by comparison with "Threshold (TH)"; a bool becomes "Value
// if Bool = TRUE" or "Value if Bool = FALSE"; "Invert Bool Output" inverts b in both directions.
//
// What the module descriptions leave open, settled here: the converter keeps the outcome of its last
// comparison (b before inversion). A "Bool Outputs FALSE if " value other than 0 and 1, which the
// two-choice list cannot give, makes no comparison and uses that kept outcome again, inverted as
// usual. Before the first comparison since open it is FALSE; it is no pin value, so a module
// reopened from a patch starts from FALSE again. Bool-side conversions leave it alone.
#pragma once

#include <cstdint>
#include <optional>

#include "converter_module.h"

namespace zol {

enum class NumberType { Int, Float };

// "Bool Outputs FALSE if ": 0 "Eq to TH" (FALSE when equal), 1 "TH or Less" (FALSE at or below).
inline constexpr const char* thresholdComparisonChoices = "Eq to TH=0,TH or Less";

// Step 2 of the number side, before inversion: x != threshold for comparison 0, x > threshold for
// comparison 1, false when either is NaN; no value for any other comparison. Numbers are held as
// doubles, which hold every 32-bit integer and every float exactly, so they compare as their type.
std::optional<bool> compareWithThreshold(double x, double threshold, int32_t comparison);

class BoolThresholdConverter : public ConverterModule {
protected:
  BoolThresholdConverter(NumberType numberType, Side boolSide);

  // Every open forgets the kept comparison outcome.
  void opening(OpenRun run) override;

  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;

private:
  double readNumber(int32_t pin);
  PinValue numberValue(double value) const;

  NumberType numberType_;
  Side boolSide_;
  int32_t comparison_ = 0;
  double threshold_ = 0.0;
  bool invert_ = false;
  double valueIfFalse_ = 0.0;
  double valueIfTrue_ = 10.0;
  bool lastComparison_ = false;  // b of the last comparison, before inversion
};

class BoolToIntConverter final : public BoolThresholdConverter {
public:
  BoolToIntConverter() : BoolThresholdConverter(NumberType::Int, Side::Left) {}
};

class IntToBoolConverter final : public BoolThresholdConverter {
public:
  IntToBoolConverter() : BoolThresholdConverter(NumberType::Int, Side::Right) {}
};

class FloatToBoolConverter final : public BoolThresholdConverter {
public:
  FloatToBoolConverter() : BoolThresholdConverter(NumberType::Float, Side::Right) {}
};

class BoolToFloatConverter final : public BoolThresholdConverter {
public:
  BoolToFloatConverter() : BoolThresholdConverter(NumberType::Float, Side::Left) {}
};

}  // namespace zol
