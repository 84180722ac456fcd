#include "zol/host/module_records.h"

#include "audio_plug_record.h"
#include "gui_plug_record.h"
#include "module_properties.h"

namespace zol::host {
namespace {

size_t alignedTo(size_t offset, size_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

// The layouts the compiler gives the records on a target of this word size, worked out field by
// field as it does: each field on a multiple of its size, the whole on a multiple of the largest.
struct GuiLayout {
  size_t magic, version, dispatcher, hostData, object, reserved;
};
GuiLayout guiLayout(unsigned word) {
  GuiLayout layout{};
  layout.magic = 0;
  layout.version = 4;
  layout.dispatcher = alignedTo(8, word);
  layout.hostData = layout.dispatcher + word;
  layout.object = layout.hostData + word;
  layout.reserved = layout.object + word;
  return layout;
}

struct AudioLayout {
  size_t magic, version, hostData, object, reserved1, dispatcher, processRoutine, eventRoutine, reserved2;
};
AudioLayout audioLayout(unsigned word) {
  AudioLayout layout{};
  layout.magic = 0;
  layout.version = 4;
  layout.hostData = alignedTo(8, word);
  layout.object = layout.hostData + word;
  layout.reserved1 = layout.object + word;
  layout.dispatcher = alignedTo(layout.reserved1 + 4, word);
  layout.processRoutine = layout.dispatcher + word;
  layout.eventRoutine = layout.processRoutine + word;
  layout.reserved2 = layout.eventRoutine + word;
  return layout;
}

// This build's own records are laid out by the same rules.
constexpr unsigned nativeWord = sizeof(void*);
static_assert(offsetof(GuiPlugRecord, dispatcher) == (8 + nativeWord - 1) / nativeWord * nativeWord);
static_assert(offsetof(GuiPlugRecord, reserved) == offsetof(GuiPlugRecord, dispatcher) + 3 * nativeWord);
static_assert(offsetof(AudioPlugRecord, reserved1) == offsetof(AudioPlugRecord, hostData) + 2 * nativeWord);
static_assert(offsetof(AudioPlugRecord, dispatcher) ==
              (offsetof(AudioPlugRecord, reserved1) + 4 + nativeWord - 1) / nativeWord * nativeWord);
static_assert(offsetof(AudioPlugRecord, reserved2) == offsetof(AudioPlugRecord, dispatcher) + 3 * nativeWord);
static_assert(offsetof(ModuleProperties, sdkVersion) == 5 * nativeWord);

}  // namespace

PropertiesLayout propertiesLayout(unsigned word) {
  PropertiesLayout layout{};
  layout.name = 0;
  layout.id = word;
  layout.about = 2 * word;
  layout.hostOwned1 = 3 * word;
  layout.hostOwned2 = 4 * word;
  layout.sdkVersion = 5 * word;
  layout.size = alignedTo(layout.sdkVersion + 4, word);
  return layout;
}

PropertiesFields readProperties(const Library& library, Address properties) {
  const PropertiesLayout layout = propertiesLayout(library.wordSize());
  PropertiesFields fields;
  fields.name = library.readAddress(properties + layout.name);
  fields.id = library.readAddress(properties + layout.id);
  fields.about = library.readAddress(properties + layout.about);
  fields.hostOwned1 = library.readAddress(properties + layout.hostOwned1);
  fields.hostOwned2 = library.readAddress(properties + layout.hostOwned2);
  fields.sdkVersion = library.readInt32(properties + layout.sdkVersion);
  return fields;
}

GuiRecordFields readGuiRecord(const Library& library, Address record) {
  const GuiLayout layout = guiLayout(library.wordSize());
  GuiRecordFields fields;
  fields.magic = library.readInt32(record + layout.magic);
  fields.version = library.readInt32(record + layout.version);
  fields.dispatcher = library.readAddress(record + layout.dispatcher);
  fields.hostData = library.readAddress(record + layout.hostData);
  fields.object = library.readAddress(record + layout.object);
  for (size_t i = 0; i < fields.reserved.size(); ++i)
    fields.reserved[i] = library.readInt32(record + layout.reserved + 4 * i);
  return fields;
}

AudioRecordFields readAudioRecord(const Library& library, Address record) {
  const AudioLayout layout = audioLayout(library.wordSize());
  AudioRecordFields fields;
  fields.magic = library.readInt32(record + layout.magic);
  fields.version = library.readInt32(record + layout.version);
  fields.hostData = library.readAddress(record + layout.hostData);
  fields.object = library.readAddress(record + layout.object);
  fields.reserved1 = library.readInt32(record + layout.reserved1);
  fields.dispatcher = library.readAddress(record + layout.dispatcher);
  fields.processRoutine = library.readAddress(record + layout.processRoutine);
  fields.eventRoutine = library.readAddress(record + layout.eventRoutine);
  for (size_t i = 0; i < fields.reserved2.size(); ++i) {
    fields.reserved2[i] = library.readInt32(record + layout.reserved2 + 4 * i);
  }
  return fields;
}

int64_t ModuleWords::get(size_t index) const {
  const Address at = address() + index * library_.wordSize();
  if (library_.wordSize() == 4) return library_.readInt32(at);
  return static_cast<int64_t>(library_.readAddress(at));
}

void ModuleWords::set(size_t index, int64_t value) const {
  const Address at = address() + index * library_.wordSize();
  if (library_.wordSize() == 4) {
    library_.writeInt32(at, static_cast<int32_t>(value));
  } else {
    library_.writeAddress(at, static_cast<Address>(value));
  }
}

}  // namespace zol::host
