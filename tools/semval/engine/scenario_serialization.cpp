#include "scenario_serialization.h"

namespace zol::semval {
namespace {

void putWord(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFFu);
}

bool takeWord(const std::string& in, size_t& at, uint32_t& value) {
  if (at + 4 > in.size()) return false;
  value = 0;
  for (int shift = 0; shift < 32; shift += 8)
    value |= static_cast<uint32_t>(static_cast<unsigned char>(in[at++])) << shift;
  return true;
}

}  // namespace

std::string serializeScenario(const Scenario& scenario, size_t eventCount) {
  std::string out = "SV2";
  out += static_cast<char>(scenario.reportMode);
  out += static_cast<char>(scenario.start.kind);
  putWord(out, static_cast<uint32_t>(scenario.start.pinCount));
  const Fault& fault = scenario.fault;
  out += static_cast<char>(fault.kind);
  putWord(out, fault.allocation);
  putWord(out, static_cast<uint32_t>(fault.request));
  putWord(out, fault.occurrence);
  out += static_cast<char>(fault.answer);
  putWord(out, static_cast<uint32_t>(fault.event));
  out += static_cast<char>(fault.repeat ? 1 : 0);
  const size_t count = eventCount < scenario.events.size() ? eventCount : scenario.events.size();
  putWord(out, static_cast<uint32_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const Event& event = scenario.events[i];
    out += static_cast<char>(event.kind);
    putWord(out, static_cast<uint32_t>(event.pin));
    putWord(out, static_cast<uint32_t>(event.number));
    putWord(out, event.bits);
    out += static_cast<char>(event.text.pattern);
    out += static_cast<char>(event.text.byte);
    putWord(out, event.text.length);
    putWord(out, event.text.seed);
  }
  return out;
}

std::optional<Scenario> deserializeScenario(const std::string& bytes) {
  constexpr size_t headerSize = 3 + 1 + 1 + 4 + 1 + 4 + 4 + 4 + 1 + 4 + 1 + 4;
  if (bytes.size() < headerSize || bytes.compare(0, 3, "SV2") != 0) return std::nullopt;
  Scenario scenario;
  size_t at = 3;
  scenario.reportMode = static_cast<host::ReportMode>(bytes[at++]);
  scenario.start.kind = static_cast<Start::Kind>(bytes[at++]);
  uint32_t word = 0;
  takeWord(bytes, at, word);
  scenario.start.pinCount = static_cast<int32_t>(word);
  Fault& fault = scenario.fault;
  fault.kind = static_cast<Fault::Kind>(bytes[at++]);
  takeWord(bytes, at, fault.allocation);
  takeWord(bytes, at, word);
  fault.request = static_cast<int32_t>(word);
  takeWord(bytes, at, fault.occurrence);
  fault.answer = static_cast<FailedAnswer>(bytes[at++]);
  takeWord(bytes, at, word);
  fault.event = static_cast<int32_t>(word);
  fault.repeat = bytes[at++] != 0;
  uint32_t count = 0;
  if (!takeWord(bytes, at, count)) return std::nullopt;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 23 > bytes.size()) return std::nullopt;
    Event event;
    event.kind = static_cast<EventKind>(bytes[at++]);
    takeWord(bytes, at, word);
    event.pin = static_cast<int32_t>(word);
    takeWord(bytes, at, word);
    event.number = static_cast<int32_t>(word);
    takeWord(bytes, at, event.bits);
    event.text.pattern = static_cast<TextPattern>(bytes[at++]);
    event.text.byte = static_cast<uint8_t>(bytes[at++]);
    takeWord(bytes, at, event.text.length);
    takeWord(bytes, at, event.text.seed);
    scenario.events.push_back(event);
  }
  return scenario;
}

}  // namespace zol::semval
