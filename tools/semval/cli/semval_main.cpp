// semval PLUGIN.sem... [--seed N] [--strictness 1..5] [--json FILE] [--junit FILE] [--check NAME]...
//                      [--point POINT] [--timeout SECONDS]
//
// Loads each module in child processes, runs every check on it and prints a table per module. The
// exit code is 0 only when every check passed or was skipped.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include "checks.h"
#include "isolation.h"
#include "junit_report.h"
#include "module_profile.h"
#include "report.h"
#if defined(ZOL_SEMVAL_REPLACED_ALLOCATION)
#include "allocation_replacement.h"
#endif

namespace {

using namespace zol::semval;

void printUsage(std::ostream& out) {
  out << "usage: semval PLUGIN.sem... [--seed N] [--strictness 1..5] [--json FILE] [--junit FILE]\n"
         "              [--check NAME]... [--point POINT] [--timeout SECONDS] [--verbose] [--list-checks]\n"
         "  --seed N          numbers for random values and sequences; the same seed repeats a run\n"
         "  --strictness L    1 (quick) to 5 (thorough), default 3\n"
         "  --json FILE       also write the results for tools\n"
         "  --junit FILE      also write the results as JUnit XML, which CI systems show: a test\n"
         "                    case per module and check, with the command that repeats a failure\n"
         "  --check NAME      run only this check (may be given more than once)\n"
         "  --point POINT     the fault checks: only this scenario and injection point, as a failure\n"
         "                    report names it (\"3:17\", \"2:GetText#4=null\")\n"
         "  --timeout S       a check without a verdict after S seconds has hung\n"
         "  --verbose         show every note and the children's error output\n"
         "  --list-checks     name every check and what it shows\n"
         "semval learns what a module is from its pins. Most checks hold for any module; a few hold only\n"
         "for the ZOL converters (marked in --list-checks) and are skipped, with the reason, on any other\n"
         "module: "
      << converterRule
      << ".\n"
         "A check that had nothing to test on a module is skipped too; a skipped check fails nothing.\n"
         "exit status: 0 when every check of every module passed or was skipped; 1 when a check\n"
         "failed, crashed or hung, or a module could not be loaded; 2 on a usage error or when a\n"
         "report file could not be written\n";
}

void listChecks(std::ostream& out) {
  for (const CheckDefinition& check : checkCatalogue()) {
    out << check.name << (check.convertersOnly ? " (ZOL converters only)" : "") << ": " << check.summary << "\n";
  }
  out << "\nZOL converters only: " << converterRule << ".\n";
}

bool parseNumber(const std::string& text, uint64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  return end != nullptr && *end == '\0';
}

uint64_t freshSeed() {
  const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#if defined(_WIN32)
  const auto process = static_cast<uint64_t>(_getpid());
#else
  const auto process = static_cast<uint64_t>(getpid());
#endif
  return (now ^ (process << 32)) % 1000000000ull;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(ZOL_SEMVAL_REPLACED_ALLOCATION)
  useAllocationWatch(&replacedAllocationWatch());
#endif
  if (argc > 1 && std::string(argv[1]) == childMarker) return runChildProcess(argc, argv, checkCatalogue());

  std::vector<std::string> modules;
  std::vector<const CheckDefinition*> selected;
  Settings settings;
  settings.seed = freshSeed();
  std::string jsonPath;
  std::string junitPath;
  IsolationOptions options;
#if defined(_WIN32)
  options.timeoutSeconds = 600.0;  // Windows builds are often run under emulation
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    uint64_t number = 0;
    if (argument == "--help" || argument == "-h") {
      printUsage(std::cout);
      return 0;
    } else if (argument == "--list-checks") {
      listChecks(std::cout);
      return 0;
    } else if (argument == "--seed" && hasValue && parseNumber(argv[i + 1], number)) {
      settings.seed = number;
      ++i;
    } else if (argument == "--strictness" && hasValue && parseNumber(argv[i + 1], number) && number >= 1 &&
               number <= 5) {
      settings.strictness = static_cast<int>(number);
      ++i;
    } else if (argument == "--timeout" && hasValue && parseNumber(argv[i + 1], number) && number > 0) {
      options.timeoutSeconds = static_cast<double>(number);
      ++i;
    } else if (argument == "--json" && hasValue) {
      jsonPath = argv[++i];
    } else if (argument == "--junit" && hasValue) {
      junitPath = argv[++i];
    } else if (argument == "--check" && hasValue) {
      const CheckDefinition* check = findCheck(argv[++i]);
      if (check == nullptr) {
        std::cerr << "semval: no check named \"" << argv[i] << "\" (see --list-checks)\n";
        return 2;
      }
      selected.push_back(check);
    } else if (argument == "--point" && hasValue) {
      settings.point = argv[++i];
    } else if (argument == "--verbose") {
      options.verbose = true;
    } else if (argument.rfind("--", 0) == 0) {
      std::cerr << "semval: unknown or incomplete option " << argument << "\n";
      printUsage(std::cerr);
      return 2;
    } else {
      modules.push_back(argument);
    }
  }
  if (modules.empty()) {
    printUsage(std::cerr);
    return 2;
  }
  if (selected.empty()) {
    for (const CheckDefinition& check : checkCatalogue()) selected.push_back(&check);
  }
  options.settings = settings;

  // A file that does not load is told in one line, not in a table of checks that each say so. Loaded
  // in a child as the checks are: loading a native library runs its code.
  std::vector<ModuleReport> reports(modules.size());
  std::vector<size_t> loadable;  // indexes into modules
  {
    std::vector<Job> loads;
    for (const std::string& module : modules) loads.push_back({module, findCheck("exports")});
    runIsolated(loads, options, [&](size_t index, CheckResult result) {
      reports[index].path = modules[index];
      if (result.outcome == Outcome::Passed) return;
      std::string reason = result.details;
      if (result.outcome != Outcome::Failed) {
        reason = "cannot load " + modules[index] + ": loading it " +
                 (result.outcome == Outcome::Hung ? "hung" : "crashed") + " (" + reason + ")";
      }
      std::replace(reason.begin(), reason.end(), '\n', ' ');
      std::cerr << "semval: " << reason << "\n";
      reports[index].checks.push_back(std::move(result));
    });
    for (size_t m = 0; m < modules.size(); ++m) {
      if (reports[m].checks.empty()) loadable.push_back(m);
    }
  }
  // The reports for tools, whatever the outcome; false when one cannot be written.
  const auto writeReports = [&]() {
    bool written = true;
    const auto write = [&](const std::string& path, const std::string& content) {
      if (path.empty()) return;
      std::ofstream file(path, std::ios::binary);
      file << content;
      file.close();
      if (!file) {
        std::cerr << "semval: cannot write " << path << "\n";
        written = false;
      }
    };
    write(jsonPath, toJson(reports, settings));
    write(junitPath, toJunitXml(reports, settings));
    return written;
  };
  if (loadable.empty()) return writeReports() ? 1 : 2;

  std::cout << "semval: " << modules.size() << " module(s), " << selected.size() << " checks, seed " << settings.seed
            << ", strictness " << settings.strictness << "\n\n";
  std::vector<Job> jobs;
  for (const size_t module : loadable) {
    for (const CheckDefinition* check : selected) jobs.push_back({modules[module], check});
  }
  runIsolated(jobs, options, [&](size_t index, CheckResult result) {
    ModuleReport& report = reports[loadable[index / selected.size()]];
    report.checks.push_back(std::move(result));
    if (report.checks.size() == selected.size()) printModuleTable(std::cout, report, options.verbose);
    std::cout.flush();
  });

  size_t passed = 0;
  for (const ModuleReport& report : reports) passed += report.passed() ? 1u : 0u;
  std::cout << "semval: " << passed << " of " << reports.size() << " module(s) passed every check (seed "
            << settings.seed << ")\n";
  if (!writeReports()) return 2;
  return passed == reports.size() ? 0 : 1;
}
