#include "report.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>

namespace zol::semval {
namespace {

// Texts from modules are bytes in the ANSI code page: bytes above 127 are written as the Latin-1
// characters they most likely are, so that the file is always valid JSON.
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(byte));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string jsonList(const std::vector<std::string>& items, const std::string& indent) {
  if (items.empty()) return "[]";
  std::string out = "[\n";
  for (size_t i = 0; i < items.size(); ++i) {
    out += indent + "  " + jsonString(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return out + indent + "]";
}

}  // namespace

bool ModuleReport::passed() const {
  return std::all_of(checks.begin(), checks.end(), [](const CheckResult& check) {
    return check.outcome == Outcome::Passed || check.outcome == Outcome::Skipped;
  });
}

void printModuleTable(std::ostream& out, const ModuleReport& module, bool verbose) {
  size_t width = 5;
  for (const CheckResult& check : module.checks) width = std::max(width, check.check.size());
  out << module.path << "\n";
  out << "  " << std::left << std::setw(static_cast<int>(width)) << "check"
      << "  " << std::setw(7) << "result"
      << "  " << std::setw(7) << "seconds"
      << "  details\n";
  int counts[5] = {0, 0, 0, 0, 0};
  for (const CheckResult& check : module.checks) {
    ++counts[static_cast<int>(check.outcome)];
    char seconds[32];
    std::snprintf(seconds, sizeof(seconds), "%.2f", check.seconds);
    out << "  " << std::left << std::setw(static_cast<int>(width)) << check.check << "  " << std::setw(7)
        << outcomeName(check.outcome) << "  " << std::setw(7) << seconds << "  " << check.details << "\n";
    const bool passed = check.outcome == Outcome::Passed || check.outcome == Outcome::Skipped;
    for (const std::string& line : check.sequence) out << "      " << line << "\n";
    if (!passed || verbose) {
      for (const std::string& line : check.notes) out << "      note: " << line << "\n";
    }
  }
  out << "  " << counts[0] << " passed, " << counts[1] << " failed, " << counts[2] << " crashed, " << counts[3]
      << " hung";
  if (counts[4] > 0) out << ", " << counts[4] << " skipped";
  out << "\n\n";
}

std::string toJson(const std::vector<ModuleReport>& modules, const Settings& settings) {
  const bool passed = std::all_of(modules.begin(), modules.end(), [](const ModuleReport& m) { return m.passed(); });
  std::string out = "{\n  \"tool\": \"semval\",\n  \"seed\": " + std::to_string(settings.seed) +
                    ",\n  \"strictness\": " + std::to_string(settings.strictness) +
                    ",\n  \"passed\": " + (passed ? "true" : "false") + ",\n  \"modules\": [";
  for (size_t m = 0; m < modules.size(); ++m) {
    const ModuleReport& module = modules[m];
    out += std::string(m > 0 ? "," : "") + "\n    {\n      \"path\": " + jsonString(module.path) +
           ",\n      \"passed\": " + (module.passed() ? "true" : "false") + ",\n      \"checks\": [";
    for (size_t c = 0; c < module.checks.size(); ++c) {
      const CheckResult& check = module.checks[c];
      char seconds[32];
      std::snprintf(seconds, sizeof(seconds), "%.3f", check.seconds);
      out += std::string(c > 0 ? "," : "") + "\n        {\"name\": " + jsonString(check.check) +
             ", \"result\": " + jsonString(outcomeName(check.outcome)) + ", \"seconds\": " + seconds +
             ",\n         \"details\": " + jsonString(check.details) +
             ",\n         \"sequence\": " + jsonList(check.sequence, "         ") +
             ",\n         \"notes\": " + jsonList(check.notes, "         ") + "}";
    }
    out += "\n      ]\n    }";
  }
  out += "\n  ]\n}\n";
  return out;
}

}  // namespace zol::semval
