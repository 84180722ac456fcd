#include "bool_threshold_converter.h"

#include <array>
#include <cmath>

namespace zol {
namespace {

constexpr PinDeclaration numberPin(NumberType type, PinDirection direction, const char* name, int32_t value) {
  return type == NumberType::Int ? intPin(direction, name, value)
                                 : floatPin(direction, name, static_cast<float>(value));
}

// The eight pins of the member of the family whose bool is on the left; its mirror twin has the
// same pins with the two value pins trading places. The pin names differ only in the number word
// and in the case of "outputs" in pin 3, whose name ends with a blank.
constexpr std::array<PinDeclaration, 8> thresholdPins(NumberType type) {
  const bool integer = type == NumberType::Int;
  const char* numberName = integer ? "Int" : "Float";
  const char* comparisonName = integer ? "Bool Outputs FALSE if " : "Bool outputs FALSE if ";
  const char* valueIfFalseName = integer ? "Int Value if Bool = FALSE" : "Float Value if Bool = FALSE";
  const char* valueIfTrueName = integer ? "Int Value if Bool = TRUE" : "Float Value if Bool = TRUE";
  return {
      passingModePinDeclaration(),
      boolPin(PinDirection::Input, "Bool"),
      numberPin(type, PinDirection::Output, numberName, 0),
      listPin(PinDirection::Parameter, comparisonName, 0, thresholdComparisonChoices),
      numberPin(type, PinDirection::Parameter, "Threshold (TH)", 0),
      boolPin(PinDirection::Parameter, "Invert Bool Output"),
      numberPin(type, PinDirection::Parameter, valueIfFalseName, 0),
      numberPin(type, PinDirection::Parameter, valueIfTrueName, 10),
  };
}

constexpr auto boolToIntPins = thresholdPins(NumberType::Int);
constexpr auto intToBoolPins = mirroredPins(boolToIntPins);
constexpr auto boolToFloatPins = thresholdPins(NumberType::Float);
constexpr auto floatToBoolPins = mirroredPins(boolToFloatPins);

// The same positions in all four tables, since all come from thresholdPins.
constexpr int32_t comparisonPin = pinIndex(boolToIntPins, "Bool Outputs FALSE if ");
constexpr int32_t thresholdPin = pinIndex(boolToIntPins, "Threshold (TH)");
constexpr int32_t invertPin = pinIndex(boolToIntPins, "Invert Bool Output");
constexpr int32_t valueIfFalsePin = pinIndex(boolToIntPins, "Int Value if Bool = FALSE");
constexpr int32_t valueIfTruePin = pinIndex(boolToIntPins, "Int Value if Bool = TRUE");

std::span<const PinDeclaration> pinsOf(NumberType type, Side boolSide) {
  if (type == NumberType::Int) return boolSide == Side::Left ? boolToIntPins : intToBoolPins;
  return boolSide == Side::Left ? boolToFloatPins : floatToBoolPins;
}

}  // namespace

std::optional<bool> compareWithThreshold(double x, double threshold, int32_t comparison) {
  if (comparison != 0 && comparison != 1) return std::nullopt;
  if (std::isnan(x) || std::isnan(threshold)) return false;
  return comparison == 0 ? x != threshold : x > threshold;
}

BoolThresholdConverter::BoolThresholdConverter(NumberType numberType, Side boolSide)
    : ConverterModule(pinsOf(numberType, boolSide)), numberType_(numberType), boolSide_(boolSide) {}

void BoolThresholdConverter::opening(OpenRun) { lastComparison_ = false; }

double BoolThresholdConverter::readNumber(int32_t pin) {
  return numberType_ == NumberType::Int ? static_cast<double>(getInt(pin)) : static_cast<double>(getFloat(pin));
}

PinValue BoolThresholdConverter::numberValue(double value) const {
  // value always came from a pin of the number type, so the conversion back is exact.
  return numberType_ == NumberType::Int ? PinValue::integer(static_cast<int32_t>(value))
                                        : PinValue::real(static_cast<float>(value));
}

void BoolThresholdConverter::readParameter(int32_t pin) {
  switch (pin) {
    case comparisonPin: comparison_ = getInt(comparisonPin); break;
    case thresholdPin: threshold_ = readNumber(thresholdPin); break;
    case invertPin: invert_ = getInt(invertPin) != 0; break;
    case valueIfFalsePin: valueIfFalse_ = readNumber(valueIfFalsePin); break;
    case valueIfTruePin: valueIfTrue_ = readNumber(valueIfTruePin); break;
    default: break;
  }
}

Conversion BoolThresholdConverter::convert(Side changed) {
  const int32_t pin = pinOf(changed);
  if (changed == boolSide_) {
    const bool b = getBool(pin) != invert_;
    return {numberValue(b ? valueIfTrue_ : valueIfFalse_), PinValue::boolean(b)};
  }
  const double x = readNumber(pin);
  if (const auto compared = compareWithThreshold(x, threshold_, comparison_)) lastComparison_ = *compared;
  const bool b = lastComparison_ != invert_;
  return {PinValue::boolean(b), numberValue(b ? valueIfTrue_ : valueIfFalse_)};
}

}  // namespace zol
