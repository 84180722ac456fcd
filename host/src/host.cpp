#include "zol/host/host.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include "ansi_text.h"
#include "zol/host/module_calls.h"

namespace zol::host {
namespace {

// Which host and object a record belongs to; records are what modules pass to the callback.
struct Endpoint {
  Host* host = nullptr;
  Module* module = nullptr;
  AudioModule* audioModule = nullptr;
};

// A record is known by the address space it lives in and its address there: emulated modules each
// have their own space, in which the same address may occur again.
using RecordKey = std::pair<const void*, Address>;

std::map<RecordKey, Endpoint>& endpoints() {
  static std::map<RecordKey, Endpoint> registry;
  return registry;
}

int64_t& strayRequests() {
  static int64_t count = 0;
  return count;
}

// Every library routes its modules' requests here.
intptr_t answerRequest(const void* space, Address record, int32_t opcode, int32_t index, int32_t value, Address pointer,
                       float floatValue) {
  const HostAnswer answering;
  const auto found = endpoints().find({space, record});
  if (found == endpoints().end()) {
    ++strayRequests();  // no host to blame it on; callers compare the count before and after
    return 0;
  }
  const Endpoint& endpoint = found->second;
  if (endpoint.module != nullptr) {
    return endpoint.host->answerGui(*endpoint.module, opcode, index, value, pointer, floatValue);
  }
  return endpoint.host->answerAudio(*endpoint.audioModule, opcode, index, value, pointer, floatValue);
}

// The depth of calls into modules, kept right however a call ends: a call into an emulated module
// may end with a fault.
class DepthScope {
public:
  explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
  ~DepthScope() { --depth_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

private:
  int& depth_;
};

}  // namespace

int64_t strayRequestCount() { return strayRequests(); }

// ---- Module ---------------------------------------------------------------------------------------

Module::Module(Host& host, int id, const Library& library) : host_(host), id_(id), library_(library) {}

int32_t Module::findPin(std::string_view indexOrName) const {
  int32_t index = -1;
  const auto* end = indexOrName.data() + indexOrName.size();
  const auto parsed = std::from_chars(indexOrName.data(), end, index);
  if (!indexOrName.empty() && parsed.ec == std::errc() && parsed.ptr == end) return holdsPin(index) ? index : -1;
  int32_t found = -1;
  for (int32_t i = 0; i < pinCount(); ++i) {
    if (pins_[static_cast<size_t>(i)].name == indexOrName) {
      if (found != -1) return -1;  // ambiguous
      found = i;
    }
  }
  return found;
}

int32_t Module::intValue(int32_t pin) const { return static_cast<int32_t>(this->pin(pin).storage->bits); }

float Module::floatValue(int32_t pin) const { return std::bit_cast<float>(this->pin(pin).storage->bits); }

const std::string& Module::text(int32_t pin) const { return this->pin(pin).storage->text; }

std::string Module::choices(int32_t pin) const { return wideToAnsi(this->pin(pin).storage->choices); }

std::vector<SavedPin> Module::savePins() const {
  std::vector<SavedPin> saved;
  for (const Pin& pin : pins_) {
    saved.push_back(
        {pin.dataType, pin.direction, pin.name, pin.storage->bits, pin.storage->text, pin.storage->choices});
  }
  return saved;
}

void Module::restorePins(const std::vector<SavedPin>& pins) {
  pins_.clear();
  for (const SavedPin& saved : pins) {
    Pin pin;
    pin.dataType = saved.dataType;
    pin.direction = saved.direction;
    pin.name = saved.name;
    pin.storage->bits = saved.bits;
    pin.storage->text = saved.text;
    pin.storage->choices = saved.choices;
    pins_.push_back(std::move(pin));
  }
}

intptr_t Module::dispatch(int32_t opcode, int32_t index, int32_t value, Address pointer, float floatValue) {
  if (record_ == 0) throw std::logic_error("module " + std::to_string(id_) + " is closed");
  return host_.callDispatcher(TranscriptEntry::Kind::Dispatch, id_, library_,
                              readGuiRecord(library_, record_).dispatcher, record_, opcode, index, value, pointer,
                              floatValue);
}

void Module::close() {
  if (record_ == 0) return;
  const Address record = record_;
  // The object is gone after opcode 1 even if the call faulted on the way.
  struct Forget {
    Module& module;
    Address record;
    ~Forget() {
      endpoints().erase({module.library_.space(), record});
      module.record_ = 0;
    }
  } forget{*this, record};
  dispatch(code(GuiOpcode::Close));
}

void Module::overwritePins(const std::vector<SavedPin>& pins) {
  for (size_t index = 0; index < pins.size() && index < pins_.size(); ++index) {
    PinStorage& storage = *pins_[index].storage;
    storage.bits = pins[index].bits;
    storage.text = pins[index].text;
    storage.choices = pins[index].choices;
  }
}

void Module::tellModules(const std::shared_ptr<PinStorage>& storage, Module* first, int32_t firstPin) {
  if (first != nullptr && first->isOpen()) first->dispatch(code(GuiOpcode::PinChanged), firstPin);
  host_.tellOtherEnds(storage, first, firstPin);
}

void Module::setInt(int32_t pin, int32_t value) {
  const auto& storage = pins_.at(static_cast<size_t>(pin)).storage;
  storage->bits = static_cast<uint32_t>(value);
  tellModules(storage, this, pin);
}

void Module::setFloat(int32_t pin, float value) {
  const auto& storage = pins_.at(static_cast<size_t>(pin)).storage;
  storage->bits = std::bit_cast<uint32_t>(value);
  tellModules(storage, this, pin);
}

void Module::setText(int32_t pin, const std::string& text) {
  const auto& storage = pins_.at(static_cast<size_t>(pin)).storage;
  storage->text = text;
  tellModules(storage, this, pin);
}

void Module::connectList(int32_t pin, const std::u16string& choices, int32_t value) {
  auto storage = std::make_shared<PinStorage>();
  storage->bits = static_cast<uint32_t>(value);
  storage->choices = choices;
  pins_.at(static_cast<size_t>(pin)).storage = storage;
  dispatch(code(GuiOpcode::PinConnected), pin);
}

void Module::connectList(int32_t pin, const std::string& choices, int32_t value) {
  connectList(pin, ansiToWide(choices), value);
}

void Module::changeConnectedChoices(int32_t pin, const std::string& choices) {
  pins_.at(static_cast<size_t>(pin)).storage->choices = ansiToWide(choices);
}

void Module::disconnect(int32_t pin) {
  Pin& held = pins_.at(static_cast<size_t>(pin));
  auto own = std::make_shared<PinStorage>();
  own->bits = held.storage->bits;
  own->text = held.storage->text;
  held.storage = own;
  dispatch(code(GuiOpcode::PinDisconnected), pin);
}

std::vector<PinWrite> Module::takeWrites() {
  std::vector<PinWrite> writes;
  const auto& transcript = host_.transcript_;
  for (; writesTaken_ < transcript.size(); ++writesTaken_) {
    const TranscriptEntry& entry = transcript[writesTaken_];
    if (entry.kind != TranscriptEntry::Kind::Request || entry.module != id_) continue;
    if (auto write = host_.writeOf(entry, *this)) writes.push_back(std::move(*write));
  }
  return writes;
}

// ---- AudioModule ----------------------------------------------------------------------------------

intptr_t AudioModule::dispatch(int32_t opcode, int32_t index, int32_t value, Address pointer, float floatValue) {
  if (record_ == 0) throw std::logic_error("audio module " + std::to_string(id_) + " is closed");
  return host_.callDispatcher(TranscriptEntry::Kind::AudioDispatch, id_, library_, recordFields().dispatcher, record_,
                              opcode, index, value, pointer, floatValue);
}

void AudioModule::process(int32_t offset, int32_t count) {
  if (record_ == 0) throw std::logic_error("audio module " + std::to_string(id_) + " is closed");
  const AudioRecordFields fields = recordFields();
  DepthScope depth(host_.depth_);
  const ModuleCall call;
  library_.callProcessRoutine(fields.processRoutine, fields.object, offset, count);
}

void AudioModule::sendEvent(Address event) {
  if (record_ == 0) throw std::logic_error("audio module " + std::to_string(id_) + " is closed");
  const AudioRecordFields fields = recordFields();
  DepthScope depth(host_.depth_);
  const ModuleCall call;
  library_.callEventRoutine(fields.eventRoutine, fields.object, event);
}

void AudioModule::close() {
  if (record_ == 0) return;
  const Address record = record_;
  struct Forget {
    AudioModule& module;
    Address record;
    ~Forget() {
      endpoints().erase({module.library_.space(), record});
      module.record_ = 0;
    }
  } forget{*this, record};
  dispatch(code(AudioOpcode::Close));
}

// ---- Host -----------------------------------------------------------------------------------------

Host::Host(ReportMode mode) : reportMode(mode) { setRequestHandler(&answerRequest); }

TranscriptEntry Host::callEntry(TranscriptEntry::Kind kind, int module, int32_t opcode, int32_t index, int32_t value,
                                float floatValue) const {
  TranscriptEntry entry;
  entry.kind = kind;
  entry.module = module;
  entry.opcode = opcode;
  entry.index = index;
  entry.value = value;
  entry.floatValue = floatValue;
  entry.depth = depth_;
  return entry;
}

intptr_t Host::callDispatcher(TranscriptEntry::Kind kind, int module, const Library& library, Address dispatcher,
                              Address record, int32_t opcode, int32_t index, int32_t value, Address pointer,
                              float floatValue) {
  const size_t position = transcript_.size();
  transcript_.push_back(callEntry(kind, module, opcode, index, value, floatValue));
  intptr_t result = 0;
  {
    DepthScope depth(depth_);
    const ModuleCall call;
    result = library.callDispatcher(dispatcher, record, opcode, index, value, pointer, floatValue);
  }
  transcript_[position].result = result;
  return result;
}

Host::~Host() {
  // An emulated module may fault while it closes; the host goes anyway, and says so.
  auto closeQuietly = [](auto& module) {
    try {
      module.close();
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "closing module %d: %s\n", module.id(), failure.what());
    }
  };
  for (auto& module : modules_) {
    if (module->isOpen()) closeQuietly(*module);
  }
  for (auto& module : audioModules_) {
    if (module->record() != 0) closeQuietly(*module);
  }
}

// The host data the host gives makeModule: the object's id, which the module stores and never reads.
Module& Host::create(const Library& library) {
  auto module = std::make_unique<Module>(*this, nextId_++, library);
  Address record = 0;
  {
    const ModuleCall call;
    record = library.makeModule(0, code(ObjectKind::Gui), library.hostCallback(), static_cast<Address>(module->id()));
  }
  if (record == 0) throw ObjectRefused(library.path() + ": makeModule(0, 2) gave no object");
  module->record_ = record;
  endpoints()[{library.space(), record}] = Endpoint{this, module.get(), nullptr};
  modules_.push_back(std::move(module));
  return *modules_.back();
}

Module& Host::add(const Library& library) {
  Module& module = create(library);
  module.open(false);
  return module;
}

Module& Host::restore(const Library& library, const std::vector<SavedPin>& pins) {
  Module& module = create(library);
  module.restorePins(pins);
  module.open(true);
  return module;
}

AudioModule& Host::createAudio(const Library& library) {
  auto module = std::make_unique<AudioModule>(*this, nextId_++, library);
  Address record = 0;
  {
    const ModuleCall call;
    record = library.makeModule(0, code(ObjectKind::Audio), library.hostCallback(), static_cast<Address>(module->id()));
  }
  if (record == 0) throw ObjectRefused(library.path() + ": makeModule(0, 1) gave no object");
  module->record_ = record;
  endpoints()[{library.space(), record}] = Endpoint{this, nullptr, module.get()};
  audioModules_.push_back(std::move(module));
  return *audioModules_.back();
}

void Host::wire(Module& a, int32_t pinA, Module& b, int32_t pinB) {
  b.pins_.at(static_cast<size_t>(pinB)).storage = a.pins_.at(static_cast<size_t>(pinA)).storage;
  a.dispatch(code(GuiOpcode::PinConnected), pinA);
  b.dispatch(code(GuiOpcode::PinConnected), pinB);
}

void Host::fault(HostFault fault) {
  TranscriptEntry entry;
  entry.kind = TranscriptEntry::Kind::Note;
  entry.module = fault.module;
  entry.text = fault.message;
  entry.depth = depth_;
  transcript_.push_back(entry);
  faults_.push_back(std::move(fault));
}

intptr_t Host::answerGui(Module& module, int32_t opcode, int32_t index, int32_t value, Address pointer,
                         float floatValue) {
  const Library& library = module.library();
  TranscriptEntry entry = callEntry(TranscriptEntry::Kind::Request, module.id(), opcode, index, value, floatValue);
  const bool carriesText = opcode == code(GuiRequest::SetText) || opcode == code(GuiRequest::SetChoices) ||
                           opcode == code(GuiRequest::RegisterPin);
  if (carriesText) {
    if (pointer == 0) {
      fault({HostFault::Kind::MissingText, module.id(), opcode, index,
             "request " + std::to_string(opcode) + " for pin " + std::to_string(index) + " without a text"});
    } else {
      entry.text = library.readText(pointer);
    }
  }
  const size_t position = transcript_.size();
  transcript_.push_back(entry);
  auto answer = [&](intptr_t result) {
    transcript_[position].result = result;
    return result;
  };

  if (opcode == code(GuiRequest::RegisterPin)) {
    Pin pin;
    pin.dataType = index;
    pin.direction = value;
    pin.name = entry.text;
    module.pins_.push_back(std::move(pin));
    return answer(0);
  }
  if (!isPinRequest(opcode)) return answer(0);
  if (!module.holdsPin(index)) return answer(-1);  // a pin an older patch did not have
  Pin& pin = module.pins_[static_cast<size_t>(index)];
  PinStorage& storage = *pin.storage;
  if (requestFaults != nullptr && isFailableRequest(opcode)) {
    const AnsweredRequest asked{module.id(), opcode, index, value, pointer != 0};
    if (const auto failing = requestFaults->failingAnswer(asked)) {
      transcript_[position].injected = true;
      return answer(giveFailingAnswer(*failing, asked, library, pointer, storage.choices));
    }
  }

  switch (static_cast<GuiRequest>(opcode)) {
    case GuiRequest::GetValue:
      if (pointer != 0) library.write(pointer, &storage.bits, sizeof(storage.bits));
      return answer(0);
    case GuiRequest::SetValue: {
      const uint32_t bits =
          pin.dataType == code(PinDataType::Float) ? std::bit_cast<uint32_t>(floatValue) : static_cast<uint32_t>(value);
      const bool changed = bits != storage.bits;
      storage.bits = bits;
      answer(0);
      afterWrite(module, index, changed);
      return 0;
    }
    case GuiRequest::GetText: return answer(static_cast<intptr_t>(library.lendText(storage.text)));
    case GuiRequest::SetText: {
      const bool changed = entry.text != storage.text;
      storage.text = entry.text;
      answer(0);
      afterWrite(module, index, changed);
      return 0;
    }
    case GuiRequest::SetChoices: storage.choices = ansiToWide(entry.text); return answer(0);
    case GuiRequest::GetChoices: {
      if (value <= 0 || pointer == 0) return answer(static_cast<intptr_t>(storage.choices.size() + 1));
      const size_t units = std::min(storage.choices.size(), static_cast<size_t>(value) - 1);
      std::u16string written = storage.choices.substr(0, units);
      written.push_back(u'\0');
      library.write(pointer, written.data(), written.size() * sizeof(WideChar));
      return answer(0);
    }
    default: return answer(0);
  }
}

void Host::afterWrite(Module& module, int32_t pin, bool changed) {
  const bool reportBack = reportMode == ReportMode::Always || (reportMode == ReportMode::OnChange && changed);
  if (!reportBack && !changed) return;
  if (depth_ >= maxDepth) {
    fault({HostFault::Kind::ReportLoop, module.id(), code(GuiRequest::SetValue), pin,
           "reports nested deeper than " + std::to_string(maxDepth) + " calls: a report loop"});
    return;
  }
  const auto storage = module.pins_[static_cast<size_t>(pin)].storage;
  if (reportBack && module.isOpen()) module.dispatch(code(GuiOpcode::PinChanged), pin);
  if (changed) tellOtherEnds(storage, &module, pin);
}

void Host::tellOtherEnds(const std::shared_ptr<PinStorage>& storage, const Module* module, int32_t pin) {
  for (const auto& other : modules_) {
    if (!other->isOpen()) continue;
    for (int32_t index = 0; index < other->pinCount(); ++index) {
      if (other.get() == module && index == pin) continue;
      if (other->pins_[static_cast<size_t>(index)].storage == storage) {
        other->dispatch(code(GuiOpcode::PinChanged), index);
      }
    }
  }
}

intptr_t Host::answerAudio(AudioModule& module, int32_t opcode, int32_t index, int32_t value, Address pointer,
                           float floatValue) {
  TranscriptEntry entry = callEntry(TranscriptEntry::Kind::AudioRequest, module.id(), opcode, index, value, floatValue);
  static_cast<void>(pointer);
  intptr_t result = 0;
  switch (opcode) {
    case code(AudioRequest::GetPinCount): result = module.pinCountAnswer; break;
    case code(AudioRequest::ProcessNotice): ++module.processNotices; break;
    case code(AudioRequest::ProcessChanged): ++module.processChanges; break;
    default: break;
  }
  entry.result = result;
  transcript_.push_back(entry);
  return result;
}

std::optional<PinWrite> Host::writeOf(const TranscriptEntry& entry, const Module& module) const {
  PinWrite write;
  switch (entry.opcode) {
    case code(GuiRequest::SetValue): write.kind = PinWrite::Kind::Value; break;
    case code(GuiRequest::SetText): write.kind = PinWrite::Kind::Text; break;
    case code(GuiRequest::SetChoices): write.kind = PinWrite::Kind::Choices; break;
    default: return std::nullopt;
  }
  write.module = entry.module;
  write.pin = entry.index;
  write.pinHeld = entry.result != -1;
  write.dataType = module.holdsPin(entry.index) ? module.pin(entry.index).dataType : -1;
  write.integer = entry.value;
  write.real = entry.floatValue;
  write.text = entry.text;
  return write;
}

std::vector<PinWrite> Host::takeWrites() {
  std::vector<PinWrite> writes;
  for (; writesTaken_ < transcript_.size(); ++writesTaken_) {
    const TranscriptEntry& entry = transcript_[writesTaken_];
    if (entry.kind != TranscriptEntry::Kind::Request) continue;
    const auto found = std::find_if(modules_.begin(), modules_.end(),
                                    [&](const auto& module) { return module->id() == entry.module; });
    if (found == modules_.end()) continue;
    if (auto write = writeOf(entry, **found)) writes.push_back(std::move(*write));
  }
  return writes;
}

}  // namespace zol::host
