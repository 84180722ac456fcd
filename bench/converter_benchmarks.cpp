// One pin change of every deliverable in its busiest realistic setting, next to the baseline
// module's change of the same value type, measured in the same run. After Google Benchmark's own
// output comes a table of each event as a multiple of its baseline (median over repetitions,
// CPU time), with heap allocations and host requests per event.
//
// Unless told otherwise on the command line, each benchmark runs 5 repetitions interleaved at
// random with all the others, so that a slow stretch of a shared machine spreads over every
// measurement instead of falling on a few.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "event_cases.h"

namespace zol::bench {
namespace {

void measureEvent(benchmark::State& state, const EventCase& eventCase) {
  PreparedEvent prepared(eventCase);
  const uint64_t allocationsBefore = allocationCount();
  const uint64_t requestsBefore = prepared.module().requests();
  for (auto _ : state) prepared.run();
  const auto allocations = static_cast<double>(allocationCount() - allocationsBefore);
  const auto requests = static_cast<double>(prepared.module().requests() - requestsBefore);
  state.counters["allocations"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
  state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The console output as usual, and at the end the table of ratios to the baselines.
class RatioTableReporter final : public benchmark::ConsoleReporter {
public:
  explicit RatioTableReporter(std::vector<EventCase> cases) : cases_(std::move(cases)) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      Samples& samples = samples_[run.run_name.str()];
      samples.nanoseconds.push_back(run.GetAdjustedCPUTime() * nanosecondsPer(run.time_unit));
      samples.allocations.push_back(counterOf(run, "allocations"));
      samples.requests.push_back(counterOf(run, "requests"));
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nOne event as a multiple of the baseline event of the same value type (median CPU time):\n\n");
    std::printf("| event | ns/event | x baseline | allocations/event | requests/event |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (const EventCase& eventCase : cases_) {
      const auto found = samples_.find(eventCase.name);
      if (found == samples_.end()) continue;
      const double nanoseconds = median(found->second.nanoseconds);
      const auto baseline = samples_.find(baselineNameFor(eventCase));
      std::string ratio = "-";
      if (baseline != samples_.end() && eventCase.module != "zol_baseline") {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", nanoseconds / median(baseline->second.nanoseconds));
        ratio = text;
      }
      std::printf("| %s | %.1f | %s | %.2f | %.1f |\n", eventCase.name.c_str(), nanoseconds, ratio.c_str(),
                  median(found->second.allocations), median(found->second.requests));
    }
    std::fflush(stdout);
  }

private:
  struct Samples {
    std::vector<double> nanoseconds;
    std::vector<double> allocations;
    std::vector<double> requests;
  };

  static double counterOf(const Run& run, const char* name) {
    const auto found = run.counters.find(name);
    return found == run.counters.end() ? 0.0 : found->second.value;
  }

  static double nanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }

  std::vector<EventCase> cases_;
  std::map<std::string, Samples> samples_;
};

}  // namespace
}  // namespace zol::bench

int main(int argc, char** argv) {
  // Defaults first: a flag given on the command line comes later and wins.
  std::vector<char*> arguments = {argv[0]};
  std::string repetitions = "--benchmark_repetitions=5";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::string minimumTime = "--benchmark_min_time=0.05";
  arguments.push_back(repetitions.data());
  arguments.push_back(interleaving.data());
  arguments.push_back(minimumTime.data());
  for (int index = 1; index < argc; ++index) arguments.push_back(argv[index]);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

  std::vector<zol::bench::EventCase> cases = zol::bench::allCases();
  for (const zol::bench::EventCase& eventCase : cases) {
    benchmark::RegisterBenchmark(eventCase.name.c_str(), zol::bench::measureEvent, eventCase)
        ->Unit(benchmark::kNanosecond);
  }
  zol::bench::RatioTableReporter reporter(cases);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
