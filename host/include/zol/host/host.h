// The stand-in host: creates module objects from loaded libraries, answers their requests, holds
// their pins, wires pins of different modules together, and lets a test or a person act as the user.
// Single-threaded, like the real host. Owns its module objects and closes them when it goes; the
// libraries must outlive it. Every request and every call into a module is kept in order in a
// transcript.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "protocol.h"
#include "zol/host/library.h"
#include "zol/host/module_records.h"
#include "zol/host/request_faults.h"

namespace zol::host {

// How the host reports a module's own SetValue or SetText back to it (dispatcher opcode 7).
enum class ReportMode { Always, OnChange, Never };

// What a pin holds. Pins wired together share one storage.
struct PinStorage {
  uint32_t bits = 0;  // the int32 value of list, bool and int pins, the float bits of float pins
  std::string text;
  std::u16string choices;
};

struct Pin {
  int32_t dataType = 0;
  int32_t direction = 0;
  std::string name;
  std::shared_ptr<PinStorage> storage = std::make_shared<PinStorage>();
};

// A pin as a previous instance left it, to open a module restored from a patch.
struct SavedPin {
  int32_t dataType = 0;
  int32_t direction = 0;
  std::string name;
  uint32_t bits = 0;
  std::string text;
  std::u16string choices;
};

// A module of a saved patch: the library it comes from and the pins the host held for it.
struct SavedModule {
  const Library* library = nullptr;
  std::vector<SavedPin> pins;
};

// A wire of a saved patch: pin `pin` of module `module` shares what pin `sourcePin` of module
// `sourceModule` holds. Modules are numbered by their place in the patch, from 0.
struct SavedWire {
  size_t sourceModule = 0;
  int32_t sourcePin = 0;
  size_t module = 0;
  int32_t pin = 0;
};

// One line of the transcript.
struct TranscriptEntry {
  enum class Kind { Request, Dispatch, AudioRequest, AudioDispatch, Note };
  Kind kind = Kind::Request;
  int module = 0;  // the module's id in its host
  int32_t opcode = 0;
  int32_t index = 0;
  int32_t value = 0;
  float floatValue = 0.0f;
  std::string text;  // the text a request carried, or the note
  intptr_t result = 0;
  int depth = 0;          // how deeply nested in calls into modules
  bool injected = false;  // a request that a RequestFaults answered in the host's place
};

// One request of a module that changed what the host holds for a pin, as values and texts.
struct PinWrite {
  enum class Kind { Value, Text, Choices };
  int module = 0;  // the module's id in its host
  int32_t pin = 0;
  Kind kind = Kind::Value;
  bool pinHeld = true;    // false: the host holds no such pin (a patch older than the pin)
  int32_t dataType = -1;  // the held pin's data type code, -1 when not held
  int32_t integer = 0;    // Value on a list, bool or int pin
  float real = 0.0f;      // Value on a float pin
  std::string text;       // Text and Choices

  bool isFloat() const { return dataType == code(PinDataType::Float); }
};

// Something a module did that the host had to refuse or cut short.
struct HostFault {
  enum class Kind {
    MissingText,  // a request that carries a text came with none
    ReportLoop,   // the module kept writing while its own writes were reported back
  };
  Kind kind = Kind::MissingText;
  int module = 0;
  int32_t request = 0;  // MissingText: the request's opcode
  int32_t pin = 0;      // MissingText: the request's index
  std::string message;  // what happened, in words

  // "module 2: ..."
  std::string describe() const { return "module " + std::to_string(module) + ": " + message; }
};

// makeModule gave no object.
class ObjectRefused : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class Host;

// What GUI and audio objects share: the object that makeModule made in a library, known to its host
// by an id and to the library by its record. The library routes the requests that come with the
// record to the object (and so to its host) until the object is closed. Owned by its host.
class ModuleObject : private RequestHandler {
public:
  virtual ~ModuleObject();
  ModuleObject(const ModuleObject&) = delete;
  ModuleObject& operator=(const ModuleObject&) = delete;

  int id() const { return id_; }
  const Library& library() const { return library_; }
  ObjectKind kind() const { return kind_; }
  // The record's address in the library's memory; 0 once closed.
  Address record() const { return record_; }
  bool isOpen() const { return record_ != 0; }

  // Calls into the module through its record's dispatcher; pointer is an address in its library.
  intptr_t dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, Address pointer = 0, float floatValue = 0.0f);
  // Dispatcher opcode 1. The host forgets the record afterwards even if the call faulted.
  void close();

protected:
  ModuleObject(Host& host, int id, const Library& library, ObjectKind kind)
      : host_(host), id_(id), library_(library), kind_(kind) {}
  // Throws std::logic_error once the object is closed.
  void checkOpen() const;

  Host& host_;

private:
  friend class Host;
  // makeModule(0, kind) with the library's host callback and the id as host data; from then on the
  // record's requests come here. Throws ObjectRefused when makeModule gives null.
  void make();

  int id_;
  const Library& library_;
  ObjectKind kind_;
  Address record_ = 0;
};

// One GUI-side module object.
class GuiModule final : public ModuleObject {
public:
  GuiModule(Host& host, int id, const Library& library) : ModuleObject(host, id, library, ObjectKind::Gui) {}

  // The host's side of the pins.
  int32_t pinCount() const { return static_cast<int32_t>(pins_.size()); }
  const Pin& pin(int32_t index) const { return pins_.at(static_cast<size_t>(index)); }
  // A pin by its index ("3") or its exact name; names that occur twice need the index. -1 if none.
  int32_t findPin(std::string_view indexOrName) const;
  int32_t intValue(int32_t pin) const;
  float floatValue(int32_t pin) const;
  bool boolValue(int32_t pin) const { return intValue(pin) != 0; }
  const std::string& text(int32_t pin) const;
  std::string choices(int32_t pin) const;  // narrow, as a user reads it
  bool holdsPin(int32_t pin) const { return pin >= 0 && pin < pinCount(); }
  std::vector<SavedPin> savePins() const;
  // Puts values, texts and choices texts into the pins the host holds, in order, without telling
  // any module: a test's way to give the host a known state.
  void overwritePins(const std::vector<SavedPin>& pins);

  void open(bool restored) { dispatch(code(GuiOpcode::Open), restored ? 1 : 0); }

  // The user acting on a pin: the value changes and the module is told (and every module wired to it).
  void setInt(int32_t pin, int32_t value);
  void setBool(int32_t pin, bool value) { setInt(pin, value ? 1 : 0); }
  void setFloat(int32_t pin, float value);
  void setText(int32_t pin, const std::string& text);
  // Wires a pin to a list control with the given choices text and choice number (dispatcher opcode 11).
  void connectList(int32_t pin, const std::u16string& choices, int32_t value = 0);
  void connectList(int32_t pin, const std::string& choices, int32_t value = 0);
  // Changes the choices text of whatever the pin is wired to, without telling the module.
  void changeConnectedChoices(int32_t pin, const std::string& choices);
  // Removes the wire of a pin (dispatcher opcode 12); the pin keeps its value.
  void disconnect(int32_t pin);

  // The values this module wrote since the last call, in order.
  std::vector<PinWrite> takeWrites();
  // The write that a transcript line of this module records, if it records one.
  std::optional<PinWrite> writeOf(const TranscriptEntry& entry) const;

private:
  friend class Host;
  intptr_t answerRequest(int32_t opcode, int32_t index, int32_t value, Address pointer, float floatValue) override;
  void restorePins(const std::vector<SavedPin>& pins);
  void tellModules(const std::shared_ptr<PinStorage>& storage, GuiModule* first, int32_t firstPin);

  std::vector<Pin> pins_;
  size_t writesTaken_ = 0;
};

// One audio-side module object.
class AudioModule final : public ModuleObject {
public:
  AudioModule(Host& host, int id, const Library& library) : ModuleObject(host, id, library, ObjectKind::Audio) {}

  AudioRecordFields recordFields() const { return readAudioRecord(library(), record()); }
  // The record's process routine and event routine, on the record's object.
  void process(int32_t offset, int32_t count);
  void sendEvent(Address event);

  int32_t pinCountAnswer = 0;  // the answer to GetPinCount
  int processNotices = 0;
  int processChanges = 0;

private:
  intptr_t answerRequest(int32_t opcode, int32_t index, int32_t value, Address pointer, float floatValue) override;
};

class Host {
public:
  explicit Host(ReportMode reportMode = ReportMode::Always);
  // Closes what is still open; a module that faults while it closes is left as it is, unreported
  // (closeAll() reports it).
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  ReportMode reportMode;
  // Reports nested deeper than this are not delivered, and the transcript notes a loop.
  int maxDepth = 32;
  // Where set, answers chosen requests as a failing host would.
  RequestFaults* requestFaults = nullptr;

  // Closes every module still open, in the order they were made; the first that faults throws
  // ModuleFault, naming the module, and the rest are left to the destructor.
  void closeAll();

  // makeModule(0, 2); the object is not opened yet. Throws ObjectRefused when it gives null.
  GuiModule& create(const Library& library);
  // A new module, opened as the host does when the user places it.
  GuiModule& add(const Library& library);
  // A module opened from the pins a previous instance left (restored true).
  GuiModule& restore(const Library& library, const std::vector<SavedPin>& pins);
  // A saved patch opened as the host opens one: every module made and given its saved pins, the saved
  // wires in place, and only then each module opened restored, in the patch's order, so that a module
  // that reads a wired pin at open finds what the other end holds. No module is told of the wires
  // (dispatcher opcode 11): they were there when the patch was saved. A wired pin takes what its
  // source pin holds. Throws std::out_of_range for a wire to a module or pin the patch does not hold,
  // before any module is made. The modules come back in the patch's order.
  std::vector<GuiModule*> restorePatch(const std::vector<SavedModule>& modules, const std::vector<SavedWire>& wires);
  // makeModule(0, 1). Throws ObjectRefused when it gives null.
  AudioModule& createAudio(const Library& library);

  // Wires pin b of module b to pin a of module a: b takes a's value, text and choices text, and
  // from then on both hold the same. Both modules are told of the connection (a first).
  void wire(GuiModule& a, int32_t pinA, GuiModule& b, int32_t pinB);

  const std::vector<TranscriptEntry>& transcript() const { return transcript_; }
  // What modules did that the host refused or cut short: null texts, report loops.
  const std::vector<HostFault>& faults() const { return faults_; }
  int depth() const { return depth_; }
  // Every module's writes since the last call, in order.
  std::vector<PinWrite> takeWrites();

private:
  friend class ModuleObject;
  friend class GuiModule;
  friend class AudioModule;
  // A new object of the library, made and kept among objects.
  template <typename Object>
  Object& make(std::vector<std::unique_ptr<Object>>& objects, const Library& library);
  // The requests of the host's objects; pointer is an address in the object's library.
  intptr_t answerGui(GuiModule& module, int32_t opcode, int32_t index, int32_t value, Address pointer,
                     float floatValue);
  intptr_t answerAudio(AudioModule& module, int32_t opcode, int32_t index, int32_t value, Address pointer,
                       float floatValue);
  void afterWrite(GuiModule& module, int32_t pin, bool changed);
  // Every pin wired to storage, but the given one, hears of a change (dispatcher opcode 7).
  void tellOtherEnds(const std::shared_ptr<PinStorage>& storage, const GuiModule* module, int32_t pin);
  // Calls a module's dispatcher and keeps the call, its nesting depth and its result in the transcript.
  intptr_t callDispatcher(TranscriptEntry::Kind kind, int module, const Library& library, Address dispatcher,
                          Address record, int32_t opcode, int32_t index, int32_t value, Address pointer,
                          float floatValue);
  // A transcript line for a call at the current depth, its result still to come.
  TranscriptEntry callEntry(TranscriptEntry::Kind kind, int module, int32_t opcode, int32_t index, int32_t value,
                            float floatValue) const;
  void fault(HostFault fault);

  std::vector<std::unique_ptr<GuiModule>> modules_;
  std::vector<std::unique_ptr<AudioModule>> audioModules_;
  std::vector<TranscriptEntry> transcript_;
  std::vector<HostFault> faults_;
  size_t writesTaken_ = 0;
  int depth_ = 0;
  int nextId_ = 1;
};

}  // namespace zol::host
