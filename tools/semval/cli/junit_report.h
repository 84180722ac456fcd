// The results as JUnit XML, the form that the usual CI systems (GitLab, Jenkins, GitHub's test
// reporters) show without plug-ins: a test suite for each module, a test case for each check. A check
// that failed, crashed or hung is a <failure> (its type says which) whose text holds the details, the
// events that show it, the notes and the one command that repeats it; a skipped check is <skipped>
// with its reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report.h"

namespace zol::semval {

std::string toJunitXml(const std::vector<ModuleReport>& modules, const Settings& settings);

// Text for XML 1.0 in UTF-8 from bytes that come from outside: module texts are code page 1252 bytes,
// paths whatever the system gives. A well-formed UTF-8 character is kept, any other byte read as the
// code page 1252 character it stands for; markup characters become references; characters that XML
// cannot hold at all, not even as a reference (control characters but tab, line feed and carriage
// return, U+FFFE, U+FFFF), are shown as \xHH or \uHHHH. In an attribute, tabs and line ends become
// references too, so that a parser does not turn them into blanks.
std::string xmlText(std::string_view bytes, bool attribute);

// The one command that repeats a check's result: the one its details give (with the injection point
// of a fault check) when it is the command semval would give, else the check's run with the same seed.
std::string repeatCommandOf(const std::string& modulePath, const CheckResult& check, const Settings& settings);

}  // namespace zol::semval
