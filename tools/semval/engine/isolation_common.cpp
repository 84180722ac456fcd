#include <chrono>
#include <exception>

#include "isolation.h"
#include "progress.h"
#include "zol/host/library.h"

namespace zol::semval {

CheckResult runCheckHere(const Job& job, const Settings& settings) {
  const auto start = std::chrono::steady_clock::now();
  CheckResult result;
  clearProgress();
  setRunningCheck(job.check->name);
  try {
    result = job.check->run(job.modulePath, settings);
  } catch (const host::ModuleFault& fault) {
    // An emulated module that faults or loops outside a scenario is as crashed or hung as a native
    // one that takes the check's process down.
    result.outcome = fault.endlessLoop() ? Outcome::Hung : Outcome::Crashed;
    const std::string step = progressRecord().step;
    result.details = std::string(fault.what()) + (step.empty() ? "" : "; while " + step);
  } catch (const std::exception& error) {
    result.outcome = Outcome::Failed;
    result.details = std::string("the check stopped: ") + error.what();
  } catch (...) {
    result.outcome = Outcome::Failed;
    result.details = "the check stopped on an unknown exception";
  }
  result.check = job.check->name;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

std::string sanitizerSummary(const std::string& errors) {
  std::string summary;
  size_t start = 0;
  while (start < errors.size()) {
    size_t end = errors.find('\n', start);
    if (end == std::string::npos) end = errors.size();
    const std::string line = errors.substr(start, end - start);
    start = end + 1;
    const bool wanted = line.rfind("SUMMARY: ", 0) == 0 || line.find("ERROR: AddressSanitizer") != std::string::npos ||
                        line.find("runtime error:") != std::string::npos;
    if (wanted && summary.find(line) == std::string::npos) summary += (summary.empty() ? "" : " | ") + line;
  }
  return summary;
}

}  // namespace zol::semval
