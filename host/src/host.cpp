#include "zol/host/host.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ansi_text.h"
#include "zol/host/module_calls.h"

namespace zol::host {
namespace {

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

// ---- ModuleObject ---------------------------------------------------------------------------------

ModuleObject::~ModuleObject() {
  // A record must never lead to an object that is gone, whatever ended it.
  if (record_ != 0) library_.routeRequests(record_, nullptr);
}

void ModuleObject::make() {
  // The host data is the object's id, which the module stores and never reads.
  Address record = 0;
  {
    const ModuleCall call;
    record = library_.makeModule(0, code(kind_), library_.hostCallback(), static_cast<Address>(id_));
  }
  if (record == 0) {
    throw ObjectRefused(library_.path() + ": makeModule(0, " + std::to_string(code(kind_)) + ") gave no object");
  }
  record_ = record;
  library_.routeRequests(record_, this);
}

void ModuleObject::checkOpen() const {
  if (record_ == 0) {
    throw std::logic_error((kind_ == ObjectKind::Audio ? "audio module " : "module ") + std::to_string(id_) +
                           " is closed");
  }
}

intptr_t ModuleObject::dispatch(int32_t opcode, int32_t index, int32_t value, Address pointer, float floatValue) {
  checkOpen();
  const bool gui = kind_ == ObjectKind::Gui;
  const Address dispatcher =
      gui ? readGuiRecord(library_, record_).dispatcher : readAudioRecord(library_, record_).dispatcher;
  return host_.callDispatcher(gui ? TranscriptEntry::Kind::Dispatch : TranscriptEntry::Kind::AudioDispatch, id_,
                              library_, dispatcher, record_, opcode, index, value, pointer, floatValue);
}

void ModuleObject::close() {
  if (record_ == 0) return;
  // The object is gone after opcode 1 even if the call faulted on the way.
  struct Forget {
    ModuleObject& object;
    ~Forget() {
      object.library_.routeRequests(object.record_, nullptr);
      object.record_ = 0;
    }
  } forget{*this};
  dispatch(code(GuiOpcode::Close));
}

// ---- GuiModule ------------------------------------------------------------------------------------

intptr_t GuiModule::answerRequest(int32_t opcode, int32_t index, int32_t value, Address pointer, float floatValue) {
  return host_.answerGui(*this, opcode, index, value, pointer, floatValue);
}

int32_t GuiModule::findPin(std::string_view indexOrName) const {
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

int32_t GuiModule::intValue(int32_t pin) const { return static_cast<int32_t>(this->pin(pin).storage->bits); }

float GuiModule::floatValue(int32_t pin) const { return std::bit_cast<float>(this->pin(pin).storage->bits); }

const std::string& GuiModule::text(int32_t pin) const { return this->pin(pin).storage->text; }

std::string GuiModule::choices(int32_t pin) const { return wideToAnsi(this->pin(pin).storage->choices); }

std::vector<SavedPin> GuiModule::savePins() const {
  std::vector<SavedPin> saved;
  for (const Pin& pin : pins_) {
    saved.push_back(
        {pin.dataType, pin.direction, pin.name, pin.storage->bits, pin.storage->text, pin.storage->choices});
  }
  return saved;
}

void GuiModule::restorePins(const std::vector<SavedPin>& pins) {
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

void GuiModule::overwritePins(const std::vector<SavedPin>& pins) {
  for (size_t index = 0; index < pins.size() && index < pins_.size(); ++index) {
    PinStorage& storage = *pins_[index].storage;
    storage.bits = pins[index].bits;
    storage.text = pins[index].text;
    storage.choices = pins[index].choices;
  }
}

void GuiModule::tellModules(const std::shared_ptr<PinStorage>& storage, GuiModule* first, int32_t firstPin) {
  if (first != nullptr && first->isOpen()) first->dispatch(code(GuiOpcode::PinChanged), firstPin);
  host_.tellOtherEnds(storage, first, firstPin);
}

void GuiModule::setInt(int32_t pin, int32_t value) {
  const auto& storage = pins_.at(static_cast<size_t>(pin)).storage;
  storage->bits = static_cast<uint32_t>(value);
  tellModules(storage, this, pin);
}

void GuiModule::setFloat(int32_t pin, float value) {
  const auto& storage = pins_.at(static_cast<size_t>(pin)).storage;
  storage->bits = std::bit_cast<uint32_t>(value);
  tellModules(storage, this, pin);
}

void GuiModule::setText(int32_t pin, const std::string& text) {
  const auto& storage = pins_.at(static_cast<size_t>(pin)).storage;
  storage->text = text;
  tellModules(storage, this, pin);
}

void GuiModule::connectList(int32_t pin, const std::u16string& choices, int32_t value) {
  auto storage = std::make_shared<PinStorage>();
  storage->bits = static_cast<uint32_t>(value);
  storage->choices = choices;
  pins_.at(static_cast<size_t>(pin)).storage = storage;
  dispatch(code(GuiOpcode::PinConnected), pin);
}

void GuiModule::connectList(int32_t pin, const std::string& choices, int32_t value) {
  connectList(pin, ansiToWide(choices), value);
}

void GuiModule::changeConnectedChoices(int32_t pin, const std::string& choices) {
  pins_.at(static_cast<size_t>(pin)).storage->choices = ansiToWide(choices);
}

void GuiModule::disconnect(int32_t pin) {
  Pin& held = pins_.at(static_cast<size_t>(pin));
  auto own = std::make_shared<PinStorage>();
  own->bits = held.storage->bits;
  own->text = held.storage->text;
  held.storage = own;
  dispatch(code(GuiOpcode::PinDisconnected), pin);
}

std::vector<PinWrite> GuiModule::takeWrites() {
  std::vector<PinWrite> writes;
  const auto& transcript = host_.transcript_;
  for (; writesTaken_ < transcript.size(); ++writesTaken_) {
    const TranscriptEntry& entry = transcript[writesTaken_];
    if (entry.kind != TranscriptEntry::Kind::Request || entry.module != id()) continue;
    if (auto write = writeOf(entry)) writes.push_back(std::move(*write));
  }
  return writes;
}

std::optional<PinWrite> GuiModule::writeOf(const TranscriptEntry& entry) const {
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
  write.dataType = holdsPin(entry.index) ? pin(entry.index).dataType : -1;
  write.integer = entry.value;
  write.real = entry.floatValue;
  write.text = entry.text;
  return write;
}

// ---- AudioModule ----------------------------------------------------------------------------------

intptr_t AudioModule::answerRequest(int32_t opcode, int32_t index, int32_t value, Address pointer, float floatValue) {
  return host_.answerAudio(*this, opcode, index, value, pointer, floatValue);
}

void AudioModule::process(int32_t offset, int32_t count) {
  checkOpen();
  const AudioRecordFields fields = recordFields();
  DepthScope depth(host_.depth_);
  const ModuleCall call;
  library().callProcessRoutine(fields.processRoutine, fields.object, offset, count);
}

void AudioModule::sendEvent(Address event) {
  checkOpen();
  const AudioRecordFields fields = recordFields();
  DepthScope depth(host_.depth_);
  const ModuleCall call;
  library().callEventRoutine(fields.eventRoutine, fields.object, event);
}

// ---- Host -----------------------------------------------------------------------------------------

Host::Host(ReportMode mode) : reportMode(mode) {}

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

void Host::closeAll() {
  auto closeNamed = [](auto& module) {
    try {
      module.close();
    } catch (const ModuleFault& fault) {
      throw ModuleFault("closing module " + std::to_string(module.id()) + ": " + fault.what(), fault.endlessLoop());
    }
  };
  for (auto& module : modules_) {
    if (module->isOpen()) closeNamed(*module);
  }
  for (auto& module : audioModules_) {
    if (module->isOpen()) closeNamed(*module);
  }
}

Host::~Host() {
  // An emulated module may fault while it closes; the host goes anyway.
  auto closeQuietly = [](auto& module) {
    try {
      module.close();
    } catch (const std::exception&) {
    }
  };
  for (auto& module : modules_) {
    if (module->isOpen()) closeQuietly(*module);
  }
  for (auto& module : audioModules_) {
    if (module->isOpen()) closeQuietly(*module);
  }
}

template <typename Object>
Object& Host::make(std::vector<std::unique_ptr<Object>>& objects, const Library& library) {
  auto object = std::make_unique<Object>(*this, nextId_++, library);
  object->make();
  objects.push_back(std::move(object));
  return *objects.back();
}

GuiModule& Host::create(const Library& library) { return make(modules_, library); }

GuiModule& Host::add(const Library& library) {
  GuiModule& module = create(library);
  module.open(false);
  return module;
}

GuiModule& Host::restore(const Library& library, const std::vector<SavedPin>& pins) {
  GuiModule& module = create(library);
  module.restorePins(pins);
  module.open(true);
  return module;
}

std::vector<GuiModule*> Host::restorePatch(const std::vector<SavedModule>& modules,
                                           const std::vector<SavedWire>& wires) {
  const auto holds = [&](size_t module, int32_t pin) {
    return module < modules.size() && pin >= 0 && static_cast<size_t>(pin) < modules[module].pins.size();
  };
  for (const SavedWire& wire : wires) {
    if (!holds(wire.sourceModule, wire.sourcePin) || !holds(wire.module, wire.pin)) {
      throw std::out_of_range("a wire of the patch leads to a pin the patch does not hold");
    }
  }
  std::vector<GuiModule*> made;
  made.reserve(modules.size());
  for (const SavedModule& saved : modules) {
    GuiModule& module = create(*saved.library);
    module.restorePins(saved.pins);
    made.push_back(&module);
  }
  for (const SavedWire& wire : wires) {
    const auto& source = made[wire.sourceModule]->pins_[static_cast<size_t>(wire.sourcePin)].storage;
    made[wire.module]->pins_[static_cast<size_t>(wire.pin)].storage = source;
  }
  for (GuiModule* module : made) module->open(true);
  return made;
}

AudioModule& Host::createAudio(const Library& library) { return make(audioModules_, library); }

void Host::wire(GuiModule& a, int32_t pinA, GuiModule& b, int32_t pinB) {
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

intptr_t Host::answerGui(GuiModule& module, int32_t opcode, int32_t index, int32_t value, Address pointer,
                         float floatValue) {
  const HostAnswer answering;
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

void Host::afterWrite(GuiModule& module, int32_t pin, bool changed) {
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

void Host::tellOtherEnds(const std::shared_ptr<PinStorage>& storage, const GuiModule* module, int32_t pin) {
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
  const HostAnswer answering;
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

std::vector<PinWrite> Host::takeWrites() {
  std::vector<PinWrite> writes;
  for (; writesTaken_ < transcript_.size(); ++writesTaken_) {
    const TranscriptEntry& entry = transcript_[writesTaken_];
    if (entry.kind != TranscriptEntry::Kind::Request) continue;
    const auto found = std::find_if(modules_.begin(), modules_.end(),
                                    [&](const auto& module) { return module->id() == entry.module; });
    if (found == modules_.end()) continue;
    if (auto write = (*found)->writeOf(entry)) writes.push_back(std::move(*write));
  }
  return writes;
}

}  // namespace zol::host
