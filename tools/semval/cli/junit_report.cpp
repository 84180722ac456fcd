#include "junit_report.h"

#include <cstdio>

#include "terminal_text.h"
#include "windows1252.h"

namespace zol::semval {
namespace {

std::string hexadecimal(uint32_t value, int digits) {
  static constexpr char digitsOf[] = "0123456789ABCDEF";
  std::string text(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = digitsOf[value & 0xFu];
  return text;
}

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

bool failedOutcome(Outcome outcome) {
  return outcome == Outcome::Failed || outcome == Outcome::Crashed || outcome == Outcome::Hung;
}

struct ResultCounts {
  size_t tests = 0;
  size_t failures = 0;
  size_t skipped = 0;
  double seconds = 0.0;

  void add(const CheckResult& check) {
    ++tests;
    failures += failedOutcome(check.outcome) ? 1u : 0u;
    skipped += check.outcome == Outcome::Skipped ? 1u : 0u;
    seconds += check.seconds;
  }
  void add(const ResultCounts& other) {
    tests += other.tests;
    failures += other.failures;
    skipped += other.skipped;
    seconds += other.seconds;
  }
  std::string attributes() const {
    return " tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"0\" skipped=\"" + std::to_string(skipped) + "\" time=\"" + semval::seconds(seconds) + "\"";
  }
};

std::string attribute(const char* name, std::string_view value) {
  return std::string(" ") + name + "=\"" + xmlText(value, true) + "\"";
}

std::string failureText(const std::string& modulePath, const CheckResult& check, const Settings& settings) {
  std::string text = check.details + "\n";
  if (!check.sequence.empty()) {
    text += "\nEvents that show it:\n";
    for (const std::string& line : check.sequence) text += "  " + line + "\n";
  }
  if (!check.notes.empty()) {
    text += "\nNotes:\n";
    for (const std::string& line : check.notes) text += "  " + line + "\n";
  }
  return text + "\nRepeat with: " + repeatCommandOf(modulePath, check, settings) + "\n";
}

}  // namespace

std::string xmlText(std::string_view bytes, bool attribute) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t position = 0; position < bytes.size();) {
    char32_t codePoint = 0;
    if (!host::readUtf8(bytes, position, codePoint)) {
      codePoint = windows1252::toCodePoint(static_cast<unsigned char>(bytes[position++]));
    }
    switch (codePoint) {
      case U'&': out += "&amp;"; continue;
      case U'<': out += "&lt;"; continue;
      case U'>': out += "&gt;"; continue;  // also keeps "]]>" out of the text
      case U'"': out += "&quot;"; continue;
      case U'\'': out += "&apos;"; continue;
      case U'\r': out += "&#13;"; continue;
      case U'\t': out += attribute ? "&#9;" : "\t"; continue;
      case U'\n': out += attribute ? "&#10;" : "\n"; continue;
      default: break;
    }
    if (codePoint < 0x20) {
      out += "\\x" + hexadecimal(codePoint, 2);
    } else if (codePoint == 0xFFFE || codePoint == 0xFFFF) {
      out += "\\u" + hexadecimal(codePoint, 4);
    } else {
      host::appendUtf8(out, codePoint);
    }
  }
  return out;
}

std::string repeatCommandOf(const std::string& modulePath, const CheckResult& check, const Settings& settings) {
  const std::string command = repeatCommand(modulePath, settings, check.check);
  // Only a command of semval's own making is taken from the details: a module's texts end up there too.
  const std::string given = "(repeat with: " + command;
  const size_t at = check.details.rfind(given);
  if (at == std::string::npos) return command;
  const std::string pointOption = " --point ";
  const size_t pointStart = at + given.size() + pointOption.size();
  if (check.details.compare(at + given.size(), pointOption.size(), pointOption) != 0) return command;
  const size_t end = check.details.find(')', pointStart);
  if (end == std::string::npos) return command;
  const std::string point = check.details.substr(pointStart, end - pointStart);
  return !point.empty() && shellWord(point) == point ? command + pointOption + point : command;
}

std::string toJunitXml(const std::vector<ModuleReport>& modules, const Settings& settings) {
  ResultCounts all;
  std::string suites;
  for (const ModuleReport& module : modules) {
    ResultCounts counts;
    std::string cases;
    for (const CheckResult& check : module.checks) {
      counts.add(check);
      cases += "    <testcase" + attribute("name", check.check) + attribute("classname", module.path) + " time=\"" +
               seconds(check.seconds) + "\"";
      if (failedOutcome(check.outcome)) {
        cases += ">\n      <failure" + attribute("message", check.details) +
                 attribute("type", outcomeName(check.outcome)) + ">" +
                 xmlText(failureText(module.path, check, settings), false) + "</failure>\n    </testcase>\n";
      } else if (check.outcome == Outcome::Skipped) {
        cases += ">\n      <skipped" + attribute("message", check.details) + "/>\n    </testcase>\n";
      } else {
        cases += "/>\n";
      }
    }
    all.add(counts);
    suites += "  <testsuite" + attribute("name", module.path) + counts.attributes() + ">\n" + "    <properties>\n" +
              "      <property name=\"seed\" value=\"" + std::to_string(settings.seed) + "\"/>\n" +
              "      <property name=\"strictness\" value=\"" + std::to_string(settings.strictness) + "\"/>\n" +
              "    </properties>\n" + cases + "  </testsuite>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"semval\"" + all.attributes() + ">\n" + suites +
         "</testsuites>\n";
}

}  // namespace zol::semval
