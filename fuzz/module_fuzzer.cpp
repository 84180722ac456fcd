// Drives one module through the stand-in host with event sequences that libFuzzer chooses: pin
// changes with fuzzer-chosen texts and numbers, wiring, report modes, reopens. Every request is
// watched by semval's conduct rules; a broken rule, a crash, a leak or a sanitizer report is a finding.
//
// The module: ZOL_FUZZ_MODULE=path/to/zol_xxx.sem, or the argument --module=path/to/zol_xxx.sem.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "module_profile.h"
#include "runner.h"
#include "scenario.h"
#include "scenario_description.h"
#include "zol/host/library.h"

namespace {

using namespace zol::semval;

struct FuzzedModule {
  std::unique_ptr<zol::host::Library> library;
  ModuleProfile profile;
};

FuzzedModule& fuzzedModule() {
  static FuzzedModule module;
  return module;
}

// Reads the fuzzer's bytes as a stream; past the end every read gives 0.
class ByteReader {
public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t word() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= static_cast<uint32_t>(byte()) << shift;
    return value;
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

TextSpec readText(ByteReader& reader) {
  TextSpec text;
  const uint8_t pattern = reader.byte();
  text.byte = reader.byte();
  // Mostly short texts keep the runs fast; buffer sizes and now and then a long text stay in reach.
  const uint32_t lengths[] = {0, 1, 2, 7, 16, 999, 1000, 1001, 4096, 50000};
  const uint8_t lengthChoice = reader.byte();
  text.length = lengthChoice < 200 ? lengthChoice % 48u : lengths[lengthChoice % 10];
  text.seed = reader.word();
  switch (pattern % 8) {
    case 0:
    case 1: text.pattern = TextPattern::Literal; break;
    case 2: text.pattern = TextPattern::RandomWords; break;
    case 3: text.pattern = TextPattern::RandomBytes; break;
    case 4: text.pattern = TextPattern::Digits; break;
    case 5: text.pattern = TextPattern::Entries; break;
    case 6: text.pattern = TextPattern::WideMixed; break;
    default: text.pattern = TextPattern::Repeat; break;
  }
  return text;
}

Scenario readScenario(ByteReader& reader, const ModuleProfile& profile) {
  Scenario scenario;
  scenario.reportMode = static_cast<zol::host::ReportMode>(reader.byte() % 3);
  const auto pins = static_cast<uint32_t>(profile.pins.size() + 1);  // one past the last: a pin it lacks
  while (!reader.done() && scenario.events.size() < 64) {
    Event event;
    const uint8_t kind = reader.byte();
    event.pin = static_cast<int32_t>(reader.byte() % pins);
    switch (kind % 12) {
      case 0:
      case 1:
        event.kind = EventKind::SetInt;
        event.number = static_cast<int32_t>(reader.word());
        break;
      case 2:
        event.kind = EventKind::SetInt;  // small numbers: choices, modes, truth values
        event.number = static_cast<int8_t>(reader.byte());
        break;
      case 3:
        event.kind = EventKind::SetFloat;
        event.bits = reader.word();
        break;
      case 4:
      case 5:
        event.kind = EventKind::SetText;
        event.text = readText(reader);
        break;
      case 6: event.kind = EventKind::Report; break;
      case 7:
        event.kind = EventKind::ConnectList;
        event.number = static_cast<int8_t>(reader.byte());
        event.text = readText(reader);
        break;
      case 8:
        event.kind = EventKind::ChangeChoices;
        event.text = readText(reader);
        break;
      case 9: event.kind = EventKind::Disconnect; break;
      case 10:
        event.kind = EventKind::SetReportMode;
        event.number = reader.byte() % 3;
        break;
      default:
        event.kind = reader.byte() % 2 == 0 ? EventKind::Reopen : EventKind::ReopenTruncated;
        event.number = static_cast<int32_t>(reader.byte() % pins);
        break;
    }
    scenario.events.push_back(event);
  }
  return scenario;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string path;
  if (const char* fromEnvironment = std::getenv("ZOL_FUZZ_MODULE")) path = fromEnvironment;
  for (int i = 1; i < *argc; ++i) {
    const std::string argument = (*argv)[i];
    if (argument.rfind("--module=", 0) == 0) path = argument.substr(9);
  }
  if (path.empty()) {
    std::fprintf(stderr, "module_fuzzer: name the module with ZOL_FUZZ_MODULE or --module=PATH\n");
    std::exit(2);
  }
  std::string error;
  FuzzedModule& module = fuzzedModule();
  module.library = zol::host::Library::load(path, error);
  if (!module.library) {
    std::fprintf(stderr, "module_fuzzer: %s\n", error.c_str());
    std::exit(2);
  }
  module.profile = profileModule(*module.library);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzedModule& module = fuzzedModule();
  ByteReader reader(data, size);
  const Scenario scenario = readScenario(reader, module.profile);
  const ScenarioRunner runner(*module.library, module.profile);
  const Trace trace = runner.run(scenario);
  if (trace.violation) {
    std::fprintf(stderr, "module_fuzzer: %s during event %d: %s\n", trace.violation->rule.c_str(),
                 static_cast<int>(trace.violation->eventIndex + 1), trace.violation->detail.c_str());
    for (const std::string& line : describeScenario(scenario)) {
      std::fprintf(stderr, "  %s\n", line.c_str());
    }
  }
  zol::fuzz::check(!trace.violation, "the module kept its conduct towards the host");
  return 0;
}
