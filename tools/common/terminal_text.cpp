#include "terminal_text.h"

#include <cerrno>
#include <optional>

#include "windows1252.h"

#if defined(_WIN32)
// shellapi.h needs windows.h first.
// clang-format off
#include <io.h>
#include <windows.h>
#include <shellapi.h>
// clang-format on
#else
#include <iconv.h>
#include <langinfo.h>
#endif

namespace zol::host {

// ---- UTF-8, the terminal's encoding in practice and always on Windows -------------------------------

bool readUtf8(std::string_view text, size_t& position, char32_t& codePoint) {
  const auto byteAt = [&](size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = byteAt(position);
  if (lead < 0x80) {
    codePoint = lead;
    ++position;
    return true;
  }
  // The lead byte tells the length; 0xC0, 0xC1 and 0xF5 and above only ever start overlong or
  // out-of-range forms.
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || text.size() - position < length) return false;
  char32_t value = lead & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byteAt(position + i);
    if ((next & 0xC0u) != 0x80u) return false;
    value = (value << 6) | (next & 0x3Fu);
  }
  constexpr char32_t leastOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < leastOfLength[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  codePoint = value;
  position += length;
  return true;
}

void appendUtf8(std::string& out, char32_t codePoint) {
  const auto byte = [](char32_t value) { return static_cast<char>(value); };
  if (codePoint < 0x80) {
    out += byte(codePoint);
  } else if (codePoint < 0x800) {
    out += byte(0xC0 | (codePoint >> 6));
    out += byte(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += byte(0xE0 | (codePoint >> 12));
    out += byte(0x80 | ((codePoint >> 6) & 0x3F));
    out += byte(0x80 | (codePoint & 0x3F));
  } else {
    out += byte(0xF0 | (codePoint >> 18));
    out += byte(0x80 | ((codePoint >> 12) & 0x3F));
    out += byte(0x80 | ((codePoint >> 6) & 0x3F));
    out += byte(0x80 | (codePoint & 0x3F));
  }
}

namespace {

bool namesUtf8(const std::string& encoding) {
  std::string letters;
  for (const char c : encoding) {
    if (c != '-' && c != '_') letters += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return letters == "UTF8";
}

#if !defined(_WIN32)

// ---- Any other encoding of the locale, through the C library's converter ----------------------------

// The C library's converter takes code points as four little-endian bytes on the host side.
constexpr const char* codePointEncoding = "UTF-32LE";

class Converter {
public:
  Converter(const std::string& to, const std::string& from) : handle_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the one character at the start of input into out (room for capacity bytes); the
  // number of input bytes it took, or 0 where input starts with no character of the encoding.
  size_t convertOne(std::string_view input, char* out, size_t capacity, size_t& written) {
    // Growing prefixes until one converts completely: the converter says when a prefix is too short.
    for (size_t length = 1; length <= input.size() && length <= 8; ++length) {
      iconv(handle_, nullptr, nullptr, nullptr, nullptr);
      char* in = const_cast<char*>(input.data());  // the converter's interface is not const-correct
      size_t inLeft = length;
      char* outNext = out;
      size_t outLeft = capacity;
      if (iconv(handle_, &in, &inLeft, &outNext, &outLeft) != static_cast<size_t>(-1) && inLeft == 0) {
        written = capacity - outLeft;
        return length;
      }
      if (errno != EINVAL) return 0;  // no character of the encoding, nor the start of one
    }
    return 0;
  }

private:
  iconv_t handle_;
};

#endif

std::string hexadecimal(unsigned value, int digits) {
  static constexpr char digitsOf[] = "0123456789ABCDEF";
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = digitsOf[value & 0xFu];
  return text;
}

std::string codePointName(char32_t codePoint) {
  const int digits = codePoint > 0xFFFFF ? 6 : codePoint > 0xFFFF ? 5 : 4;
  return "U+" + hexadecimal(static_cast<unsigned>(codePoint), digits);
}

}  // namespace

TerminalText::TerminalText(std::string encoding) : encoding_(std::move(encoding)), utf8_(namesUtf8(encoding_)) {
  if (utf8_) return;
#if defined(_WIN32)
  throw TerminalTextError("the terminal's encoding " + encoding_ + " is not supported here; only UTF-8 is");
#else
  if (!Converter(codePointEncoding, encoding_).valid() || !Converter(encoding_, codePointEncoding).valid()) {
    throw TerminalTextError("the terminal's encoding " + encoding_ + " cannot be converted on this system");
  }
#endif
}

TerminalText TerminalText::ofLocale() {
#if defined(_WIN32)
  return TerminalText("UTF-8");
#else
  const char* codeset = nl_langinfo(CODESET);
  return TerminalText(codeset != nullptr && *codeset != '\0' ? codeset : "ANSI_X3.4-1968");
#endif
}

std::string TerminalText::toHost(std::string_view terminalText) const {
#if !defined(_WIN32)
  std::optional<Converter> decoder;
  if (!utf8_) decoder.emplace(codePointEncoding, encoding_);
#endif
  std::string host;
  host.reserve(terminalText.size());
  for (size_t position = 0; position < terminalText.size();) {
    const size_t start = position;
    char32_t codePoint = 0;
    if (utf8_) {
      readUtf8(terminalText, position, codePoint);
    } else {
#if !defined(_WIN32)
      unsigned char bytes[4] = {};
      size_t written = 0;
      position +=
          decoder->convertOne(terminalText.substr(start), reinterpret_cast<char*>(bytes), sizeof bytes, written);
      for (size_t i = sizeof bytes; i-- > 0;) codePoint = (codePoint << 8) | bytes[i];  // little-endian
#endif
    }
    if (position == start) {
      const auto byte = static_cast<unsigned char>(terminalText[start]);
      throw TerminalTextError("byte 0x" + hexadecimal(byte, 2) +
                              (start == 0 ? std::string(" at the start of a text")
                                          : " after \"" + std::string(terminalText.substr(0, start)) + "\"") +
                              " is no character of the terminal's encoding (" + encoding_ + ")");
    }
    const std::optional<char> hostByte = windows1252::fromCodePoint(codePoint);
    if (!hostByte) {
      throw TerminalTextError("the character \"" + std::string(terminalText.substr(start, position - start)) + "\" (" +
                              codePointName(codePoint) + ") in \"" + std::string(terminalText) +
                              "\" is not in the host's code page 1252");
    }
    host += *hostByte;
  }
  return host;
}

std::string TerminalText::toTerminal(std::string_view hostText) const {
  std::string terminal;
  terminal.reserve(hostText.size());
#if !defined(_WIN32)
  std::optional<Converter> encoder;
  if (!utf8_) encoder.emplace(encoding_, codePointEncoding);
#endif
  for (const char byte : hostText) {
    const char32_t codePoint = windows1252::toCodePoint(static_cast<unsigned char>(byte));
    if (utf8_) {
      appendUtf8(terminal, codePoint);
      continue;
    }
#if !defined(_WIN32)
    const char bytes[4] = {static_cast<char>(codePoint & 0xFF), static_cast<char>((codePoint >> 8) & 0xFF),
                           static_cast<char>((codePoint >> 16) & 0xFF), static_cast<char>(codePoint >> 24)};
    char out[16];
    size_t written = 0;
    if (encoder->convertOne(std::string_view(bytes, sizeof bytes), out, sizeof out, written) == sizeof bytes) {
      terminal.append(out, written);
    } else {
      terminal += '?';
    }
#endif
  }
  return terminal;
}

#if defined(_WIN32)

namespace {

std::string wideToUtf8(const wchar_t* text) {
  std::string out;
  for (size_t i = 0; text[i] != L'\0'; ++i) {
    char32_t codePoint = static_cast<char16_t>(text[i]);
    const bool high = codePoint >= 0xD800 && codePoint <= 0xDBFF;
    const char32_t next = high ? static_cast<char16_t>(text[i + 1]) : 0;
    if (high && next >= 0xDC00 && next <= 0xDFFF) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (next - 0xDC00);
      ++i;
    } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
      codePoint = 0xFFFD;  // half a pair is no character
    }
    appendUtf8(out, codePoint);
  }
  return out;
}

std::wstring utf8ToWide(std::string_view text) {
  std::wstring out;
  for (size_t position = 0; position < text.size();) {
    char32_t codePoint = 0xFFFD;
    if (!readUtf8(text, position, codePoint)) ++position;
    if (codePoint > 0xFFFF) {
      out += static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(codePoint);
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> terminalArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(wideToUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::string systemFileName(const std::string& terminalArgument) {
  // The narrow file functions take names in the system's code page.
  const std::wstring wide = utf8ToWide(terminalArgument);
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int needed = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return terminalArgument;
  std::string name(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, name.data(), needed, nullptr, nullptr);
  return name;
}

void writeToTerminal(std::FILE* out, std::string_view terminalText) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    std::fflush(out);
    const std::wstring wide = utf8ToWide(terminalText);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // Redirected: UTF-8, like the terminal arguments, so that a saved transcript reads the same as a
  // Linux one.
  std::fwrite(terminalText.data(), 1, terminalText.size(), out);
}

#else

std::vector<std::string> terminalArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string systemFileName(const std::string& terminalArgument) { return terminalArgument; }

void writeToTerminal(std::FILE* out, std::string_view terminalText) {
  std::fwrite(terminalText.data(), 1, terminalText.size(), out);
}

#endif

}  // namespace zol::host
