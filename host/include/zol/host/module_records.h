// The records of the boundary as the host reads them in a module's memory, for either width of
// address: the same field order, with address fields of the library's word size (4 bytes on the
// 32-bit target, so that the offsets are the ones the deliverables use).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "zol/host/library.h"

namespace zol::host {

// ModuleProperties: name, id, about, two host-owned words, sdkVersion.
struct PropertiesLayout {
  size_t name, id, about, hostOwned1, hostOwned2, sdkVersion, size;
};
PropertiesLayout propertiesLayout(unsigned wordSize);

struct PropertiesFields {
  Address name = 0;
  Address id = 0;
  Address about = 0;
  Address hostOwned1 = 0;
  Address hostOwned2 = 0;
  int32_t sdkVersion = 0;
};
PropertiesFields readProperties(const Library& library, Address properties);

struct GuiRecordFields {
  int32_t magic = 0;
  int32_t version = 0;
  Address dispatcher = 0;
  Address hostData = 0;
  Address object = 0;
  std::array<int32_t, 5> reserved{};
};
GuiRecordFields readGuiRecord(const Library& library, Address record);

struct AudioRecordFields {
  int32_t magic = 0;
  int32_t version = 0;
  Address hostData = 0;
  Address object = 0;
  int32_t reserved1 = 0;
  Address dispatcher = 0;
  Address processRoutine = 0;
  Address eventRoutine = 0;
  std::array<int32_t, 4> reserved2{};
};
AudioRecordFields readAudioRecord(const Library& library, Address record);

// Host-owned memory in a library, released when this goes: a record for the module to fill, a
// buffer, an event.
class ModuleBuffer {
public:
  ModuleBuffer(const Library& library, size_t size) : library_(library), address_(library.allocate(size)) {}
  ~ModuleBuffer() { library_.release(address_); }
  ModuleBuffer(const ModuleBuffer&) = delete;
  ModuleBuffer& operator=(const ModuleBuffer&) = delete;
  Address address() const { return address_; }

private:
  const Library& library_;
  Address address_;
};

// Pointer-sized words in a library's memory, as the events and pin properties of audio objects are.
class ModuleWords {
public:
  ModuleWords(const Library& library, size_t count) : library_(library), buffer_(library, count * library.wordSize()) {}
  ModuleWords(const Library& library, std::initializer_list<int64_t> words) : ModuleWords(library, words.size()) {
    size_t index = 0;
    for (const int64_t word : words) set(index++, word);
  }
  Address address() const { return buffer_.address(); }
  // Word index, sign-extended from the library's width.
  int64_t get(size_t index) const;
  void set(size_t index, int64_t value) const;

private:
  const Library& library_;
  ModuleBuffer buffer_;
};

}  // namespace zol::host
