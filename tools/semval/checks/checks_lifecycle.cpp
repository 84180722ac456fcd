// Lifecycle: the library loaded and unloaded again and again, and objects of both types made, opened
// and closed in numbers without leaving anything behind.
#include <algorithm>

#include "allocation_watch.h"
#include "check_families.h"
#include "check_support.h"
#include "heap_usage.h"
#include "progress.h"
#include "protocol.h"
#include "zol/host/host.h"

namespace zol::semval {
namespace {

// Makes, opens and closes `count` objects of each kind in one host.
std::optional<std::string> lifecycleRound(const ModuleUnderTest& module, int count) {
  host::Host host(host::ReportMode::Always);
  const auto& library = *module.library;
  for (int i = 0; i < count; ++i) host.add(library).close();
  for (int i = 0; i < count; ++i) host.restore(library, module.profile.defaults).close();
  for (int i = 0; i < count; ++i) {
    host::AudioModule& audio = host.createAudio(library);
    audio.dispatch(code(AudioOpcode::Open));
    audio.dispatch(code(AudioOpcode::SetSampleRate), 0, 0, 0, 48000.0f);
    audio.dispatch(code(AudioOpcode::SetBlockSize), 0, 256);
    if (audio.recordFields().processRoutine != 0) audio.process(0, 256);
    audio.close();
  }
  // Many alive at once, each with a value written to the first pin it acts on, closed in the
  // opposite order.
  const auto& driven = module.profile.drivenPins;
  std::vector<host::GuiModule*> alive;
  for (int i = 0; i < count && i < 100; ++i) {
    host::GuiModule& opened = host.add(library);
    if (!driven.empty() && opened.holdsPin(driven.front())) {
      const int32_t pin = driven.front();
      const int32_t type = opened.pin(pin).dataType;
      if (type == code(PinDataType::Text)) {
        opened.setText(pin, std::to_string(i));
      } else if (type == code(PinDataType::Float)) {
        opened.setFloat(pin, static_cast<float>(i) + 0.5f);
      } else {
        opened.setInt(pin, i);
      }
    }
    alive.push_back(&opened);
  }
  for (auto it = alive.rbegin(); it != alive.rend(); ++it) (*it)->close();
  for (const host::TranscriptEntry& entry : host.transcript()) {
    const bool close = (entry.kind == host::TranscriptEntry::Kind::Dispatch ||
                        entry.kind == host::TranscriptEntry::Kind::AudioDispatch) &&
                       entry.opcode == code(GuiOpcode::Close);
    if (close && entry.result != 1) return "opcode 1 answered " + std::to_string(entry.result) + " instead of 1";
  }
  if (!host.faults().empty()) return host.faults().front().describe();
  return std::nullopt;
}

}  // namespace

CheckResult checkLoadUnload(const std::string& path, const Settings& settings) {
  CheckResult result;
  const Counts counts = countsFor(settings.strictness);
  std::string firstName;
  for (int cycle = 0; cycle < counts.libraryLoads; ++cycle) {
    reportStep("load " + std::to_string(cycle + 1));
    std::string error;
    auto library = loadForChecks(path, error);
    if (!library) {
      fail(result, "load " + std::to_string(cycle + 1) + " failed: " + error);
      return result;
    }
    const std::string name = library->moduleName();
    if (cycle == 0) firstName = name;
    if (name != firstName) {
      fail(result,
           "load " + std::to_string(cycle + 1) + " names the module \"" + name + "\", the first \"" + firstName + "\"");
      return result;
    }
    if (cycle % 10 == 0) {
      host::Host host;
      host.add(*library).close();
      host::AudioModule& audio = host.createAudio(*library);
      audio.dispatch(code(AudioOpcode::Open));
      audio.close();
    }
    try {
      library->unload();
    } catch (const host::ModuleFault& fault) {
      fail(result, "unload " + std::to_string(cycle + 1) + " faulted: " + fault.what());
      return result;
    }
  }
  result.details =
      "loaded and unloaded " + std::to_string(counts.libraryLoads) + " times, objects made every 10th time";
  return result;
}

CheckResult checkObjectLifecycle(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings);
  if (!run.loaded()) return run.result;
  CheckResult& result = run.result;
  const ModuleUnderTest& module = run.module();
  const Counts& counts = run.counts;
  reportStep("warming up");
  if (auto problem = lifecycleRound(module, 3)) {
    fail(result, *problem);
    return result;
  }
  // Where the program sees the modules' allocations, what they still hold is counted block by block;
  // the heap's size shows what slips past that watch.
  LibraryAllocationWatch libraryWatch(*module.library, allocationWatch());
  AllocationWatch* watch = libraryWatch.watch();
  const int64_t before = heapBytesInUse(*module.library);
  if (watch != nullptr) watch->begin(0);
  const int batch = 250;
  for (int done = 0; done < counts.objects; done += batch) {
    reportStep("objects " + std::to_string(done + 1) + " to " + std::to_string(done + batch));
    if (auto problem = lifecycleRound(module, std::min(batch, counts.objects - done))) {
      if (watch != nullptr) watch->end();
      fail(result, *problem);
      return result;
    }
  }
  const AllocationTally kept = watch != nullptr ? watch->end() : AllocationTally{};
  const int64_t after = heapBytesInUse(*module.library);
  const std::string made = std::to_string(counts.objects) + " new, " + std::to_string(counts.objects) +
                           " restored and " + std::to_string(counts.objects) + " audio objects";
  if (kept.blocksLeft > 0) {
    fail(result, made + " still held " + std::to_string(kept.blocksLeft) + " block(s), " +
                     std::to_string(kept.bytesLeft) +
                     " bytes, that they allocated, after closing (seen: " + watch->sees() + ")");
  }
  if (before >= 0 && after - before > heapMeasureNoise(*module.library)) {
    fail(result, made + " left " + std::to_string(after - before) + " bytes allocated after closing (about " +
                     std::to_string((after - before) / (3 * counts.objects)) + " per object; measured by " +
                     heapMeasureName(*module.library) + ")");
  }
  if (leakCheckerAvailable() && leakCheckFindsLeaks()) {
    fail(result, "LeakSanitizer found memory that closed objects left behind (its report is on standard error)");
  }
  if (result.outcome == Outcome::Passed) {
    result.details = made + " opened and closed; nothing left behind";
    if (before < 0) note(result, "this build cannot measure the heap, so leaks were not looked for");
  }
  return result;
}

}  // namespace zol::semval
