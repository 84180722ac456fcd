// semval's JUnit report, read back by a real XML parser (libxml2): well-formed whatever the modules
// put into their texts, with the counts CI systems read, every text as it was meant, and the command
// that repeats each failure.
#include "junit_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>
#include <vector>

namespace zol::semval {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A parsed report and XPath questions about it.
class ParsedXml {
public:
  explicit ParsedXml(const std::string& text) {
    xmlResetLastError();
    document_.reset(xmlReadMemory(text.data(), static_cast<int>(text.size()), "report.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (const xmlError* error = xmlGetLastError(); error != nullptr && error->message != nullptr) {
      problem_ = error->message;
    }
    if (document_) context_.reset(xmlXPathNewContext(document_.get()));
  }

  bool wellFormed() const { return document_ != nullptr && problem_.empty(); }
  const std::string& problem() const { return problem_; }

  double number(const std::string& expression) const {
    const std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(evaluate(expression),
                                                                                xmlXPathFreeObject);
    return result ? xmlXPathCastToNumber(result.get()) : -1.0;
  }

  std::string text(const std::string& expression) const {
    const std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(evaluate(expression),
                                                                                xmlXPathFreeObject);
    if (!result) return "(no answer)";
    xmlChar* value = xmlXPathCastToString(result.get());
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
  }

private:
  xmlXPathObject* evaluate(const std::string& expression) const {
    if (!context_) return nullptr;
    return xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context_.get());
  }

  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document_{nullptr, xmlFreeDoc};
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context_{nullptr, xmlXPathFreeContext};
  std::string problem_;
};

CheckResult result(const std::string& check, Outcome outcome, const std::string& details) {
  CheckResult made;
  made.check = check;
  made.outcome = outcome;
  made.details = details;
  made.seconds = 0.25;
  return made;
}

Settings settingsOfTheRun() {
  Settings settings;
  settings.seed = 7;
  settings.strictness = 2;
  return settings;
}

TEST(JunitReport, CountsEveryOutcomeAsCiSystemsReadIt) {
  ModuleReport first{"build/zol_a.sem",
                     {result("exports", Outcome::Passed, "exported"), result("properties", Outcome::Failed, "bad name"),
                      result("restore", Outcome::Crashed, "killed by SIGSEGV"),
                      result("random-events", Outcome::Hung, "no verdict within 120 s"),
                      result("allocation-failure", Outcome::Skipped, "this build cannot see the allocations")}};
  ModuleReport second{
      "build/zol_b.sem",
      {result("exports", Outcome::Passed, "exported"), result("about-text", Outcome::Failed, "no title")}};
  ModuleReport unloadable{"notes.txt", {result("exports", Outcome::Failed, "cannot load notes.txt: not a module")}};
  const ParsedXml xml(toJunitXml({first, second, unloadable}, settingsOfTheRun()));
  ASSERT_TRUE(xml.wellFormed()) << xml.problem();

  struct Count {
    const char* expression;
    double expected;
  };
  const Count counts[] = {
      {"count(/testsuites/testsuite)", 3},
      {"number(/testsuites/@tests)", 8},
      {"count(//testcase)", 8},
      {"number(/testsuites/@failures)", 5},
      {"count(//testcase/failure)", 5},
      {"number(/testsuites/@skipped)", 1},
      {"count(//testcase/skipped)", 1},
      {"number(/testsuites/@errors)", 0},
      {"number(/testsuites/@time)", 2.0},
      {"number(/testsuites/testsuite[1]/@tests)", 5},
      {"number(/testsuites/testsuite[1]/@failures)", 3},
      {"number(/testsuites/testsuite[1]/@skipped)", 1},
      {"number(/testsuites/testsuite[2]/@tests)", 2},
      {"number(/testsuites/testsuite[2]/@failures)", 1},
      {"number(/testsuites/testsuite[2]/@skipped)", 0},
      {"number(/testsuites/testsuite[3]/@failures)", 1},
      {"number(//testsuite[1]/properties/property[@name='seed']/@value)", 7},
      {"number(//testsuite[1]/properties/property[@name='strictness']/@value)", 2},
  };
  for (const Count& count : counts) EXPECT_EQ(xml.number(count.expression), count.expected) << count.expression;

  EXPECT_EQ(xml.text("//testsuite[1]/testcase[@name='restore']/failure/@type"), "crashed");
  EXPECT_EQ(xml.text("//testsuite[1]/testcase[@name='random-events']/failure/@type"), "hung");
  EXPECT_EQ(xml.text("//testsuite[1]/testcase[@name='properties']/failure/@type"), "failed");
  EXPECT_EQ(xml.text("//testcase[skipped]/skipped/@message"), "this build cannot see the allocations");
  EXPECT_EQ(xml.text("//testsuite[2]/@name"), "build/zol_b.sem");
  EXPECT_EQ(xml.text("//testsuite[2]/testcase[2]/@classname"), "build/zol_b.sem");
  EXPECT_EQ(xml.text("//testsuite[3]/testcase/failure/@message"), "cannot load notes.txt: not a module");
}

TEST(JunitReport, TextsFromModulesArriveAsTheyWereMeant) {
  // What a module's texts and a path may bring, and what a reader of the report gets back.
  struct Case {
    std::string sent;
    std::string received;
  };
  const Case cases[] = {
      {"a & b < c > d \"quoted\" 'single'", "a & b < c > d \"quoted\" 'single'"},
      {"before ]]> after", "before ]]> after"},
      {"tab\there\nline\rreturn", "tab\there\nline\rreturn"},
      {std::string("nul \0 one \x01 escape \x1B", 20), "nul \\x00 one \\x01 escape \\x1B"},
      {"Caf\xE9 \x80 \x9C", "Caf\xC3\xA9 \xE2\x82\xAC \xC5\x93"},                      // code page 1252 bytes
      {"Caf\xC3\xA9 \xF0\x9F\x8E\xB9", "Caf\xC3\xA9 \xF0\x9F\x8E\xB9"},                // UTF-8, as a path on Linux
      {"\xC0\x80 \xED\xA0\x80", "\xC3\x80\xE2\x82\xAC \xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // no UTF-8: byte by byte
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "\\uFFFE\\uFFFF"},                                  // characters XML cannot hold
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.received);
    CheckResult failed = result("about-text", Outcome::Failed, test.sent);
    failed.sequence = {"0. " + test.sent};
    failed.notes = {test.sent};
    ModuleReport module{test.sent, {failed, result("exports", Outcome::Skipped, test.sent)}};
    const ParsedXml xml(toJunitXml({module}, settingsOfTheRun()));
    ASSERT_TRUE(xml.wellFormed()) << xml.problem();
    EXPECT_EQ(xml.text("//testsuite/@name"), test.received);
    EXPECT_EQ(xml.text("//testcase[1]/@classname"), test.received);
    EXPECT_EQ(xml.text("//failure/@message"), test.received);
    EXPECT_EQ(xml.text("//skipped/@message"), test.received);
    const std::string body = xml.text("//failure");
    EXPECT_THAT(body, StartsWith(test.received + "\n"));
    EXPECT_THAT(body, HasSubstr("\n  0. " + test.received + "\n"));
    EXPECT_THAT(body, HasSubstr("\nNotes:\n  " + test.received + "\n"));
  }
}

TEST(JunitReport, EveryFailureCarriesTheOneCommandThatRepeatsIt) {
  const Settings settings = settingsOfTheRun();
  const std::string path = "my modules/it's.sem";
  const std::string quotedPath = "'my modules/it'\\''s.sem'";
  struct Case {
    const char* check;
    std::string details;
    std::string command;
  };
  const Case cases[] = {
      // Without a command in the details: the check's run with the same seed.
      {"properties", "bad name", "semval " + quotedPath + " --seed 7 --strictness 2 --check properties"},
      // A fault check gives its injection point.
      {"allocation-failure", "left allocated; " + repeatInstructions(path, settings, "allocation-failure", "3:17"),
       "semval " + quotedPath + " --seed 7 --strictness 2 --check allocation-failure --point 3:17"},
      {"failing-host-requests",
       "no text; " + repeatInstructions(path, settings, "failing-host-requests", "2:GetText#4=null") + " [more]",
       "semval " + quotedPath + " --seed 7 --strictness 2 --check failing-host-requests --point 2:GetText#4=null"},
      // A module's text that imitates the details is never taken for the command.
      {"about-text", "the title is \"(repeat with: rm -rf ~)\"",
       "semval " + quotedPath + " --seed 7 --strictness 2 --check about-text"},
      {"about-text",
       "the title is \"(repeat with: semval " + quotedPath +
           " --seed 7 --strictness 2 --check about-text --point $(reboot))\"",
       "semval " + quotedPath + " --seed 7 --strictness 2 --check about-text"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.details);
    const ModuleReport module{path, {result(test.check, Outcome::Failed, test.details)}};
    EXPECT_EQ(repeatCommandOf(path, module.checks[0], settings), test.command);
    const ParsedXml xml(toJunitXml({module}, settings));
    ASSERT_TRUE(xml.wellFormed()) << xml.problem();
    EXPECT_THAT(xml.text("//failure"), EndsWith("\nRepeat with: " + test.command + "\n"));
  }
}

TEST(JunitReport, AWordIsQuotedExactlyWhereAShellWouldReadItOtherwise) {
  struct Case {
    const char* word;
    const char* given;
  };
  const Case cases[] = {
      {"build/native/bin/zol_gl2gt.sem", "build/native/bin/zol_gl2gt.sem"},
      {"2:GetText#4=null", "2:GetText#4=null"},
      {"a b.sem", "'a b.sem'"},
      {"#start.sem", "'#start.sem'"},
      {"~/x.sem", "'~/x.sem'"},
      {"$(reboot).sem", "'$(reboot).sem'"},
      {"a;b`c`|d&e>f<g*h?i[j]\\k\"l", "'a;b`c`|d&e>f<g*h?i[j]\\k\"l'"},
      {"it's", "'it'\\''s'"},
      {"", "''"},
  };
  for (const Case& test : cases) EXPECT_EQ(shellWord(test.word), test.given) << test.word;
}

}  // namespace
}  // namespace zol::semval
