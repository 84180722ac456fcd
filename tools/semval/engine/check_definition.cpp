#include "check_definition.h"

#include <cstdlib>

namespace zol::semval {
namespace {

std::string& currentCheck() {
  static std::string name;
  return name;
}

}  // namespace

const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed: return "passed";
    case Outcome::Failed: return "failed";
    case Outcome::Crashed: return "crashed";
    case Outcome::Hung: return "hung";
    case Outcome::Skipped: return "skipped";
  }
  return "?";
}

void setRunningCheck(const std::string& name) { currentCheck() = name; }

const std::string& runningCheck() { return currentCheck(); }

// Characters that no shell reads as anything but themselves inside a word ('#' starts a comment only
// at the start of one); on Windows the backslash of a path too.
#if defined(_WIN32)
constexpr const char* plainCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=@+,#\\-";
#else
constexpr const char* plainCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:=@+,#-";
#endif

std::string shellWord(const std::string& word) {
  const bool plain = !word.empty() && word.front() != '#' && word.front() != '~' &&
                     word.find_first_not_of(plainCharacters) == std::string::npos;
  if (plain) return word;
#if defined(_WIN32)
  // The Windows command line: inside double quotes, a quote is escaped with a backslash, and the
  // backslashes just before a quote are doubled.
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
#else
  // A POSIX shell takes everything between single quotes as it is; a single quote ends the quoted
  // part, is given escaped, and a new one starts.
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

std::string repeatCommand(const std::string& modulePath, const Settings& settings, const std::string& check,
                          const std::string& point) {
  std::string command = "semval " + shellWord(modulePath) + " --seed " + std::to_string(settings.seed) +
                        " --strictness " + std::to_string(settings.strictness) + " --check " + shellWord(check);
  if (!point.empty()) command += " --point " + shellWord(point);
  return command;
}

std::string repeatInstructions(const std::string& modulePath, const Settings& settings, const std::string& check,
                               const std::string& point) {
  return "seed " + std::to_string(settings.seed) +
         " (repeat with: " + repeatCommand(modulePath, settings, check, point) + ")";
}

// ---- Results as text ------------------------------------------------------------------------------

namespace {

std::string escapeField(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescapeField(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  return out;
}

}  // namespace

std::string serializeResult(const CheckResult& result) {
  std::string out = "check\t" + escapeField(result.check) + "\n";
  out += "outcome\t" + std::string(outcomeName(result.outcome)) + "\n";
  out += "details\t" + escapeField(result.details) + "\n";
  for (const auto& line : result.sequence) out += "sequence\t" + escapeField(line) + "\n";
  for (const auto& line : result.notes) out += "note\t" + escapeField(line) + "\n";
  out += "seconds\t" + std::to_string(result.seconds) + "\n";
  out += "end\n";
  return out;
}

std::optional<CheckResult> deserializeResult(const std::string& text) {
  CheckResult result;
  bool ended = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t tab = line.find('\t');
    const std::string key = line.substr(0, tab);
    const std::string value = tab == std::string::npos ? std::string() : unescapeField(line.substr(tab + 1));
    if (key == "check") {
      result.check = value;
    } else if (key == "outcome") {
      for (const Outcome outcome :
           {Outcome::Passed, Outcome::Failed, Outcome::Crashed, Outcome::Hung, Outcome::Skipped}) {
        if (value == outcomeName(outcome)) result.outcome = outcome;
      }
    } else if (key == "details") {
      result.details = value;
    } else if (key == "sequence") {
      result.sequence.push_back(value);
    } else if (key == "note") {
      result.notes.push_back(value);
    } else if (key == "seconds") {
      result.seconds = std::strtod(value.c_str(), nullptr);
    } else if (key == "end") {
      ended = true;
    }
  }
  if (!ended) return std::nullopt;
  return result;
}

}  // namespace zol::semval
