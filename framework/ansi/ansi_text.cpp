#include "ansi_text.h"

#include <algorithm>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include "windows1252.h"
#endif

namespace zol {
namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A cut may not separate the halves of a surrogate pair.
size_t characterBoundaryAtOrBefore(std::u16string_view text, size_t length) {
  if (length > 0 && length < text.size() && isHighSurrogate(text[length - 1]) && isLowSurrogate(text[length])) {
    return length - 1;
  }
  return length;
}

#if defined(_WIN32)

size_t bytesNeeded(std::u16string_view text) {
  if (text.empty()) return 0;
  const int needed = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                         static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  return needed > 0 ? static_cast<size_t>(needed) : 0;
}

size_t convert(std::u16string_view text, char* out, size_t room) {
  if (text.empty() || room == 0) return 0;
  const int written = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                          static_cast<int>(text.size()), out, static_cast<int>(room), nullptr, nullptr);
  return written > 0 ? static_cast<size_t>(written) : 0;
}

#else

char toWindows1252(char32_t codePoint) { return windows1252::fromCodePoint(codePoint).value_or('?'); }

// Each character takes one byte in this code page.
size_t convert(std::u16string_view text, char* out, size_t room) {
  size_t written = 0;
  for (size_t i = 0; i < text.size() && written < room; ++i) {
    char32_t codePoint = text[i];
    if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      codePoint = 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    out[written++] = toWindows1252(codePoint);
  }
  return written;
}

size_t bytesNeeded(std::u16string_view text) {
  size_t needed = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) ++i;
    ++needed;
  }
  return needed;
}

#endif

}  // namespace

size_t wideToAnsi(std::u16string_view text, char* out, size_t capacity) {
  if (out == nullptr || capacity == 0) return 0;
  const size_t room = capacity - 1;
  size_t length = text.size();
  if (bytesNeeded(text) > room) {
    // The longest prefix that fits; the bytes needed grow with the prefix, so a bisection finds it.
    size_t fits = 0;
    size_t tooLong = text.size();
    while (tooLong - fits > 1) {
      const size_t middle = fits + (tooLong - fits) / 2;
      if (bytesNeeded(text.substr(0, characterBoundaryAtOrBefore(text, middle))) <= room) {
        fits = middle;
      } else {
        tooLong = middle;
      }
    }
    length = characterBoundaryAtOrBefore(text, fits);
  }
  const size_t written = convert(text.substr(0, length), out, room);
  out[written] = '\0';
  return written;
}

std::string wideToAnsi(std::u16string_view text) {
  std::string result(bytesNeeded(text), '\0');
  result.resize(convert(text, result.data(), result.size()));
  return result;
}

std::u16string ansiToWide(std::string_view text) {
#if defined(_WIN32)
  if (text.empty()) return std::u16string();
  const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (needed <= 0) return std::u16string();
  std::u16string result(static_cast<size_t>(needed), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<wchar_t*>(result.data()),
                      needed);
  return result;
#else
  std::u16string result;
  result.reserve(text.size());
  for (const char byte : text) {
    // Every character of the code page lies in the first plane: one UTF-16 unit each.
    result.push_back(static_cast<char16_t>(windows1252::toCodePoint(static_cast<unsigned char>(byte))));
  }
  return result;
#endif
}

}  // namespace zol
