#include "list_mechanics.h"

namespace zol {

ChoiceList textPlaceholderList() { return ChoiceList::placeholder(noListName, ValueWidth::Bits32); }

ChoiceList numberedPlaceholderList(ValueWidth width) { return ChoiceList::placeholder(noListName, width); }

std::string_view wholeEntries(std::string_view text, bool cut) {
  if (!cut) return text;
  const size_t lastComma = text.rfind(',');
  return lastComma == std::string_view::npos ? std::string_view() : text.substr(0, lastComma);
}

}  // namespace zol
