// Windows: starting a process is costly (and very costly under emulation), so one child process runs
// all checks of a module and tells the parent on its standard output where it stands. A crash ends
// the child: its unhandled-exception filter first sends what it was doing. The parent then gives
// every check that had not begun a child process of its own, so that one crash cannot hide another.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "isolation.h"
#include "progress.h"
#include "scenario_description.h"

namespace zol::semval {
namespace {

// Lines of the protocol start with this, so that anything else a module prints is ignored.
constexpr char protocolMark[] = "\x1esemval ";

const char hexDigits[] = "0123456789abcdef";

std::string toHex(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 15];
  }
  return out;
}

std::string fromHex(const std::string& hex) {
  std::string out;
  const auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(value(hex[i]) * 16 + value(hex[i + 1]));
  return out;
}

// ---- The child ------------------------------------------------------------------------------------

HANDLE protocolOutput = INVALID_HANDLE_VALUE;

void writeRaw(const char* data, size_t length) {
  DWORD written = 0;
  while (length > 0 && WriteFile(protocolOutput, data, static_cast<DWORD>(length), &written, nullptr) && written > 0) {
    data += written;
    length -= written;
  }
}

void writeLine(const std::string& line) {
  const std::string text = protocolMark + line + "\n";
  writeRaw(text.data(), text.size());
}

// Filled without allocating: the heap may be what broke.
char crashLine[2 * sizeof(ProgressRecord) + 256];

void sendCrash(unsigned long code) {
  const ProgressRecord& record = progressRecord();
  size_t at = 0;
  const auto put = [&](const char* text, size_t length) {
    for (size_t i = 0; i < length && at < sizeof(crashLine) - 1; ++i) crashLine[at++] = text[i];
  };
  const auto putHex = [&](const char* bytes, size_t length) {
    for (size_t i = 0; i < length && at + 2 < sizeof(crashLine) - 1; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      crashLine[at++] = hexDigits[byte >> 4];
      crashLine[at++] = hexDigits[byte & 15];
    }
  };
  char numbers[64];
  const int length =
      std::snprintf(numbers, sizeof(numbers), "crash %08lx %ld ", code, static_cast<long>(record.eventIndex));
  put(protocolMark, sizeof(protocolMark) - 1);
  put(numbers, static_cast<size_t>(length));
  putHex(record.step, strnlen(record.step, sizeof(record.step)));
  put(" ", 1);
  putHex(record.point, strnlen(record.point, sizeof(record.point)));
  put(" ", 1);
  putHex(record.scenario, record.scenarioSize <= sizeof(record.scenario) ? record.scenarioSize : 0);
  put("\n", 1);
  writeRaw(crashLine, at);
}

LONG WINAPI crashFilter(EXCEPTION_POINTERS* information) {
  const unsigned long code = information != nullptr && information->ExceptionRecord != nullptr
                                 ? information->ExceptionRecord->ExceptionCode
                                 : 0xFFFFFFFFul;
  sendCrash(code);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  return EXCEPTION_EXECUTE_HANDLER;
}

void abortHandler(int) {
  sendCrash(3);
  TerminateProcess(GetCurrentProcess(), 3);
}

// ---- The parent -----------------------------------------------------------------------------------

std::string quoted(const std::string& argument) { return "\"" + argument + "\""; }

std::string describeCode(unsigned long code) {
  char hex[16];
  std::snprintf(hex, sizeof(hex), "0x%08lX", code);
  switch (code) {
    case 0xC0000005ul: return std::string("access violation (") + hex + ")";
    case 0xC00000FDul: return std::string("stack overflow (") + hex + ")";
    case 0xC0000094ul: return std::string("integer division by zero (") + hex + ")";
    case 0xC000001Dul: return std::string("illegal instruction (") + hex + ")";
    case 0xC0000409ul: return std::string("stack buffer overrun (") + hex + ")";
    case 0x80000003ul: return std::string("breakpoint (") + hex + ")";
    case 3: return "abort";
    default: return std::string("exception ") + hex;
  }
}

struct ChildReport {
  std::vector<size_t> finished;  // jobs with a result
  bool begun = false;            // a job had begun without finishing
  size_t running = 0;
  bool timedOut = false;
  bool startFailed = false;
  unsigned long exitCode = 0;
  bool crashReported = false;
  unsigned long crashCode = 0;
  ProgressRecord crashProgress;
};

// Runs the given jobs (all of one module) in one child; hands results over as they come.
void runChild(const std::vector<Job>& jobs, const std::vector<size_t>& indices, const IsolationOptions& options,
              const std::function<void(size_t, CheckResult)>& onResult, ChildReport& report) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof(self));
  std::string command = quoted(self) + " " + childMarker + " " + quoted(jobs[indices[0]].modulePath) + " " +
                        std::to_string(options.settings.seed) + " " + std::to_string(options.settings.strictness) +
                        " " + quoted("point=" + options.settings.point);
  for (const size_t index : indices) command += std::string(" ") + jobs[index].check->name;

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16)) {
    report.startFailed = true;
    return;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    report.startFailed = true;
    return;
  }

  std::string pending;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeoutSeconds);
  const auto handleLine = [&](const std::string& line) {
    if (line.compare(0, sizeof(protocolMark) - 1, protocolMark) != 0) return;
    const std::string body = line.substr(sizeof(protocolMark) - 1);
    if (body.compare(0, 6, "begin ") == 0) {
      report.begun = true;
      for (const size_t index : indices) {
        if (body.substr(6) == jobs[index].check->name) report.running = index;
      }
      deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeoutSeconds);
    } else if (body.compare(0, 7, "result ") == 0) {
      if (auto result = deserializeResult(fromHex(body.substr(7)))) {
        report.begun = false;
        report.finished.push_back(report.running);
        onResult(report.running, std::move(*result));
      }
    } else if (body.compare(0, 6, "crash ") == 0) {
      // crash CODE EVENT STEP POINT SCENARIO, each of the last three in hex and perhaps empty
      report.crashReported = true;
      char* end = nullptr;
      report.crashCode = std::strtoul(body.c_str() + 6, &end, 16);
      report.crashProgress.eventIndex = static_cast<int32_t>(std::strtol(end, &end, 10));
      std::string rest = end != nullptr && *end == ' ' ? std::string(end + 1) : std::string();
      std::string fields[3];
      for (int field = 0; field < 3; ++field) {
        const size_t space = field < 2 ? rest.find(' ') : std::string::npos;
        fields[field] = fromHex(rest.substr(0, space));
        rest = space == std::string::npos ? std::string() : rest.substr(space + 1);
      }
      const std::string& step = fields[0];
      const std::string& scenario = fields[2];
      std::strncpy(report.crashProgress.step, step.c_str(), sizeof(report.crashProgress.step) - 1);
      std::strncpy(report.crashProgress.point, fields[1].c_str(), sizeof(report.crashProgress.point) - 1);
      if (scenario.size() <= sizeof(report.crashProgress.scenario)) {
        std::memcpy(report.crashProgress.scenario, scenario.data(), scenario.size());
        report.crashProgress.scenarioSize = static_cast<uint32_t>(scenario.size());
      }
    }
  };
  char buffer[65536];
  bool exited = false;
  while (true) {
    DWORD available = 0;
    if (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      DWORD got = 0;
      if (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        for (size_t newline = pending.find('\n'); newline != std::string::npos; newline = pending.find('\n')) {
          handleLine(pending.substr(0, newline));
          pending.erase(0, newline + 1);
        }
      }
      continue;
    }
    if (exited) break;  // drained after the exit
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) {
      exited = true;
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      report.timedOut = true;
      TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
      break;
    }
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  report.exitCode = exitCode;
  CloseHandle(readEnd);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

CheckResult failedChild(const Job& job, const ChildReport& report, const IsolationOptions& options) {
  CheckResult result;
  result.check = job.check->name;
  if (report.timedOut) {
    result.outcome = Outcome::Hung;
    result.details = "no verdict within " + std::to_string(static_cast<int>(options.timeoutSeconds)) + " s";
    return result;
  }
  result.outcome = Outcome::Crashed;
  if (report.startFailed) {
    result.details = "could not start a child process to run it";
    return result;
  }
  result.details = "ended by " + describeCode(report.crashReported ? report.crashCode : report.exitCode);
  if (report.crashReported) {
    const ProgressRecord& progress = report.crashProgress;
    if (progress.step[0] != '\0') result.details += "; while " + std::string(progress.step);
    result.details += whereInScenario(progress);
    if (auto scenario = recordedScenario(progress, true); scenario && job.check->runsScenarios) {
      result.details += "; " + repeatInstructions(job.modulePath, options.settings, job.check->name, progress.point);
      result.sequence = describeScenario(*scenario);
      result.notes.push_back("the events up to the crash, not shortened on this target");
    }
  }
  return result;
}

}  // namespace

void runIsolated(const std::vector<Job>& jobs, const IsolationOptions& options,
                 const std::function<void(size_t, CheckResult)>& onResult) {
  size_t first = 0;
  while (first < jobs.size()) {
    size_t last = first;
    while (last < jobs.size() && jobs[last].modulePath == jobs[first].modulePath) ++last;
    std::vector<size_t> remaining;
    for (size_t index = first; index < last; ++index) remaining.push_back(index);
    bool alone = false;  // after a crash, every further check gets a child of its own
    while (!remaining.empty()) {
      std::vector<size_t> batch = alone ? std::vector<size_t>{remaining.front()} : remaining;
      ChildReport report;
      const auto started = std::chrono::steady_clock::now();
      runChild(jobs, batch, options, onResult, report);
      std::vector<size_t> next;
      bool failedOne = false;
      for (const size_t index : batch) {
        const bool finished = std::find(report.finished.begin(), report.finished.end(), index) != report.finished.end();
        if (finished) continue;
        const bool culprit = !failedOne && (report.begun ? index == report.running : true);
        if (culprit) {
          CheckResult result = failedChild(jobs[index], report, options);
          result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
          onResult(index, std::move(result));
          failedOne = true;
        } else {
          next.push_back(index);
        }
      }
      for (const size_t index : remaining) {
        if (std::find(batch.begin(), batch.end(), index) == batch.end()) next.push_back(index);
      }
      std::sort(next.begin(), next.end());
      if (failedOne) alone = true;
      remaining = next;
    }
    first = last;
  }
}

int runChildProcess(int argc, char** argv, const std::vector<CheckDefinition>& checks) {
  // semval --semval-child MODULE SEED STRICTNESS point=POINT CHECK...
  if (argc < 7) return 2;
  protocolOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(&crashFilter);
  std::signal(SIGABRT, &abortHandler);
  Settings settings;
  settings.seed = std::strtoull(argv[3], nullptr, 10);
  settings.strictness = std::atoi(argv[4]);
  const std::string point = argv[5];
  if (point.rfind("point=", 0) == 0) settings.point = point.substr(6);
  for (int i = 6; i < argc; ++i) {
    const auto check = std::find_if(checks.begin(), checks.end(), [&](const CheckDefinition& definition) {
      return argv[i] == std::string(definition.name);
    });
    if (check == checks.end()) continue;
    writeLine(std::string("begin ") + check->name);
    const CheckResult result = runCheckHere(Job{argv[2], &*check}, settings);
    writeLine("result " + toHex(serializeResult(result)));
  }
  return 0;
}

}  // namespace zol::semval
