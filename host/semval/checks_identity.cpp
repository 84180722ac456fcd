// Identity and boundary: the exports, the properties record, the about text, makeModule's records
// and refusals, and the audio object.
#include <climits>
#include <cstddef>
#include <cstring>

#include "check_families.h"
#include "check_support.h"
#include "heap_usage.h"
#include "host.h"
#include "identity_rules.h"
#include "module_properties.h"
#include "protocol.h"

namespace zol::semval {
namespace {

// A callback that only counts: the host has not been handed the record yet.
int countedRequests = 0;
intptr_t ZOL_CDECL countingCallback(void*, int32_t, int32_t, int32_t, void*, float) {
  ++countedRequests;
  return 0;
}

}  // namespace

CheckResult checkExports(const std::string& path, const Settings&) {
  CheckResult result;
  std::string error;
  auto library = host::Library::load(path, error);
  if (!library) {
    fail(result, error);
    return result;
  }
  result.details = "getModuleProperties and makeModule are exported";
  return result;
}

CheckResult checkProperties(const std::string& path, const Settings&) {
  CheckResult result;
  std::string error;
  auto library = host::Library::load(path, error);
  if (!library) {
    fail(result, error);
    return result;
  }
  constexpr unsigned char pattern = 0xA5;
  constexpr size_t slack = 64;  // bytes after the record, to catch writes past its end
  const size_t sdkOffset = offsetof(ModuleProperties, sdkVersion);
  const auto fieldBytes = [&](size_t offset) { return offset >= sdkOffset && offset < sdkOffset + sizeof(int32_t); };
  for (const int32_t index : {1, 2, -1, 7, 1000, INT_MAX, INT_MIN, 0}) {
    alignas(ModuleProperties) unsigned char buffer[sizeof(ModuleProperties) + slack];
    std::memset(buffer, pattern, sizeof(buffer));
    auto* properties = reinterpret_cast<ModuleProperties*>(buffer);
    const int32_t answer = library->getModuleProperties()(index, properties);
    const std::string call = "getModuleProperties(" + std::to_string(index) + ")";
    if (properties->sdkVersion != sdkVersion) {
      fail(result, call + " wrote sdkVersion " + std::to_string(properties->sdkVersion) + " instead of 2230");
    }
    for (size_t offset = 0; offset < sizeof(buffer); ++offset) {
      if (fieldBytes(offset)) continue;
      const bool ownField = index == 0 && offset < offsetof(ModuleProperties, hostOwned1);
      if (ownField) continue;
      const bool padding = offset >= sdkOffset + sizeof(int32_t) && offset < sizeof(ModuleProperties);
      if (buffer[offset] != pattern && !padding) {
        fail(result, call + " wrote byte " + std::to_string(offset) + " of the record" +
                         (offset >= sizeof(ModuleProperties) ? ", past its end" : ", which is not its to write"));
        break;
      }
    }
    if (index != 0) {
      if (answer != 0) fail(result, call + " answered " + std::to_string(answer) + " instead of 0");
      continue;
    }
    if (answer != 1) fail(result, call + " answered " + std::to_string(answer) + " instead of 1");
    if (properties->name == nullptr || properties->id == nullptr || properties->about == nullptr) {
      fail(result, call + " left name, id or about without a text");
      continue;
    }
    const std::string name = properties->name;
    if (name != properties->id)
      fail(result, "the id \"" + std::string(properties->id) + "\" differs from the name \"" + name + "\"");
    if (!isConverterName(name))
      fail(result, "the name \"" + name + "\" is not of the form \"ZOL Gui<type>2Gui<type>\"");
    const std::string expected = expectedModuleName(path);
    if (!expected.empty() && expected != name) {
      fail(result, "the file promises the module \"" + expected + "\" but it is named \"" + name + "\"");
    } else if (expected.empty()) {
      note(result, "the file name follows no deliverable pattern, so the name was not compared with it");
    }
    ModuleProperties again{};
    library->getModuleProperties()(0, &again);
    if (again.name != properties->name || again.about != properties->about) {
      fail(result, "the texts move between calls: they must be constants of the library");
    }
    if (result.outcome == Outcome::Passed) result.details = "\"" + name + "\", sdk version 2230 for every index";
  }
  return result;
}

CheckResult checkAboutText(const std::string& path, const Settings&) {
  CheckResult result;
  std::string error;
  auto library = host::Library::load(path, error);
  if (!library) {
    fail(result, error);
    return result;
  }
  const std::string about = library->aboutText();
  const auto problems = aboutTextProblems(about, library->moduleName());
  for (const std::string& problem : problems) fail(result, problem);
  if (problems.empty()) {
    const size_t firstLine = about.find('\n');
    result.details = "well formed: \"" + about.substr(0, firstLine) + "\"";
  }
  return result;
}

CheckResult checkMakeModule(const std::string& path, const Settings&) {
  CheckResult result;
  std::string error;
  auto library = host::Library::load(path, error);
  if (!library) {
    fail(result, error);
    return result;
  }
  const auto makeModule = library->makeModule();
  auto* const hostData = reinterpret_cast<void*>(static_cast<uintptr_t>(0x5EED0F00u));
  const auto closeRecord = [](void* record, HostCallback dispatcher) {
    return dispatcher != nullptr ? dispatcher(record, code(GuiOpcode::Close), 0, 0, nullptr, 0.0f) : 0;
  };

  // Warm up whatever the library sets up once, so that the heap can be compared afterwards.
  for (const int32_t type : {1, 2}) {
    void* record = makeModule(0, type, &countingCallback, hostData);
    if (record == nullptr) continue;
    closeRecord(record, type == 2 ? static_cast<GuiPlugRecord*>(record)->dispatcher
                                  : static_cast<AudioPlugRecord*>(record)->dispatcher);
  }

  const int64_t heapBefore = heapBytesInUse();
  countedRequests = 0;
  const std::pair<int32_t, int32_t> refused[] = {{1, 2}, {1, 1}, {-1, 2}, {INT_MAX, 2}, {INT_MIN, 1}, {2, 0},
                                                 {0, 0}, {0, 3}, {0, -1}, {0, INT_MAX}, {0, INT_MIN}, {0, 100}};
  for (const auto& [index, type] : refused) {
    void* record = makeModule(index, type, &countingCallback, hostData);
    if (record != nullptr) {
      fail(result,
           "makeModule(" + std::to_string(index) + ", " + std::to_string(type) + ") gave an object instead of null");
    }
  }
  const int64_t heapAfter = heapBytesInUse();
  if (countedRequests != 0)
    fail(result, "refusing makeModule calls sent " + std::to_string(countedRequests) + " requests");
  if (heapBefore >= 0 && heapAfter - heapBefore > heapMeasureNoise()) {
    fail(result, "refusing makeModule calls left " + std::to_string(heapAfter - heapBefore) + " bytes allocated");
  }

  countedRequests = 0;
  void* guiAddress = makeModule(0, 2, &countingCallback, hostData);
  void* otherGui = makeModule(0, 2, &countingCallback, hostData);
  if (guiAddress == nullptr || otherGui == nullptr) {
    fail(result, "makeModule(0, 2) gave no object");
  } else {
    for (void* address : {guiAddress, otherGui}) {
      const auto* record = static_cast<const GuiPlugRecord*>(address);
      if (record->magic != guiRecordMagic) fail(result, "the GUI record's magic is not 0x5345504D");
      if (record->version != 1) fail(result, "the GUI record's version is " + std::to_string(record->version));
      if (record->dispatcher == nullptr) fail(result, "the GUI record has no dispatcher");
      if (record->hostData != hostData) fail(result, "the GUI record does not hold hostData unchanged");
      if (record->object == nullptr) fail(result, "the GUI record's object field is null");
      for (const int32_t word : record->reserved) {
        if (word != 0) fail(result, "a reserved word of the GUI record is not 0");
      }
    }
    const auto* first = static_cast<const GuiPlugRecord*>(guiAddress);
    const auto* second = static_cast<const GuiPlugRecord*>(otherGui);
    if (guiAddress == otherGui || first->object == second->object)
      fail(result, "two GUI objects share one record or object");
    for (void* address : {guiAddress, otherGui}) {
      auto* record = static_cast<GuiPlugRecord*>(address);
      if (record->dispatcher == nullptr) continue;
      const intptr_t closed = closeRecord(record, record->dispatcher);
      if (closed != 1) fail(result, "GUI opcode 1 answered " + std::to_string(closed) + " instead of 1");
    }
  }
  void* audioAddress = makeModule(0, 1, &countingCallback, hostData);
  if (audioAddress == nullptr) {
    fail(result, "makeModule(0, 1) gave no object");
  } else {
    auto* record = static_cast<AudioPlugRecord*>(audioAddress);
    if (record->magic != audioRecordMagic) fail(result, "the audio record's magic is not 0x5345504C");
    if (record->version != 1) fail(result, "the audio record's version is " + std::to_string(record->version));
    if (record->hostData != hostData) fail(result, "the audio record does not hold hostData unchanged");
    if (record->object == nullptr) fail(result, "the audio record's object field is null");
    if (record->reserved1 != 0) fail(result, "the audio record's reserved word at offset 16 is not 0");
    for (const int32_t word : record->reserved2) {
      if (word != 0) fail(result, "a reserved word at the end of the audio record is not 0");
    }
    if (record->dispatcher == nullptr || record->processRoutine == nullptr || record->eventRoutine == nullptr) {
      fail(result, "the audio record lacks its dispatcher, process routine or event routine");
    }
    if (record->dispatcher != nullptr) {
      const intptr_t closed = closeRecord(record, record->dispatcher);
      if (closed != 1) fail(result, "audio opcode 1 answered " + std::to_string(closed) + " instead of 1");
    }
  }
  if (countedRequests != 0) {
    fail(result, "makeModule or closing an unopened object sent " + std::to_string(countedRequests) +
                     " requests before the host had the record");
  }
  const int64_t heapEnd = heapBytesInUse();
  if (heapBefore >= 0 && heapEnd - heapBefore > heapMeasureNoise()) {
    fail(result, "objects made and closed again left " + std::to_string(heapEnd - heapBefore) + " bytes allocated");
  }
  if (result.outcome == Outcome::Passed) {
    result.details = "refuses 12 bad index/type pairs without allocating; both records well formed";
  }
  return result;
}

CheckResult checkAudioObject(const std::string& path, const Settings&) {
  CheckResult result;
  std::string error;
  auto library = host::Library::load(path, error);
  if (!library) {
    fail(result, error);
    return result;
  }
  const int64_t strayBefore = host::strayRequestCount();
  for (const int32_t pinCount : {0, 3, -1, 70000}) {
    host::Host host;
    host::AudioModule& audio = host.createAudio(*library);
    audio.pinCountAnswer = pinCount;
    const std::string context = pinCount == 0 ? "" : " (the host answering " + std::to_string(pinCount) + " pins)";
    const intptr_t opened = audio.dispatch(code(AudioOpcode::Open));
    if (opened != 0) fail(result, "audio opcode 0 answered " + std::to_string(opened) + context);
    AudioPlugRecord* record = audio.record();
    if (record->processRoutine == nullptr) {
      fail(result, "no process routine after open" + context);
    } else if (pinCount == 0) {
      const int before = audio.processNotices;
      for (int call = 0; call < 3; ++call) record->processRoutine(record->object, 0, 64);
      if (audio.processNotices - before != 3) {
        fail(result, "3 calls of the process routine sent " + std::to_string(audio.processNotices - before) +
                         " ProcessNotice requests instead of 3");
      }
    }
    if (pinCount == 0) {
      const intptr_t reply = audio.dispatch(code(AudioOpcode::Opcode13));
      if (reply == 0) {
        fail(result, "audio opcode 13 answered no address");
      } else {
        const auto* words = reinterpret_cast<const intptr_t*>(reply);
        if (words[0] != 1 || words[1] != 16 || words[2] == 0 || words[3] != 0) {
          fail(result, "the reply record of audio opcode 13 is not {1, 16, address, 0}");
        } else if (*reinterpret_cast<const intptr_t*>(words[2]) != reinterpret_cast<intptr_t>(record->processRoutine)) {
          fail(result, "the process-routine reference of opcode 13 does not name the record's process routine");
        }
      }
      for (int32_t index = 0; index < 4; ++index) {
        intptr_t properties[8] = {};
        const intptr_t answer = audio.dispatch(code(AudioOpcode::GetPinProperties), index, 0, properties);
        if (answer != 0)
          fail(result, "audio opcode 6 for pin " + std::to_string(index) + " answered " + std::to_string(answer));
      }
      const std::pair<int32_t, int32_t> calls[] = {{2, 0}, {3, 256}, {4, 0},  {5, 0},  {7, 0},  {8, 0},   {8, 3},
                                                   {9, 0}, {10, 0},  {11, 0}, {12, 0}, {14, 0}, {100, 0}, {-1, 0}};
      for (const auto& [opcode, index] : calls) {
        const intptr_t answer = audio.dispatch(opcode, index, 256, nullptr, 48000.0f);
        if (answer != 0) fail(result, "audio opcode " + std::to_string(opcode) + " answered " + std::to_string(answer));
      }
    }
    if (record->eventRoutine != nullptr) {
      intptr_t kindTwo[8] = {0, 2, 5, 7, 0, 0, 0, 0};
      intptr_t unknownKind[8] = {0, 99, 0, 0, 0, 0, 0, 0};
      record->eventRoutine(record->object, kindTwo);
      record->eventRoutine(record->object, unknownKind);
    }
    for (const host::TranscriptEntry& entry : host.transcript()) {
      const bool offered = entry.opcode == code(AudioRequest::ProcessNotice) ||
                           entry.opcode == code(AudioRequest::GetPinCount) ||
                           entry.opcode == code(AudioRequest::ProcessChanged);
      if (entry.kind == host::TranscriptEntry::Kind::AudioRequest && !offered) {
        fail(result,
             "the audio object sent request " + std::to_string(entry.opcode) + ", which the host does not offer");
      }
    }
    if (audio.processChanges > 1)
      fail(result, "ProcessChanged sent " + std::to_string(audio.processChanges) + " times at one open");
    audio.close();
    for (const host::TranscriptEntry& entry : host.transcript()) {
      if (entry.kind == host::TranscriptEntry::Kind::AudioDispatch && entry.opcode == code(AudioOpcode::Close) &&
          entry.result != 1) {
        fail(result, "audio opcode 1 answered " + std::to_string(entry.result) + " instead of 1");
      }
    }
  }
  if (host::strayRequestCount() != strayBefore)
    fail(result, "the audio object sent requests with a record the host never received");
  if (result.outcome == Outcome::Passed) {
    result.details =
        "opens with 0, 3, -1 and 70000 host pins; process routine, opcode 13 reply and other opcodes as owed";
  }
  return result;
}

}  // namespace zol::semval
