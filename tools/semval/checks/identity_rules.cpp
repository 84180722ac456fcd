#include "identity_rules.h"

#include <array>
#include <cctype>
#include <utility>

#include "module_profile.h"

namespace zol::semval {
namespace {

constexpr std::array<std::pair<const char*, const char*>, 5> typeCodes = {
    {{"gl", "List"}, {"gt", "Text"}, {"gb", "Bool"}, {"gi", "Int"}, {"gf", "Float"}}};

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

// "v1.2.0": the letter v and three numbers.
bool isVersion(const std::string& text) {
  if (text.size() < 6 || text[0] != 'v') return false;
  std::vector<std::string> parts(1);
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '.') {
      parts.emplace_back();
    } else {
      parts.back() += text[i];
    }
  }
  if (parts.size() != 3) return false;
  for (const auto& part : parts) {
    if (!allDigits(part)) return false;
  }
  return true;
}

// "15-Dec-05".
bool isReleaseDate(const std::string& text) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (text.size() != 9 || text[2] != '-' || text[6] != '-') return false;
  if (!allDigits(text.substr(0, 2)) || !allDigits(text.substr(7, 2))) return false;
  const int day = std::stoi(text.substr(0, 2));
  if (day < 1 || day > 31) return false;
  const std::string month = text.substr(3, 3);
  for (const char* name : months) {
    if (month == name) return true;
  }
  return false;
}

}  // namespace

bool isConverterName(const std::string& name) {
  std::string left;
  std::string right;
  return converterTypes(name, left, right);
}

std::string expectedModuleName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!endsWith(file, ".sem")) return std::string();
  file.resize(file.size() - 4);
  if (file.size() != 9 || !startsWith(file, "zol_") || file[6] != '2') return std::string();
  std::string left;
  std::string right;
  for (const auto& [code, type] : typeCodes) {
    if (file.compare(4, 2, code) == 0) left = type;
    if (file.compare(7, 2, code) == 0) right = type;
  }
  if (left.empty() || right.empty()) return std::string();
  return "ZOL Gui" + left + "2Gui" + right;
}

std::vector<std::string> aboutTextProblems(const std::string& about, const std::string& moduleName) {
  std::vector<std::string> problems;
  if (about.empty()) return {"the about text is empty"};
  if (about.find('\r') != std::string::npos) problems.push_back("lines end in \"\\r\\n\" instead of \"\\n\"");
  if (endsWith(about, "\n")) problems.push_back("the text ends with a line break");

  std::vector<std::string> lines(1);
  for (const char c : about) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += c;
    }
  }
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  const auto line = [&](size_t index) { return index < lines.size() ? lines[index] : std::string(); };
  const auto where = [](size_t index) { return "line " + std::to_string(index + 1); };

  // Title: "<name with ' To '> - v1.2.3".
  const std::string title = line(0);
  const size_t dash = title.rfind(" - ");
  if (dash == std::string::npos || !isVersion(title.substr(dash + 3))) {
    problems.push_back("line 1 (title) does not end with \" - v<major>.<minor>.<patch>\": \"" + title + "\"");
  } else {
    std::string left;
    std::string right;
    if (converterTypes(moduleName, left, right)) {
      const std::string expected = "ZOL Gui" + left + " To Gui" + right;
      if (title.substr(0, dash) != expected) {
        problems.push_back("line 1 (title) names \"" + title.substr(0, dash) + "\" instead of \"" + expected + "\"");
      }
    }
  }

  // Credit: "By <author>, <dd-Mon-yy>".
  const std::string credit = line(1);
  const size_t comma = credit.rfind(", ");
  if (!startsWith(credit, "By ") || comma == std::string::npos || comma <= 3 ||
      !isReleaseDate(credit.substr(comma + 2))) {
    problems.push_back("line 2 is not \"By <author>, <dd-Mon-yy>\": \"" + credit + "\"");
  }
  const std::array<std::pair<size_t, const char*>, 2> labelled = {{{3, "Website: "}, {5, "Email: "}}};
  for (const auto& [index, label] : labelled) {
    const std::string text = line(index);
    if (!startsWith(text, label) || text.size() == std::string(label).size()) {
      problems.push_back(where(index) + " is not \"" + label + "<address>\": \"" + text + "\"");
    }
  }
  if (startsWith(line(5), "Email: ") && line(5).find('@') == std::string::npos) {
    problems.push_back("line 6 gives no e-mail address: \"" + line(5) + "\"");
  }
  for (const size_t index : {size_t{2}, size_t{4}, size_t{6}}) {
    if (!line(index).empty()) problems.push_back(where(index) + " should be empty: \"" + line(index) + "\"");
  }

  // Description: paragraphs separated by single empty lines, the last one fixed.
  if (lines.size() < 8) {
    problems.push_back("no description paragraphs after the e-mail line");
    return problems;
  }
  for (size_t index = 7; index + 1 < lines.size(); ++index) {
    if (lines[index].empty() && lines[index + 1].empty()) {
      problems.push_back(where(index) + " and " + where(index + 1) +
                         " are both empty: paragraphs are separated by one");
      break;
    }
  }
  if (lines[7].empty()) problems.push_back("line 8 should begin the first paragraph but is empty");
  const std::string last = "Parameter changes reflect in the output immediately.";
  if (lines.back() != last) {
    problems.push_back("the last paragraph is \"" + lines.back() + "\" instead of \"" + last + "\"");
  } else if (lines.size() >= 2 && !lines[lines.size() - 2].empty()) {
    problems.push_back("the last paragraph is not separated from the one before by an empty line");
  }
  return problems;
}

}  // namespace zol::semval
