// The member definitions of the translation templates. Each value type has one source file that
// includes this and instantiates its own table and converter, so that a module links the code of
// its own value type only: the integer and text modules never carry the decimal reading of the
// float and truth tables.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "text.h"
#include "translation_converter.h"
#include "translation_table.h"

namespace zol {
namespace translation {

// The joined text of both fields, with the comma between them.
std::string joinConversions(std::string_view conversions1, std::string_view conversions2);

// The key code of a number or truth value: the value itself. -0 and 0 are equal, so they share
// a code; a NaN equals nothing and gets none (hasCode false).
constexpr uint32_t codeOf(int32_t value) { return static_cast<uint32_t>(value); }
constexpr uint32_t codeOf(bool value) { return value ? 1u : 0u; }
inline uint32_t codeOf(float value) { return value == 0.0f ? 0u : std::bit_cast<uint32_t>(value); }

template <class Value>
bool hasCode(Value value) {
  if constexpr (std::is_same_v<Value, float>) {
    return !std::isnan(value);
  } else {
    return true;
  }
}

// The side given by the earliest pair whose looked-up side matches, or null. In both directions a
// pair's A side is tried before its B side, and an earlier pair wins over any later one: with the
// earliest A hit and the earliest B hit known, the earlier of the two gives the other side, and
// when both are the same pair its A side wins.
template <class Pair, class FindA, class FindB>
auto findPartner(const std::vector<Pair>& pairs, InterpretDirection direction, FindA findA, FindB findB)
    -> decltype(&pairs.front().a) {
  constexpr uint32_t none = EarliestIndex::none;
  switch (direction) {
    case InterpretDirection::AToB: {
      const uint32_t a = findA();
      return a != none ? &pairs[a].b : nullptr;
    }
    case InterpretDirection::BToA: {
      const uint32_t b = findB();
      return b != none ? &pairs[b].a : nullptr;
    }
    case InterpretDirection::Both: {
      const uint32_t a = findA();
      const uint32_t b = findB();
      if (a != none && a <= b) return &pairs[a].b;
      return b != none ? &pairs[b].a : nullptr;
    }
  }
  return nullptr;
}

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

inline constexpr std::array<PinDeclaration, 6> textPins =
    translationPins(textPin(PinDirection::Input, "Text"), textPin(PinDirection::Output, "Text"));
inline constexpr std::array<PinDeclaration, 6> intPins =
    translationPins(intPin(PinDirection::Input, "Int"), intPin(PinDirection::Output, "Int"));
inline constexpr std::array<PinDeclaration, 6> floatPins =
    translationPins(floatPin(PinDirection::Input, "Float"), floatPin(PinDirection::Output, "Float"));
inline constexpr std::array<PinDeclaration, 6> boolPins =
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

}  // namespace translation

// Numbers and truth values: the joined text is not cleaned as a whole; each side is read as a value
// once, here, and a side without a value part reads as 0, 0.0 or false.
template <class Value>
void TranslationTable<Value>::build(std::string_view conversions1, std::string_view conversions2) {
  TranslationTable fresh;  // beside this one until whole
  const std::string text = translation::joinConversions(conversions1, conversions2);
  const std::vector<std::string_view> pieces = splitChoices(text);
  fresh.pairs_.reserve(pieces.size());
  for (const std::string_view piece : pieces) {
    const EntryParts parts = splitEntry(piece);
    Pair pair;
    pair.a = readSide<Value>(parts.name);
    if (parts.hasValue) pair.b = readSide<Value>(parts.value);
    fresh.pairs_.push_back(pair);
  }
  // The code is the whole value, so equal codes are equal keys.
  const auto sameValue = [](uint32_t) { return true; };
  fresh.byA_.reset(fresh.pairs_.size());
  fresh.byB_.reset(fresh.pairs_.size());
  for (uint32_t position = 0; position < fresh.pairs_.size(); ++position) {
    const Pair& pair = fresh.pairs_[position];
    if (translation::hasCode(pair.a)) fresh.byA_.add(translation::codeOf(pair.a), position, sameValue);
    if (translation::hasCode(pair.b)) fresh.byB_.add(translation::codeOf(pair.b), position, sameValue);
  }
  *this = std::move(fresh);
}

template <class Value>
Value TranslationTable<Value>::translate(Value input, InterpretDirection direction) const {
  if (!translation::hasCode(input)) return input;  // a NaN matches nothing
  const uint32_t code = translation::codeOf(input);
  const auto sameValue = [](uint32_t) { return true; };
  const Value* partner = translation::findPartner(
      pairs_, direction, [&] { return byA_.find(code, sameValue); }, [&] { return byB_.find(code, sameValue); });
  return partner != nullptr ? *partner : input;
}

template <class Value>
TranslationConverter<Value>::TranslationConverter() : ConverterModule(translation::pinsOf<Value>()) {}

// The direction is kept as a 16-bit value, as saved patches have always held it; values outside
// 0 to 2 after that reduction translate nothing.
template <class Value>
InterpretDirection TranslationConverter<Value>::readDirection() {
  return static_cast<InterpretDirection>(static_cast<int16_t>(getInt(interpretDirectionPin)));
}

template <class Value>
void TranslationConverter<Value>::readParameters(OpenRun) {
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
  return {translation::pinValueOf(result), translation::pinValueOf(result)};
}

}  // namespace zol
