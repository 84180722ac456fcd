#include "patch_file.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "protocol.h"
#include "terminal_text.h"
#include "windows1252.h"

namespace zol::semhost {
namespace {

constexpr uint32_t quietNanBits = 0x7FC00000u;

// ---- Texts in quotes ------------------------------------------------------------------------------

std::string hexadecimal(uint32_t value, int digits) {
  static constexpr char digitsOf[] = "0123456789ABCDEF";
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = digitsOf[value & 0xFu];
  return text;
}

std::string codePointName(char32_t codePoint) { return "U+" + hexadecimal(codePoint, codePoint > 0xFFFF ? 6 : 4); }

// One UTF-16 unit (or a character of the first plane) in its quoted form.
void appendQuotedUnit(std::string& out, char32_t unit) {
  switch (unit) {
    case U'"': out += "\\\""; return;
    case U'\\': out += "\\\\"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\t': out += "\\t"; return;
    default: break;
  }
  if (unit >= 0x20 && unit < 0x7F) {
    out += static_cast<char>(unit);
  } else {
    out += "\\u" + hexadecimal(unit, 4);
  }
}

void appendQuotedCodePoint(std::string& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    appendQuotedUnit(out, codePoint);
    return;
  }
  const char32_t offset = codePoint - 0x10000;
  appendQuotedUnit(out, 0xD800 + (offset >> 10));
  appendQuotedUnit(out, 0xDC00 + (offset & 0x3FF));
}

std::string quoteFileName(std::string_view utf8) {
  std::string out = "\"";
  for (size_t position = 0; position < utf8.size();) {
    char32_t codePoint = 0;
    if (!host::readUtf8(utf8, position, codePoint)) {
      throw std::invalid_argument("the file name \"" + std::string(utf8) + "\" is no UTF-8 text");
    }
    appendQuotedCodePoint(out, codePoint);
  }
  return out + "\"";
}

bool isSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// ---- Reading a line ---------------------------------------------------------------------------------

struct Token {
  std::string word;     // a bare word
  std::u16string text;  // a quoted text, as UTF-16 units
  bool quoted = false;
};

class LineReader {
public:
  LineReader(std::string_view line, int number) : line_(line), number_(number) {}

  PatchError error(const std::string& message) const { return PatchError(number_, message); }

  std::vector<Token> tokens() {
    std::vector<Token> tokens;
    while (true) {
      skipBlanks();
      if (position_ == line_.size()) return tokens;
      tokens.push_back(line_[position_] == '"' ? quotedText() : bareWord());
      if (position_ < line_.size() && !isBlank(line_[position_])) {
        throw error("a blank must follow " + describe(tokens.back()));
      }
    }
  }

private:
  static bool isBlank(char c) { return c == ' ' || c == '\t'; }

  static std::string describe(const Token& token) {
    return token.quoted ? std::string("the closing quote") : "\"" + token.word + "\"";
  }

  void skipBlanks() {
    while (position_ < line_.size() && isBlank(line_[position_])) ++position_;
  }

  Token bareWord() {
    Token token;
    const size_t start = position_;
    while (position_ < line_.size() && !isBlank(line_[position_]) && line_[position_] != '"') ++position_;
    token.word = std::string(line_.substr(start, position_ - start));
    for (const char c : token.word) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x7F) {
        throw error("byte 0x" + hexadecimal(byte, 2) +
                    " outside quotes: only a text in quotes may hold characters other than printable ASCII");
      }
    }
    return token;
  }

  Token quotedText() {
    Token token;
    token.quoted = true;
    ++position_;  // the opening quote
    while (true) {
      if (position_ >= line_.size()) throw error("a text without its closing quote");
      const char c = line_[position_];
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"') {
        ++position_;
        return token;
      }
      if (c == '\\') {
        escape(token.text);
        continue;
      }
      if (byte < 0x80) {
        if (byte < 0x20 && c != '\t') {
          throw error("control character " + codePointName(byte) + " in a text: write it as \\u" +
                      hexadecimal(byte, 4));
        }
        token.text += static_cast<char16_t>(byte);
        ++position_;
        continue;
      }
      char32_t codePoint = 0;
      if (!host::readUtf8(line_, position_, codePoint)) {
        throw error("byte 0x" + hexadecimal(byte, 2) +
                    " in a text is no UTF-8 character: save the patch as UTF-8, or write the character as "
                    "\\uXXXX");
      }
      if (codePoint < 0x10000) {
        token.text += static_cast<char16_t>(codePoint);
      } else {
        token.text += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
        token.text += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
      }
    }
  }

  void escape(std::u16string& text) {
    ++position_;  // the backslash
    if (position_ >= line_.size()) throw error("a text without its closing quote");
    const char c = line_[position_++];
    switch (c) {
      case '"': text += u'"'; return;
      case '\\': text += u'\\'; return;
      case 'n': text += u'\n'; return;
      case 'r': text += u'\r'; return;
      case 't': text += u'\t'; return;
      case 'u': break;
      default:
        throw error("unknown escape \"\\" + std::string(1, c) +
                    "\" in a text: use \\\", \\\\, \\n, \\r, \\t or \\uXXXX");
    }
    uint32_t unit = 0;
    for (int digit = 0; digit < 4; ++digit, ++position_) {
      const char h = position_ < line_.size() ? line_[position_] : '\0';
      const int value = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                               : -1;
      if (value < 0) throw error("\\u must be followed by four hexadecimal digits");
      unit = unit * 16 + static_cast<uint32_t>(value);
    }
    text += static_cast<char16_t>(unit);
  }

  std::string_view line_;
  int number_;
  size_t position_ = 0;
};

// ---- Turning texts and words into values ----------------------------------------------------------------

std::string hostTextOf(const std::u16string& units, const LineReader& line, const char* what) {
  std::string host;
  host.reserve(units.size());
  for (const char16_t unit : units) {
    if (unit == 0) throw line.error(std::string(what) + " cannot hold the character U+0000");
    const std::optional<char> byte = isSurrogate(unit) ? std::nullopt : windows1252::fromCodePoint(unit);
    if (!byte) {
      throw line.error(std::string(what) + " holds the character " + codePointName(unit) +
                       ", which the host's code page 1252 lacks");
    }
    host += *byte;
  }
  return host;
}

std::u16string choicesOf(const std::u16string& units, const LineReader& line) {
  if (units.find(u'\0') != std::u16string::npos) throw line.error("a choices text cannot hold the character U+0000");
  return units;
}

std::string fileNameOf(const std::u16string& units, const LineReader& line) {
  std::string name;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t codePoint = units[i];
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[++i] - 0xDC00u);
    } else if (isSurrogate(codePoint)) {
      throw line.error("the module's file name holds half a character (" + codePointName(codePoint) + ")");
    }
    host::appendUtf8(name, codePoint);
  }
  return name;
}

template <typename Number>
bool readWhole(const std::string& word, Number& value) {
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  return !word.empty() && result.ec == std::errc() && result.ptr == end;
}

// A module number from 1, as the file writes it.
size_t moduleNumber(const std::string& word, const LineReader& line) {
  size_t number = 0;
  if (!readWhole(word, number) || number == 0) {
    throw line.error("\"" + word + "\" is no module number (modules are numbered from 1)");
  }
  return number;
}

int32_t pinNumber(const std::string& word, const LineReader& line) {
  int32_t number = 0;
  if (!readWhole(word, number) || number < 0) throw line.error("\"" + word + "\" is no pin number (0, 1, 2...)");
  return number;
}

// "2:7" of a wire.
std::pair<size_t, int32_t> pinReference(const std::string& word, const LineReader& line) {
  const size_t colon = word.find(':');
  if (colon == std::string::npos) throw line.error("\"" + word + "\" is no pin of a module (write MODULE:PIN, as 2:1)");
  return {moduleNumber(word.substr(0, colon), line), pinNumber(word.substr(colon + 1), line)};
}

struct CodeName {
  int32_t code;
  const char* name;
};
constexpr CodeName dataTypes[] = {{code(PinDataType::List), "list"},
                                  {code(PinDataType::Text), "text"},
                                  {code(PinDataType::Bool), "bool"},
                                  {code(PinDataType::Float), "float"},
                                  {code(PinDataType::Int), "int"}};
constexpr CodeName directions[] = {{code(PinDirection::Input), "input"},
                                   {code(PinDirection::Output), "output"},
                                   {code(PinDirection::Parameter), "parameter"}};

// A code that has a name is written by it; any other as its number, as a module that is not ours may use one.
template <size_t count>
std::string codeWord(const CodeName (&table)[count], int32_t value) {
  for (const CodeName& entry : table) {
    if (entry.code == value) return entry.name;
  }
  return std::to_string(value);
}

template <size_t count>
int32_t codeOf(const CodeName (&table)[count], const std::string& word, const LineReader& line, const char* what) {
  for (const CodeName& entry : table) {
    if (word == entry.name) return entry.code;
  }
  int32_t value = 0;
  if (readWhole(word, value)) return value;
  std::string names;
  for (const CodeName& entry : table) names += std::string(names.empty() ? "" : ", ") + entry.name;
  throw line.error("\"" + word + "\" is no pin " + what + " (" + names + " or a number)");
}

std::string valueWord(int32_t dataType, uint32_t bits) {
  if (dataType == code(PinDataType::Float)) {
    const auto real = std::bit_cast<float>(bits);
    if (std::isnan(real)) return bits == quietNanBits ? "nan" : "0x" + hexadecimal(bits, 8);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), real);
    return std::string(buffer, result.ptr);
  }
  if (dataType == code(PinDataType::Bool) && bits <= 1) return bits == 1 ? "true" : "false";
  return std::to_string(static_cast<int32_t>(bits));
}

uint32_t valueBits(int32_t dataType, const std::string& word, const LineReader& line) {
  if (dataType == code(PinDataType::Float)) {
    if (word == "nan") return quietNanBits;
    if (word == "inf") return std::bit_cast<uint32_t>(INFINITY);
    if (word == "-inf") return std::bit_cast<uint32_t>(-INFINITY);
    if (word.size() == 10 && word.rfind("0x", 0) == 0) {
      uint32_t bits = 0;
      const char* end = word.data() + word.size();
      const auto result = std::from_chars(word.data() + 2, end, bits, 16);
      if (result.ec == std::errc() && result.ptr == end) return bits;
    }
    float real = 0.0f;
    const bool plain = word.find_first_not_of("0123456789+-.eE") == std::string::npos;
    if (plain && readWhole(word, real) && std::isfinite(real)) return std::bit_cast<uint32_t>(real);
    throw line.error("\"" + word +
                     "\" is no float value (a number such as -2.5 or 1e+20, inf, -inf, nan, or the "
                     "value's 32 bits as 0x followed by eight hexadecimal digits)");
  }
  if (dataType == code(PinDataType::Bool)) {
    if (word == "true") return 1;
    if (word == "false") return 0;
  }
  int32_t value = 0;
  if (readWhole(word, value)) return static_cast<uint32_t>(value);
  if (dataType == code(PinDataType::Bool))
    throw line.error("\"" + word + "\" is no bool value (true, false or a number)");
  throw line.error("\"" + word + "\" is no whole value between -2147483648 and 2147483647");
}

// ---- The lines of a patch -------------------------------------------------------------------------------

const std::string& word(const std::vector<Token>& tokens, size_t index, const LineReader& line, const char* what) {
  if (index >= tokens.size()) throw line.error(std::string("the line ends where ") + what + " should come");
  if (tokens[index].quoted) throw line.error(std::string("a quoted text where ") + what + " should come");
  return tokens[index].word;
}

const std::u16string& text(const std::vector<Token>& tokens, size_t index, const LineReader& line, const char* what) {
  if (index >= tokens.size()) throw line.error(std::string("the line ends where ") + what + " should come");
  if (!tokens[index].quoted) {
    throw line.error(std::string(what) + " must be in double quotes, not \"" + tokens[index].word + "\"");
  }
  return tokens[index].text;
}

void readModule(Patch& patch, const std::vector<Token>& tokens, const LineReader& line, int number) {
  const size_t expected = patch.modules.size() + 1;
  if (moduleNumber(word(tokens, 1, line, "the module's number"), line) != expected) {
    throw line.error("modules are numbered from 1 in order: this one must be module " + std::to_string(expected));
  }
  if (expected > PatchLimits::modules) {
    throw line.error("more than " + std::to_string(PatchLimits::modules) + " modules, the most a patch may hold");
  }
  PatchModule module;
  module.fileName = fileNameOf(text(tokens, 2, line, "the module's file name"), line);
  module.line = number;
  if (tokens.size() > 3) throw line.error("a module line holds its number and its file name only");
  if (const std::string why = unsafeModuleFileName(module.fileName); !why.empty()) {
    throw line.error("the module file \"" + module.fileName + "\" " + why);
  }
  patch.modules.push_back(std::move(module));
}

void readPin(Patch& patch, const std::vector<Token>& tokens, const LineReader& line) {
  if (patch.modules.empty()) throw line.error("a pin before the first module line");
  std::vector<host::SavedPin>& pins = patch.modules.back().pins;
  const int32_t index = pinNumber(word(tokens, 1, line, "the pin's number"), line);
  if (static_cast<size_t>(index) != pins.size()) {
    throw line.error("a module's pins are numbered from 0 in order: this one must be pin " +
                     std::to_string(pins.size()));
  }
  if (pins.size() >= PatchLimits::pinsPerModule) {
    throw line.error("more than " + std::to_string(PatchLimits::pinsPerModule) + " pins, the most a module may hold");
  }
  host::SavedPin pin;
  pin.name = hostTextOf(text(tokens, 2, line, "the pin's name"), line, "a pin name");
  pin.dataType = codeOf(dataTypes, word(tokens, 3, line, "the pin's type"), line, "type");
  pin.direction = codeOf(directions, word(tokens, 4, line, "the pin's direction"), line, "direction");
  bool value = false, hostText = false, choices = false;
  for (size_t next = 5; next < tokens.size(); next += 2) {
    const std::string& field = word(tokens, next, line, "value, text or choices");
    const auto once = [&](bool& seen) {
      if (seen) throw line.error("the pin's " + field + " is given twice");
      seen = true;
    };
    if (field == "value") {
      once(value);
      pin.bits = valueBits(pin.dataType, word(tokens, next + 1, line, "the value"), line);
    } else if (field == "text") {
      once(hostText);
      pin.text = hostTextOf(text(tokens, next + 1, line, "the pin's text"), line, "a pin's text");
    } else if (field == "choices") {
      once(choices);
      pin.choices = choicesOf(text(tokens, next + 1, line, "the choices text"), line);
    } else {
      throw line.error("unknown pin field \"" + field + "\": a pin holds a value, a text and choices");
    }
  }
  pins.push_back(std::move(pin));
}

void readWire(Patch& patch, const std::vector<Token>& tokens, const LineReader& line, int number) {
  if (patch.wires.size() >= PatchLimits::wires) {
    throw line.error("more than " + std::to_string(PatchLimits::wires) + " wires, the most a patch may hold");
  }
  const auto [sourceModule, sourcePin] = pinReference(word(tokens, 1, line, "the first pin"), line);
  const auto [module, pin] = pinReference(word(tokens, 2, line, "the second pin"), line);
  if (tokens.size() > 3) throw line.error("a wire line holds its two pins only");
  if (sourceModule == module && sourcePin == pin) throw line.error("a pin wired to itself");
  patch.wires.push_back({sourceModule, sourcePin, module, pin, number});
}

// A wire joins pins that the whole patch holds; told at the wire's own line.
void checkWires(const Patch& patch) {
  for (const PatchWire& wire : patch.wires) {
    for (const auto& [module, pin] : {std::pair{wire.sourceModule, wire.sourcePin}, std::pair{wire.module, wire.pin}}) {
      if (module > patch.modules.size()) {
        throw PatchError(wire.line, "a wire to module " + std::to_string(module) + ", but the patch holds " +
                                        std::to_string(patch.modules.size()) + " modules");
      }
      const size_t held = patch.modules[module - 1].pins.size();
      if (static_cast<size_t>(pin) >= held) {
        throw PatchError(wire.line, "a wire to pin " + std::to_string(pin) + " of module " + std::to_string(module) +
                                        ", which the patch gives " + std::to_string(held) + " pins");
      }
    }
  }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string fileNameAlone(const std::string& path) {
#if defined(_WIN32)
  const size_t separator = path.find_last_of("/\\:");
#else
  const size_t separator = path.find_last_of('/');
#endif
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string unsafeModuleFileName(std::string_view name) {
  if (name.empty()) return "is empty";
  // Both systems' separators, whichever runs: a patch made on one opens on the other.
  if (name.find_first_of("/\\") != std::string_view::npos) return "names a folder: a patch names module files alone";
  if (name.find(':') != std::string_view::npos) return "names a drive or a stream: a patch names module files alone";
  if (name == "." || name == "..") return "is no file name";
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "holds a control character";
  }
  if (name.size() < 5 || !equalsIgnoringCase(name.substr(name.size() - 4), ".sem")) {
    return "does not end in \".sem\": a patch names modules only";
  }
  // Windows opens a device for these names, whatever follows the first dot.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (equalsIgnoringCase(stem, device)) return "is the name of a Windows device";
  }
  if (stem.size() == 4 &&
      (equalsIgnoringCase(stem.substr(0, 3), "COM") || equalsIgnoringCase(stem.substr(0, 3), "LPT")) &&
      stem[3] >= '0' && stem[3] <= '9') {
    return "is the name of a Windows device";
  }
  return std::string();
}

std::string quoteHostText(std::string_view hostText) {
  std::string out = "\"";
  for (const char byte : hostText) appendQuotedUnit(out, windows1252::toCodePoint(static_cast<unsigned char>(byte)));
  return out + "\"";
}

std::string quoteChoices(std::u16string_view choices) {
  std::string out = "\"";
  for (const char16_t unit : choices) appendQuotedUnit(out, unit);
  return out + "\"";
}

Patch patchOf(const std::vector<const host::GuiModule*>& modules, const std::vector<std::string>& fileNames) {
  Patch patch;
  // The first pin of each shared storage, in the order of modules and pins: every later pin that holds
  // the same is wired to it.
  std::map<const host::PinStorage*, std::pair<size_t, int32_t>> firstHolders;
  for (size_t index = 0; index < modules.size(); ++index) {
    const host::GuiModule& module = *modules[index];
    PatchModule saved;
    saved.fileName = fileNameAlone(fileNames.at(index));
    quoteFileName(saved.fileName);  // a name that is no UTF-8 text stops here
    if (const std::string why = unsafeModuleFileName(saved.fileName); !why.empty()) {
      throw std::invalid_argument("the module file \"" + saved.fileName + "\" " + why);
    }
    saved.pins = module.savePins();
    for (int32_t pin = 0; pin < module.pinCount(); ++pin) {
      const auto [first, inserted] = firstHolders.try_emplace(module.pin(pin).storage.get(), index + 1, pin);
      if (!inserted) patch.wires.push_back({first->second.first, first->second.second, index + 1, pin, 0});
    }
    patch.modules.push_back(std::move(saved));
  }
  return patch;
}

std::string writePatch(const Patch& patch) {
  std::string out = std::string(patchFormatName) + " " + std::to_string(patchFormatVersion) + "\n";
  out +=
      "# A patch saved by semhost: its modules, every pin as the host holds it, and the wires.\n"
      "# Texts are in double quotes, with \\\" \\\\ \\n \\r \\t and \\uXXXX for other characters.\n";
  for (size_t index = 0; index < patch.modules.size(); ++index) {
    const PatchModule& module = patch.modules[index];
    out += "module " + std::to_string(index + 1) + " " + quoteFileName(module.fileName) + "\n";
    for (size_t pin = 0; pin < module.pins.size(); ++pin) {
      const host::SavedPin& saved = module.pins[pin];
      const bool textPin = saved.dataType == code(PinDataType::Text);
      out += "  pin " + std::to_string(pin) + " " + quoteHostText(saved.name) + " " +
             codeWord(dataTypes, saved.dataType) + " " + codeWord(directions, saved.direction);
      if (!textPin || saved.bits != 0) out += " value " + valueWord(saved.dataType, saved.bits);
      if (textPin || !saved.text.empty()) out += " text " + quoteHostText(saved.text);
      if (!saved.choices.empty()) out += " choices " + quoteChoices(saved.choices);
      out += "\n";
    }
  }
  for (const PatchWire& wire : patch.wires) {
    out += "wire " + std::to_string(wire.sourceModule) + ":" + std::to_string(wire.sourcePin) + " " +
           std::to_string(wire.module) + ":" + std::to_string(wire.pin) + "\n";
  }
  return out;
}

Patch readPatch(std::string_view text) {
  Patch patch;
  // A byte order mark, as some editors on Windows write at the start of a UTF-8 file.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    LineReader line(content, number);
    if (number == 1) {
      const std::string expected = std::string(patchFormatName) + " " + std::to_string(patchFormatVersion);
      std::vector<Token> tokens;
      try {
        tokens = line.tokens();
      } catch (const PatchError&) {
        // Whatever the first line holds, the file is no patch of ours.
      }
      int version = 0;
      if (tokens.size() != 2 || tokens[0].quoted || tokens[0].word != patchFormatName || tokens[1].quoted ||
          !readWhole(tokens[1].word, version)) {
        throw line.error("not a semhost patch: the first line must be \"" + expected + "\"");
      }
      if (version != patchFormatVersion) {
        throw line.error("a patch of format version " + tokens[1].word + "; this semhost reads version " +
                         std::to_string(patchFormatVersion));
      }
      continue;
    }
    const size_t first = content.find_first_not_of(" \t");
    if (first == std::string_view::npos || content[first] == '#') continue;
    const std::vector<Token> tokens = line.tokens();
    const std::string& keyword = word(tokens, 0, line, "module, pin or wire");
    if (keyword == "module") {
      readModule(patch, tokens, line, number);
    } else if (keyword == "pin") {
      readPin(patch, tokens, line);
    } else if (keyword == "wire") {
      readWire(patch, tokens, line, number);
    } else {
      throw line.error("unknown line \"" + keyword + "\": a patch holds module, pin and wire lines and # comments");
    }
  }
  if (number == 0) throw PatchError(1, "the file is empty: not a semhost patch");
  if (patch.modules.empty()) throw PatchError(number, "the patch holds no module");
  checkWires(patch);
  return patch;
}

}  // namespace zol::semhost
