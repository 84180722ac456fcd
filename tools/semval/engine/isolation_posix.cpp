// One fork per check: the child runs it and writes its verdict into a pipe; a child that dies by a
// signal, or exits without a verdict (as sanitizers make it), crashed; one that gives no verdict in
// time hung. A crash in a scenario is then repeated in further children with fewer events.
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "isolation.h"
#include "progress.h"
#include "runner.h"
#include "scenario_description.h"
#include "shrink.h"

namespace zol::semval {
namespace {

struct ChildRun {
  bool verdictGiven = false;
  std::string verdict;
  std::string errors;
  bool timedOut = false;
  int signal = 0;      // the signal that ended the child, or 0
  int exitStatus = 0;  // its exit status when no signal ended it
};

ProgressRecord* sharedProgress() {
  static ProgressRecord* record = [] {
    void* memory = mmap(nullptr, sizeof(ProgressRecord), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return static_cast<ProgressRecord*>(nullptr);
    return new (memory) ProgressRecord();
  }();
  return record;
}

void writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

ChildRun runInChild(const std::function<std::string()>& body, double timeoutSeconds, bool verbose) {
  ChildRun run;
  int verdictPipe[2];
  int errorPipe[2];
  if (pipe(verdictPipe) != 0 || pipe(errorPipe) != 0) {
    run.errors = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }
  ProgressRecord* progress = sharedProgress();
  if (progress != nullptr) {
    progress->eventIndex = -1;
    progress->scenarioSize = 0;
    progress->step[0] = '\0';
    progress->point[0] = '\0';
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    close(verdictPipe[0]);
    close(errorPipe[0]);
    dup2(errorPipe[1], STDERR_FILENO);
    close(errorPipe[1]);
    if (progress != nullptr) useProgressRecord(progress);
    std::string verdict;
    try {
      verdict = body();
    } catch (...) {
      verdict = "";
    }
    writeAll(verdictPipe[1], verdict);
    close(verdictPipe[1]);
    _exit(0);  // no exit handlers: they belong to the parent
  }
  close(verdictPipe[1]);
  close(errorPipe[1]);
  if (child < 0) {
    close(verdictPipe[0]);
    close(errorPipe[0]);
    run.errors = std::string("cannot fork: ") + std::strerror(errno);
    return run;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  pollfd fds[2] = {{verdictPipe[0], POLLIN, 0}, {errorPipe[0], POLLIN, 0}};
  bool open[2] = {true, true};
  char buffer[65536];
  while (open[0] || open[1]) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) fds[i].fd = open[i] ? (i == 0 ? verdictPipe[0] : errorPipe[0]) : -1;
    const int ready = poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (!open[i] || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof(buffer));
      if (got <= 0) {
        open[i] = false;
        continue;
      }
      if (i == 0) {
        run.verdict.append(buffer, static_cast<size_t>(got));
      } else {
        if (verbose) writeAll(STDERR_FILENO, std::string(buffer, static_cast<size_t>(got)));
        if (run.errors.size() < (1u << 20)) run.errors.append(buffer, static_cast<size_t>(got));
      }
    }
  }
  close(verdictPipe[0]);
  close(errorPipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.verdictGiven = !run.timedOut && !run.verdict.empty();
  return run;
}

std::string signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (invalid memory access)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    case SIGKILL: return "SIGKILL";
    default: return "signal " + std::to_string(signal);
  }
}

std::string whereItStood() {
  const ProgressRecord* progress = sharedProgress();
  if (progress == nullptr) return std::string();
  std::string text;
  if (progress->step[0] != '\0') text += "; while " + std::string(progress->step);
  return text + whereInScenario(*progress);
}

// A child that runs a scenario the check's way and says nothing more: only whether it survives matters.
bool crashes(const Job& job, const Scenario& scenario, double timeoutSeconds) {
  const ChildRun trial = runInChild(
      [&] {
        replayScenario(job.modulePath, scenario);
        return std::string("survived");
      },
      timeoutSeconds, false);
  return !trial.timedOut && !trial.verdictGiven;
}

void explainCrash(const Job& job, const IsolationOptions& options, const ChildRun& run, CheckResult& result) {
  result.outcome = Outcome::Crashed;
  result.details = run.signal != 0 ? "killed by " + signalName(run.signal)
                                   : "exited with status " + std::to_string(run.exitStatus) + " without a verdict";
  const std::string summary = sanitizerSummary(run.errors);
  if (!summary.empty()) result.details += " [" + summary + "]";
  result.details += whereItStood();
  const ProgressRecord* progress = sharedProgress();
  if (progress == nullptr || !job.check->runsScenarios) return;
  auto scenario = recordedScenario(*progress, true);
  if (!scenario) return;
  const std::string point = progress->point;
  const double trialTimeout = std::min(options.timeoutSeconds, 30.0);
  if (!crashes(job, *scenario, trialTimeout)) {
    result.sequence = describeScenario(*scenario);
    result.notes.push_back("the events up to the crash did not crash again on their own; shown as recorded");
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  scenario->events = shrinkEvents(
      scenario->events,
      [&](const std::vector<Event>& events) {
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(90)) return false;
        return crashes(job, withEvents(*scenario, events), trialTimeout);
      },
      400);
  result.details += "; " + repeatInstructions(job.modulePath, options.settings, job.check->name, point);
  result.sequence = describeScenario(*scenario);
}

}  // namespace

void runIsolated(const std::vector<Job>& jobs, const IsolationOptions& options,
                 const std::function<void(size_t, CheckResult)>& onResult) {
  for (size_t index = 0; index < jobs.size(); ++index) {
    const Job& job = jobs[index];
    const auto started = std::chrono::steady_clock::now();
    const ChildRun run = runInChild([&] { return serializeResult(runCheckHere(job, options.settings)); },
                                    options.timeoutSeconds, options.verbose);
    CheckResult result;
    result.check = job.check->name;
    if (run.verdictGiven) {
      if (auto parsed = deserializeResult(run.verdict)) {
        result = *parsed;
        const std::string summary = sanitizerSummary(run.errors);
        if (!summary.empty() && result.outcome != Outcome::Passed) result.details += " [" + summary + "]";
      } else {
        result.outcome = Outcome::Crashed;
        result.details = "the child's verdict was cut short" + whereItStood();
      }
    } else if (run.timedOut) {
      result.outcome = Outcome::Hung;
      result.details =
          "no verdict within " + std::to_string(static_cast<int>(options.timeoutSeconds)) + " s" + whereItStood();
      const ProgressRecord* progress = sharedProgress();
      if (progress != nullptr) {
        if (auto scenario = recordedScenario(*progress, true); scenario && !scenario->events.empty()) {
          // Repeating a hang costs a timeout per try, so only the event that never returned is shown.
          const size_t before = scenario->events.size() - 1;
          result.sequence.push_back("after " + std::to_string(before) +
                                    " earlier events of the check: " + describeEvent(scenario->events.back()));
        }
      }
    } else {
      explainCrash(job, options, run, result);
    }
    if (result.outcome == Outcome::Crashed || result.outcome == Outcome::Hung) {
      result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    onResult(index, std::move(result));
  }
}

int runChildProcess(int, char**, const std::vector<CheckDefinition>&) { return 2; }  // Linux children are forks

}  // namespace zol::semval
