#include "translation_converter.h"

#include <array>
#include <span>
#include <type_traits>

namespace zol {
namespace {

// Only "Passing Mode" is a parameter; the direction and both fields are inputs.
constexpr std::array<PinDeclaration, 6> translationPins(PinDeclaration left, PinDeclaration right) {
  return {
      passingModePinDeclaration(),
      left,
      right,
      listPin(PinDirection::Input, "Interpret Direction", 0, interpretDirectionChoices),
      textPin(PinDirection::Input, "Conversions 1"),
      textPin(PinDirection::Input, "Conversions 2"),
  };
}

constexpr std::array<PinDeclaration, 6> textPins =
    translationPins(textPin(PinDirection::Input, "Text"), textPin(PinDirection::Output, "Text"));
constexpr std::array<PinDeclaration, 6> intPins =
    translationPins(intPin(PinDirection::Input, "Int"), intPin(PinDirection::Output, "Int"));
constexpr std::array<PinDeclaration, 6> floatPins =
    translationPins(floatPin(PinDirection::Input, "Float"), floatPin(PinDirection::Output, "Float"));
constexpr std::array<PinDeclaration, 6> boolPins =
    translationPins(boolPin(PinDirection::Input, "Bool"), boolPin(PinDirection::Output, "Bool"));

// The pin constants of the header name these pins in all four tables, which translationPins makes alike.
static_assert(pinIndex(textPins, "Interpret Direction") == interpretDirectionPin);
static_assert(pinIndex(textPins, "Conversions 1") == conversions1Pin);
static_assert(pinIndex(textPins, "Conversions 2") == conversions2Pin);

template <class Value>
constexpr std::span<const PinDeclaration> pinsOf() {
  if constexpr (std::is_same_v<Value, std::string>) {
    return textPins;
  } else if constexpr (std::is_same_v<Value, int32_t>) {
    return intPins;
  } else if constexpr (std::is_same_v<Value, float>) {
    return floatPins;
  } else {
    return boolPins;
  }
}

template <class Value>
PinValue pinValueOf(const Value& value) {
  if constexpr (std::is_same_v<Value, std::string>) {
    return PinValue::text(value);
  } else if constexpr (std::is_same_v<Value, int32_t>) {
    return PinValue::integer(value);
  } else if constexpr (std::is_same_v<Value, float>) {
    return PinValue::real(value);
  } else {
    return PinValue::boolean(value);
  }
}

}  // namespace

template <class Value>
TranslationConverter<Value>::TranslationConverter() : ConverterModule(pinsOf<Value>()) {}

// The direction is kept as a 16-bit value, as saved patches have always held it; values outside
// 0 to 2 after that reduction translate nothing.
template <class Value>
InterpretDirection TranslationConverter<Value>::readDirection() {
  return static_cast<InterpretDirection>(static_cast<int16_t>(getInt(interpretDirectionPin)));
}

template <class Value>
void TranslationConverter<Value>::readParameters() {
  direction = readDirection();
  buildTable();
}

template <class Value>
void TranslationConverter<Value>::readParameter(int32_t pin) {
  if (pin == interpretDirectionPin) {
    direction = readDirection();
  } else if (pin == conversions1Pin || pin == conversions2Pin) {
    // Either field changes the joined text, so the table is built again from both.
    buildTable();
  }
}

template <class Value>
void TranslationConverter<Value>::buildTable() {
  const std::string conversions1 = getText(conversions1Pin);
  const std::string conversions2 = getText(conversions2Pin);
  table.build(conversions1, conversions2);
}

template <class Value>
Value TranslationConverter<Value>::readValue(int32_t pin) {
  if constexpr (std::is_same_v<Value, std::string>) {
    return getText(pin);
  } else if constexpr (std::is_same_v<Value, int32_t>) {
    return getInt(pin);
  } else if constexpr (std::is_same_v<Value, float>) {
    return getFloat(pin);
  } else {
    return getBool(pin);
  }
}

template <class Value>
Conversion TranslationConverter<Value>::convert(Side changed) {
  result = table.translate(readValue(pinOf(changed)), direction);
  // The side that changed gets the same translation back in the feedback modes.
  return {pinValueOf(result), pinValueOf(result)};
}

template class TranslationConverter<std::string>;
template class TranslationConverter<int32_t>;
template class TranslationConverter<float>;
template class TranslationConverter<bool>;

}  // namespace zol
