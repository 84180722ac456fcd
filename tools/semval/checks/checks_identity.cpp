// Identity and boundary, as every module owes them to the host: the exports, the properties record,
// makeModule's records and refusals, and the audio object.
#include <climits>
#include <cstddef>
#include <cstring>

#include "audio_plug_record.h"
#include "check_families.h"
#include "check_support.h"
#include "gui_plug_record.h"
#include "heap_usage.h"
#include "module_properties.h"
#include "protocol.h"
#include "zol/host/host.h"
#include "zol/host/library.h"
#include "zol/host/library_probes.h"
#include "zol/host/module_records.h"

namespace zol::semval {

CheckResult checkExports(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings, CheckRun::Loading::LibraryOnly);
  if (!run.loaded()) return run.result;
  return run.finish("getModuleProperties and makeModule are exported");
}

CheckResult checkProperties(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings, CheckRun::Loading::LibraryOnly);
  if (!run.loaded()) return run.result;
  const host::Library& library = run.library();
  constexpr unsigned char pattern = 0xA5;
  constexpr size_t slack = 64;  // bytes after the record, to catch writes past its end
  // The record in the module's memory, with the module's address width.
  const host::PropertiesLayout layout = host::propertiesLayout(library.wordSize());
  const size_t sdkOffset = layout.sdkVersion;
  const auto fieldBytes = [&](size_t offset) { return offset >= sdkOffset && offset < sdkOffset + sizeof(int32_t); };
  for (const int32_t index : {1, 2, -1, 7, 1000, INT_MAX, INT_MIN, 0}) {
    std::vector<unsigned char> buffer(layout.size + slack, pattern);
    const host::ModuleBuffer record(library, buffer.size());
    library.write(record.address(), buffer.data(), buffer.size());
    const int32_t answer = library.getModuleProperties(index, record.address());
    library.read(record.address(), buffer.data(), buffer.size());
    const host::PropertiesFields properties = host::readProperties(library, record.address());
    const std::string call = "getModuleProperties(" + std::to_string(index) + ")";
    if (properties.sdkVersion != sdkVersion) {
      run.fail(call + " wrote sdkVersion " + std::to_string(properties.sdkVersion) + " instead of 2230");
    }
    for (size_t offset = 0; offset < buffer.size(); ++offset) {
      if (fieldBytes(offset)) continue;
      const bool ownField = index == 0 && offset < layout.hostOwned1;
      if (ownField) continue;
      const bool padding = offset >= sdkOffset + sizeof(int32_t) && offset < layout.size;
      if (buffer[offset] != pattern && !padding) {
        run.fail(call + " wrote byte " + std::to_string(offset) + " of the record" +
                 (offset >= layout.size ? ", past its end" : ", which is not its to write"));
        break;
      }
    }
    if (index != 0) {
      if (answer != 0) run.fail(call + " answered " + std::to_string(answer) + " instead of 0");
      continue;
    }
    if (answer != 1) run.fail(call + " answered " + std::to_string(answer) + " instead of 1");
    if (properties.name == 0 || properties.id == 0 || properties.about == 0) {
      run.fail(call + " left name, id or about without a text");
      continue;
    }
    const std::string name = library.readText(properties.name);
    const std::string id = library.readText(properties.id);
    if (name.empty()) run.fail("the module's name is empty");
    if (name != id) run.fail("the id \"" + id + "\" differs from the name \"" + name + "\"");
    const host::ModuleBuffer again(library, layout.size);
    library.getModuleProperties(0, again.address());
    const host::PropertiesFields second = host::readProperties(library, again.address());
    if (second.name != properties.name || second.about != properties.about) {
      run.fail("the texts move between calls: they must be constants of the library");
    }
    if (run.passed()) run.result.details = "\"" + name + "\", sdk version 2230 for every index";
  }
  return run.result;
}

namespace {

// The host data of the records made here, which each record must hold unchanged.
constexpr host::Address probeHostData = 0x5EED0F00u;

// makeModule with the library's host callback and the record routed nowhere: what the module sends
// before the host has its record arrives as stray requests.
host::Address makeUnrouted(const host::Library& library, int32_t index, int32_t type) {
  return library.makeModule(index, type, library.hostCallback(), probeHostData);
}

intptr_t closeRecord(const host::Library& library, host::Address record, host::Address dispatcher) {
  return dispatcher != 0 ? library.callDispatcher(dispatcher, record, code(GuiOpcode::Close), 0, 0, 0, 0.0f) : 0;
}

// Whatever the library sets up once, done, so that the heap can be compared afterwards.
void warmUp(const host::Library& library) {
  for (const int32_t type : {1, 2}) {
    const host::Address record = makeUnrouted(library, 0, type);
    if (record == 0) continue;
    closeRecord(library, record,
                type == 2 ? host::readGuiRecord(library, record).dispatcher
                          : host::readAudioRecord(library, record).dispatcher);
  }
}

// Bad index and type pairs give no object, and send and keep nothing.
void checkRefusals(CheckRun& run, int64_t heapBefore) {
  const host::Library& library = run.library();
  const int64_t requestsBefore = host::probesOf(library).strayRequests();
  const std::pair<int32_t, int32_t> refused[] = {{1, 2}, {1, 1}, {-1, 2}, {INT_MAX, 2}, {INT_MIN, 1}, {2, 0},
                                                 {0, 0}, {0, 3}, {0, -1}, {0, INT_MAX}, {0, INT_MIN}, {0, 100}};
  for (const auto& [index, type] : refused) {
    if (makeUnrouted(library, index, type) != 0) {
      run.fail("makeModule(" + std::to_string(index) + ", " + std::to_string(type) +
               ") gave an object instead of null");
    }
  }
  const int64_t heapAfter = heapBytesInUse(library);
  const int64_t refusingRequests = host::probesOf(library).strayRequests() - requestsBefore;
  if (refusingRequests != 0)
    run.fail("refusing makeModule calls sent " + std::to_string(refusingRequests) + " requests");
  if (heapBefore >= 0 && heapAfter - heapBefore > heapMeasureNoise(library)) {
    run.fail("refusing makeModule calls left " + std::to_string(heapAfter - heapBefore) + " bytes allocated");
  }
}

// Two GUI objects, each with a record of its own in the layout the host reads, closed again.
void checkGuiRecords(CheckRun& run) {
  const host::Library& library = run.library();
  const host::Address guiAddress = makeUnrouted(library, 0, 2);
  const host::Address otherGui = makeUnrouted(library, 0, 2);
  if (guiAddress == 0 || otherGui == 0) {
    run.fail("makeModule(0, 2) gave no object");
    return;
  }
  for (const host::Address address : {guiAddress, otherGui}) {
    const host::GuiRecordFields record = host::readGuiRecord(library, address);
    if (record.magic != guiRecordMagic) run.fail("the GUI record's magic is not 0x5345504D");
    if (record.version != 1) run.fail("the GUI record's version is " + std::to_string(record.version));
    if (record.dispatcher == 0) run.fail("the GUI record has no dispatcher");
    if (record.hostData != probeHostData) run.fail("the GUI record does not hold hostData unchanged");
    if (record.object == 0) run.fail("the GUI record's object field is null");
    for (const int32_t word : record.reserved) {
      if (word != 0) run.fail("a reserved word of the GUI record is not 0");
    }
  }
  if (guiAddress == otherGui ||
      host::readGuiRecord(library, guiAddress).object == host::readGuiRecord(library, otherGui).object)
    run.fail("two GUI objects share one record or object");
  for (const host::Address address : {guiAddress, otherGui}) {
    const host::Address dispatcher = host::readGuiRecord(library, address).dispatcher;
    if (dispatcher == 0) continue;
    const intptr_t closed = closeRecord(library, address, dispatcher);
    if (closed != 1) run.fail("GUI opcode 1 answered " + std::to_string(closed) + " instead of 1");
  }
}

// One audio object, its record in the layout the host reads, closed again.
void checkAudioRecord(CheckRun& run) {
  const host::Library& library = run.library();
  const host::Address audioAddress = makeUnrouted(library, 0, 1);
  if (audioAddress == 0) {
    run.fail("makeModule(0, 1) gave no object");
    return;
  }
  const host::AudioRecordFields record = host::readAudioRecord(library, audioAddress);
  if (record.magic != audioRecordMagic) run.fail("the audio record's magic is not 0x5345504C");
  if (record.version != 1) run.fail("the audio record's version is " + std::to_string(record.version));
  if (record.hostData != probeHostData) run.fail("the audio record does not hold hostData unchanged");
  if (record.object == 0) run.fail("the audio record's object field is null");
  if (record.reserved1 != 0) run.fail("the audio record's reserved word after object is not 0");
  for (const int32_t word : record.reserved2) {
    if (word != 0) run.fail("a reserved word at the end of the audio record is not 0");
  }
  if (record.dispatcher == 0 || record.processRoutine == 0 || record.eventRoutine == 0) {
    run.fail("the audio record lacks its dispatcher, process routine or event routine");
  }
  if (record.dispatcher != 0) {
    const intptr_t closed = closeRecord(library, audioAddress, record.dispatcher);
    if (closed != 1) run.fail("audio opcode 1 answered " + std::to_string(closed) + " instead of 1");
  }
}

}  // namespace

CheckResult checkMakeModule(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings, CheckRun::Loading::LibraryOnly);
  if (!run.loaded()) return run.result;
  const host::Library& library = run.library();
  warmUp(library);
  const int64_t heapBefore = heapBytesInUse(library);
  checkRefusals(run, heapBefore);
  const int64_t objectRequestsBefore = host::probesOf(library).strayRequests();
  checkGuiRecords(run);
  checkAudioRecord(run);
  const int64_t objectRequests = host::probesOf(library).strayRequests() - objectRequestsBefore;
  if (objectRequests != 0) {
    run.fail("makeModule or closing an unopened object sent " + std::to_string(objectRequests) +
             " requests before the host had the record");
  }
  const int64_t heapEnd = heapBytesInUse(library);
  if (heapBefore >= 0 && heapEnd - heapBefore > heapMeasureNoise(library)) {
    run.fail("objects made and closed again left " + std::to_string(heapEnd - heapBefore) + " bytes allocated");
  }
  return run.finish("refuses 12 bad index/type pairs without allocating; both records well formed");
}

CheckResult checkAudioObject(const std::string& path, const Settings& settings) {
  CheckRun run(path, settings, CheckRun::Loading::LibraryOnly);
  if (!run.loaded()) return run.result;
  const host::Library& library = run.library();
  const int64_t strayBefore = host::probesOf(library).strayRequests();
  for (const int32_t pinCount : {0, 3, -1, 70000}) {
    host::Host host;
    host::AudioModule& audio = host.createAudio(library);
    audio.pinCountAnswer = pinCount;
    const std::string context = pinCount == 0 ? "" : " (the host answering " + std::to_string(pinCount) + " pins)";
    const intptr_t opened = audio.dispatch(code(AudioOpcode::Open));
    if (opened != 0) run.fail("audio opcode 0 answered " + std::to_string(opened) + context);
    const host::AudioRecordFields record = audio.recordFields();
    if (record.processRoutine == 0) {
      run.fail("no process routine after open" + context);
    } else if (pinCount == 0) {
      for (int call = 0; call < 3; ++call) audio.process(0, 64);
    }
    if (pinCount == 0) {
      const intptr_t reply = audio.dispatch(code(AudioOpcode::Opcode13));
      if (reply == 0) {
        run.fail("audio opcode 13 answered no address");
      } else {
        // Four pointer-sized words in the module's memory.
        const auto word = [&](host::Address address, size_t index) {
          return library.readAddress(address + index * library.wordSize());
        };
        const auto replyAddress = static_cast<host::Address>(reply);
        if (word(replyAddress, 0) != 1 || word(replyAddress, 1) != 16 || word(replyAddress, 2) == 0 ||
            word(replyAddress, 3) != 0) {
          run.fail("the reply record of audio opcode 13 is not {1, 16, address, 0}");
        } else if (word(word(replyAddress, 2), 0) != record.processRoutine) {
          run.fail("the process-routine reference of opcode 13 does not name the record's process routine");
        }
      }
      // Whether the module has audio pins is its own affair; the answer is a truth value.
      for (int32_t index = 0; index < 4; ++index) {
        const host::ModuleWords properties(library, 8);
        const intptr_t answer = audio.dispatch(code(AudioOpcode::GetPinProperties), index, 0, properties.address());
        if (answer != 0 && answer != 1) {
          run.fail("audio opcode 6 for pin " + std::to_string(index) + " answered " + std::to_string(answer) +
                   " instead of 0 or 1");
        }
      }
      const std::pair<int32_t, int32_t> calls[] = {{2, 0}, {3, 256}, {4, 0},  {5, 0},  {7, 0},  {8, 0},   {8, 3},
                                                   {9, 0}, {10, 0},  {11, 0}, {12, 0}, {14, 0}, {100, 0}, {-1, 0}};
      for (const auto& [opcode, index] : calls) {
        const intptr_t answer = audio.dispatch(opcode, index, 256, 0, 48000.0f);
        if (answer != 0) run.fail("audio opcode " + std::to_string(opcode) + " answered " + std::to_string(answer));
      }
    }
    if (record.eventRoutine != 0) {
      const host::ModuleWords kindTwo(library, {0, 2, 5, 7, 0, 0, 0, 0});
      const host::ModuleWords unknownKind(library, {0, 99, 0, 0, 0, 0, 0, 0});
      audio.sendEvent(kindTwo.address());
      audio.sendEvent(unknownKind.address());
    }
    for (const host::TranscriptEntry& entry : host.transcript()) {
      const bool offered = entry.opcode == code(AudioRequest::ProcessNotice) ||
                           entry.opcode == code(AudioRequest::GetPinCount) ||
                           entry.opcode == code(AudioRequest::ProcessChanged);
      if (entry.kind == host::TranscriptEntry::Kind::AudioRequest && !offered) {
        run.fail("the audio object sent request " + std::to_string(entry.opcode) + ", which the host does not offer");
      }
    }
    if (audio.processChanges > 1)
      run.fail("ProcessChanged sent " + std::to_string(audio.processChanges) + " times at one open");
    audio.close();
    for (const host::TranscriptEntry& entry : host.transcript()) {
      if (entry.kind == host::TranscriptEntry::Kind::AudioDispatch && entry.opcode == code(AudioOpcode::Close) &&
          entry.result != 1) {
        run.fail("audio opcode 1 answered " + std::to_string(entry.result) + " instead of 1");
      }
    }
  }
  if (host::probesOf(library).strayRequests() != strayBefore)
    run.fail("the audio object sent requests with a record the host never received");
  if (run.passed()) {
    run.result.details =
        "opens with 0, 3, -1 and 70000 host pins; process routine, opcode 13 reply and other opcodes as owed";
  }
  return run.result;
}

}  // namespace zol::semval
