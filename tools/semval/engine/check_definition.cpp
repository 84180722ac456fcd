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

std::string repeatInstructions(const std::string& modulePath, const Settings& settings, const std::string& check,
                               const std::string& point) {
  const std::string seed = std::to_string(settings.seed);
  std::string command = "semval " + modulePath + " --seed " + seed + " --strictness " +
                        std::to_string(settings.strictness) + " --check " + check;
  if (!point.empty()) command += " --point " + point;
  return "seed " + seed + " (repeat with: " + command + ")";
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
