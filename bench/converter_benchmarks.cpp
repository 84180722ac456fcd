// One pin change of every deliverable in its busiest realistic setting, next to the baseline
// module's change of the same value type. The two are measured in turns inside one benchmark, in
// batches of a few microseconds, so that a busy stretch of a shared machine slows both alike and
// their ratio holds. After Google Benchmark's own output comes a table of each event as a multiple
// of its baseline (median over repetitions), with heap allocations and host requests per event.
//
// With ZOL_EMULATED_MODULE_DIRECTORY naming the folder of the 32-bit Windows modules, each event also
// runs under emulation in the same turns, and the table gains its time there and the ratio of that
// time to the native one.
//
// Times are the processor time of the benchmark's thread, so that other programs on a shared
// machine do not count in them. Unless told otherwise on the command line, each benchmark runs 5
// repetitions interleaved at random with all the others.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "event_cases.h"

namespace zol::bench {
namespace {

// Events per timed batch: long enough that reading the clock costs little, short enough that the
// module and its baseline see the same state of the machine. Under emulation an event takes far
// longer, and fewer make a batch.
constexpr int eventsPerBatch = 128;
constexpr int emulatedEventsPerBatch = 8;

// The processor time of the calling thread.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return time_point(std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec));
  }
};

// One iteration is a batch of the module's events, timed by hand, and next to it a batch of the
// baseline's, whose time goes into the counter baselineNanoseconds. Which of the two runs first
// alternates.
void measureEvent(benchmark::State& state, const EventCase& eventCase) {
  PreparedEvent prepared(eventCase);
  std::optional<PreparedEvent> baseline;
  if (eventCase.hasBaseline && eventCase.module != "zol_baseline") baseline.emplace(baselineCase(eventCase.value.kind));
  const auto runBaseline = [&baseline] {
    if (!baseline) return Clock::duration::zero();
    const auto start = Clock::now();
    for (int event = 0; event < eventsPerBatch; ++event) baseline->run();
    return Clock::now() - start;
  };
  std::optional<PreparedEvent> emulated;
  if (!emulatedModuleDirectory().empty()) emulated.emplace(eventCase, emulatedModuleDirectory());
  const auto runEmulated = [&emulated] {
    if (!emulated) return Clock::duration::zero();
    const auto start = Clock::now();
    for (int event = 0; event < emulatedEventsPerBatch; ++event) emulated->run();
    return Clock::now() - start;
  };
  Clock::duration baselineTime = Clock::duration::zero();
  Clock::duration emulatedTime = Clock::duration::zero();
  uint64_t allocations = 0;
  const uint64_t requestsBefore = prepared.module().requests();
  bool baselineFirst = false;
  for (auto _ : state) {
    if (baselineFirst) baselineTime += runBaseline();
    const uint64_t allocationsBefore = allocationCount();
    const auto start = Clock::now();
    for (int event = 0; event < eventsPerBatch; ++event) prepared.run();
    const auto moduleTime = Clock::now() - start;
    allocations += allocationCount() - allocationsBefore;
    if (!baselineFirst) baselineTime += runBaseline();
    emulatedTime += runEmulated();
    baselineFirst = !baselineFirst;
    state.SetIterationTime(std::chrono::duration<double>(moduleTime).count());
  }
  const auto perEvent = [](double total) {
    return benchmark::Counter(total / eventsPerBatch, benchmark::Counter::kAvgIterations);
  };
  state.counters["allocations"] = perEvent(static_cast<double>(allocations));
  state.counters["requests"] = perEvent(static_cast<double>(prepared.module().requests() - requestsBefore));
  state.counters["baselineNanoseconds"] = perEvent(std::chrono::duration<double, std::nano>(baselineTime).count());
  if (emulated) {
    state.counters["emulatedNanoseconds"] =
        benchmark::Counter(std::chrono::duration<double, std::nano>(emulatedTime).count() / emulatedEventsPerBatch,
                           benchmark::Counter::kAvgIterations);
  }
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
      Samples& samples = samples_[run.run_name.function_name];
      const double nanoseconds = run.GetAdjustedRealTime() * nanosecondsPer(run.time_unit) / eventsPerBatch;
      samples.nanoseconds.push_back(nanoseconds);
      const double baseline = counterOf(run, "baselineNanoseconds");
      if (baseline > 0.0) samples.ratios.push_back(nanoseconds / baseline);
      samples.allocations.push_back(counterOf(run, "allocations"));
      samples.requests.push_back(counterOf(run, "requests"));
      const double emulated = counterOf(run, "emulatedNanoseconds");
      if (emulated > 0.0) {
        samples.emulatedNanoseconds.push_back(emulated);
        samples.emulatedRatios.push_back(emulated / nanoseconds);
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nOne event as a multiple of the baseline event of the same value type, measured in turns"
        " (medians over repetitions):\n\n");
    const bool withEmulation = std::any_of(samples_.begin(), samples_.end(),
                                           [](const auto& entry) { return !entry.second.emulatedRatios.empty(); });
    std::printf("| event | ns/event | x baseline | allocations/event | requests/event |%s\n",
                withEmulation ? " emulated ns/event | emulated / native |" : "");
    std::printf("|---|---:|---:|---:|---:|%s\n", withEmulation ? "---:|---:|" : "");
    for (const EventCase& eventCase : cases_) {
      const auto found = samples_.find(eventCase.name);
      if (found == samples_.end()) continue;
      const Samples& samples = found->second;
      std::string ratio = "-";
      if (!samples.ratios.empty()) {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", median(samples.ratios));
        ratio = text;
      }
      std::printf("| %s | %.1f | %s | %.2f | %.1f |", eventCase.name.c_str(), median(samples.nanoseconds),
                  ratio.c_str(), median(samples.allocations), median(samples.requests));
      if (withEmulation) {
        if (samples.emulatedRatios.empty()) {
          std::printf(" - | - |");
        } else {
          std::printf(" %.0f | %.1f |", median(samples.emulatedNanoseconds), median(samples.emulatedRatios));
        }
      }
      std::printf("\n");
    }
    std::fflush(stdout);
  }

private:
  struct Samples {
    std::vector<double> nanoseconds;
    std::vector<double> ratios;  // against the baseline measured in turns with the event
    std::vector<double> allocations;
    std::vector<double> requests;
    std::vector<double> emulatedNanoseconds;
    std::vector<double> emulatedRatios;  // against the native event measured in turns with it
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
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  zol::bench::RatioTableReporter reporter(cases);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
