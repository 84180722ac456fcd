// The four same-type translation converters: a value arriving on either side goes through the pair
// table in the one "Interpret Direction" and travels as the passing mode says. zol_gt2gt, zol_gi2gi,
// zol_gf2gf and zol_gb2gb are the same converter over different value types.
#pragma once

#include <cstdint>
#include <string>

#include "converter_module.h"
#include "translation_table.h"

namespace zol {

inline constexpr int32_t interpretDirectionPin = 3;
inline constexpr int32_t conversions1Pin = 4;
inline constexpr int32_t conversions2Pin = 5;

template <class Value>
class TranslationConverter : public ConverterModule {
protected:
  TranslationConverter();

  // At open the direction, then the table from both fields, each field read once.
  void readParameters(OpenRun run) override;
  void readParameter(int32_t pin) override;
  Conversion convert(Side changed) override;

private:
  void buildTable();
  InterpretDirection readDirection();
  Value readValue(int32_t pin);

  InterpretDirection direction = InterpretDirection::AToB;
  TranslationTable<Value> table;
  Value result{};  // what the last conversion produced
};

extern template class TranslationConverter<std::string>;
extern template class TranslationConverter<int32_t>;
extern template class TranslationConverter<float>;
extern template class TranslationConverter<bool>;

class TextToTextConverter final : public TranslationConverter<std::string> {};
class IntToIntConverter final : public TranslationConverter<int32_t> {};
class FloatToFloatConverter final : public TranslationConverter<float> {};
class BoolToBoolConverter final : public TranslationConverter<bool> {};

}  // namespace zol
