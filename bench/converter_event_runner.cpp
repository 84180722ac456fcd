// Runs the benchmark events without timing them, for the instruction counts and for a check that
// every event does what it is meant to.
//
//   converter_event_runner --list          every event's name, the baseline it is measured against ("-" for
//                                          none) and how many events an instruction count runs
//   converter_event_runner NAME COUNT      prepares the event NAME, then handles it COUNT times
//   converter_event_runner --check         handles every event once and checks that it passed a value
//   converter_event_runner --memory NAME COUNT
//                                          handles the event NAME COUNT times and prints the resident
//                                          memory of the process after every tenth of them: with
//                                          ZOL_MODULE_DIRECTORY on the 32-bit modules, what an emulated
//                                          module holds over many events
//
// Instructions per event come from two runs under callgrind, with COUNT and 2 x COUNT events: the
// difference leaves out loading, opening and preparing.
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "allocation_counter.h"
#include "event_cases.h"
#include "protocol.h"

namespace zol::bench {
namespace {

int listCases() {
  for (const EventCase& eventCase : allCases()) {
    std::printf("%s\t%s\t%d\n", eventCase.name.c_str(), baselineNameFor(eventCase).c_str(), eventCase.countedEvents);
  }
  return 0;
}

int runCase(std::string_view name, long count) {
  for (const EventCase& eventCase : allCases()) {
    if (eventCase.name != name) continue;
    PreparedEvent prepared(eventCase);
    for (long event = 0; event < count; ++event) prepared.run();
    return 0;
  }
  std::fprintf(stderr, "no event named %.*s (see --list)\n", static_cast<int>(name.size()), name.data());
  return 2;
}

// Resident memory of the process in KiB, as the kernel counts it.
long residentKibibytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  long size = 0;
  long resident = 0;
  const bool read = std::fscanf(statm, "%ld %ld", &size, &resident) == 2;
  std::fclose(statm);
  return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

int measureMemory(std::string_view name, long count) {
  for (const EventCase& eventCase : allCases()) {
    if (eventCase.name != name) continue;
    PreparedEvent prepared(eventCase);
    std::printf("events\tresident KiB\n0\t%ld\n", residentKibibytes());
    const long step = count >= 10 ? count / 10 : 1;
    for (long event = 1; event <= count; ++event) {
      prepared.run();
      if (event % step == 0 || event == count) std::printf("%ld\t%ld\n", event, residentKibibytes());
    }
    return 0;
  }
  std::fprintf(stderr, "no event named %.*s (see --list)\n", static_cast<int>(name.size()), name.data());
  return 2;
}

std::string describePin(const MemoryPin& pin) {
  if (pin.dataType == static_cast<int32_t>(PinDataType::Text)) return "\"" + pin.text + "\"";
  if (pin.dataType == static_cast<int32_t>(PinDataType::Float)) {
    return std::to_string(std::bit_cast<float>(pin.bits));
  }
  return std::to_string(static_cast<int32_t>(pin.bits));
}

// Each event must pass a value to the other side ("L<->R w/FB" passes both ways; a parameter change
// passes the left value to the right); an event that passes nothing would measure a module that was
// never set up as intended.
bool checkCase(const EventCase& eventCase) {
  try {
    PreparedEvent prepared(eventCase);
    const int32_t otherPin = prepared.changedPin() == 2 ? 1 : 2;
    const uint64_t before = prepared.module().pin(otherPin).writes;
    prepared.run();
    const bool passed = prepared.module().pin(otherPin).writes > before;
    std::printf("%s %s: pin 1 = %s, pin 2 = %s\n", passed ? "ok    " : "FAILED", eventCase.name.c_str(),
                describePin(prepared.module().pin(1)).c_str(), describePin(prepared.module().pin(2)).c_str());
    return passed;
  } catch (const std::exception& error) {
    std::printf("FAILED %s: %s\n", eventCase.name.c_str(), error.what());
    return false;
  }
}

int checkAll() {
  // The modules' own operator new must be this program's, or the allocation counts would see
  // nothing of them: making a module object allocates it.
  const uint64_t before = allocationCount();
  { MemoryModule probe(moduleLibrary("zol_baseline")); }
  const bool counted = allocationCount() > before;
  std::printf("%s the modules allocate through this program's operator new\n", counted ? "ok    " : "FAILED");
  int passed = counted ? 1 : 0;
  int failed = counted ? 0 : 1;
  for (const EventCase& eventCase : allCases()) {
    if (checkCase(eventCase)) {
      ++passed;
    } else {
      ++failed;
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace zol::bench

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--list") return zol::bench::listCases();
  if (argc == 2 && first == "--check") return zol::bench::checkAll();
  const bool memory = argc == 4 && first == "--memory";
  if ((argc == 3 && !first.starts_with("--")) || memory) {
    const char* countText = argv[argc - 1];
    char* end = nullptr;
    const long count = std::strtol(countText, &end, 10);
    if (end != countText && *end == '\0' && count >= 0) {
      return memory ? zol::bench::measureMemory(argv[2], count) : zol::bench::runCase(first, count);
    }
  }
  std::fprintf(stderr, "usage: %s --list | --check | NAME COUNT | --memory NAME COUNT\n",
               argc > 0 ? argv[0] : "converter_event_runner");
  return 2;
}
