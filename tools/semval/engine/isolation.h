// Runs checks where a crash or a hang of the module takes down only a child process: on Linux one
// fork per check; on Windows, where starting a process is slow, one child process per module for all
// its checks, and one per remaining check after a crash.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "check_definition.h"

namespace zol::semval {

struct Job {
  std::string modulePath;
  const CheckDefinition* check = nullptr;
};

struct IsolationOptions {
  Settings settings;
  double timeoutSeconds = 120.0;  // without a verdict by then, a check has hung
  bool verbose = false;           // pass on everything the children write to standard error
};

// Runs every job and hands each result over as soon as it is known, with the job's index.
void runIsolated(const std::vector<Job>& jobs, const IsolationOptions& options,
                 const std::function<void(size_t, CheckResult)>& onResult);

// Runs one check in this process, turning an escaping exception into a failure.
CheckResult runCheckHere(const Job& job, const Settings& settings);

// The hidden command that a Windows parent gives its child processes; argv[1] is the marker. The
// child runs the checks of checks that the command names.
inline constexpr const char* childMarker = "--semval-child";
int runChildProcess(int argc, char** argv, const std::vector<CheckDefinition>& checks);

// The sanitizer's one-line summaries in a child's error output, to quote in a verdict.
std::string sanitizerSummary(const std::string& errors);

}  // namespace zol::semval
