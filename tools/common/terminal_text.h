// Texts between the user's terminal and the stand-in host. The host's narrow texts are code page
// 1252, one byte per character, as on a Western Windows system; the terminal speaks its locale's
// encoding, UTF-8 in practice. A tool converts what the user types on the way in and what the modules
// wrote on the way out, so that a module gets the bytes that the host would give it (a text cut at
// 999 characters is cut at the same letter) and the transcript reads the same on every system.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zol::host {

// A typed text that cannot reach the host: a character that code page 1252 lacks, or bytes that are
// no text in the terminal's encoding. The message, a terminal text, names the character or byte.
class TerminalTextError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TerminalText {
public:
  // An encoding named as the C library names it ("UTF-8", "ISO-8859-15", "ANSI_X3.4-1968"...).
  // Throws TerminalTextError when the system cannot convert it.
  explicit TerminalText(std::string encoding);

  // The encoding of the current locale's characters (call setlocale first). On Windows always UTF-8:
  // terminalArguments() and writeToTerminal() speak it there.
  static TerminalText ofLocale();

  const std::string& encoding() const { return encoding_; }

  // The host's text for a typed one. Throws TerminalTextError for the first character that the code
  // page lacks or the first byte that is no character of the encoding.
  std::string toHost(std::string_view terminalText) const;

  // The terminal's text for a host text; a character that the terminal cannot show becomes '?'.
  std::string toTerminal(std::string_view hostText) const;

private:
  std::string encoding_;
  bool utf8_ = false;
};

// UTF-8, which the tools also speak in their files: reads the character at position and moves past it,
// or returns false, with position unchanged, where the bytes are no well-formed character (overlong
// forms and surrogates included).
bool readUtf8(std::string_view text, size_t& position, char32_t& codePoint);
void appendUtf8(std::string& out, char32_t codePoint);

// The program's arguments after its name, as typed. On Windows they come from the wide command line
// (in UTF-8), not from argv, which the system has already forced into its own code page.
std::vector<std::string> terminalArguments(int argc, char** argv);

// The name under which the system opens a file named by a typed argument.
std::string systemFileName(const std::string& terminalArgument);

// Writes a terminal text to out; on a Windows console through the console's wide characters, which
// show every letter whatever the console's code page.
void writeToTerminal(std::FILE* out, std::string_view terminalText);

}  // namespace zol::host
