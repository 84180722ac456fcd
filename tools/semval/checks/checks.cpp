#include "checks.h"

#include <cstdlib>

#include "check_families.h"
#include "check_support.h"

namespace zol::semval {
namespace {

std::string& currentCheck() {
  static std::string name;
  return name;
}

}  // namespace

const char* outcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Passed: return "passed";
    case Outcome::Failed: return "failed";
    case Outcome::Crashed: return "crashed";
    case Outcome::Hung: return "hung";
    case Outcome::Skipped: return "skipped";
  }
  return "?";
}

Counts countsFor(int strictness) {
  switch (strictness) {
    case 1: return {20, 100, 6, 40, 3, 30, 1, false, false, 8};
    case 2: return {50, 300, 15, 60, 6, 40, 1, false, false, 16};
    case 4: return {500, 2000, 120, 120, 30, 80, 4, true, true, 150};
    case 5: return {1000, 5000, 400, 200, 100, 120, 8, true, true, 0};
    default: return {200, 1000, 40, 80, 12, 60, 2, true, false, 40};
  }
}

const std::vector<CheckDefinition>& checkCatalogue() {
  static const std::vector<CheckDefinition> catalogue = {
      {"exports", "the library loads and exports getModuleProperties and makeModule", &checkExports, false},
      {"properties", "sdk version 2230 for every index, nothing else written for other indices, name equals id",
       &checkProperties, false},
      {"about-text", "the about text's lines: title, credit, website, e-mail, paragraphs, the fixed last paragraph",
       &checkAboutText, false},
      {"make-module", "bad index and type refused without allocating; records' magic, version, fields, reserved words",
       &checkMakeModule, false},
      {"audio-object", "the audio object's open, process routine, opcode 13 reply and other opcodes", &checkAudioObject,
       false},
      {"inert-opcodes", "unused opcodes and unknown pins answer 0 and write nothing", &checkInertOpcodes, true},
      {"load-unload", "the library loads and unloads again and again", &checkLoadUnload, false},
      {"object-lifecycle", "objects of both types made, opened and closed leave nothing behind", &checkObjectLifecycle,
       false},
      {"open-writes", "a new open writes defaults once, a restored open no values, nothing converts before a change",
       &checkOpenWrites, true},
      {"restore", "a module reopened from its pins writes what one never closed writes", &checkRestore, true},
      {"missing-pins",
       "a module opened from an older patch's shorter pin set, and reopened from the pins it left, "
       "keeps its conduct",
       &checkMissingPins, true},
      {"report-modes", "what a module writes does not depend on the host reporting its own writes back",
       &checkReportModes, true},
      {"hostile-texts", "texts of 0 to 100,000 bytes, every byte value, buffer-size lengths, into every text pin",
       &checkHostileTexts, true},
      {"hostile-numbers", "integers at both limits, NaN, infinities, denormals, -0.0 into every other pin",
       &checkHostileNumbers, true},
      {"hostile-lists", "list choices texts of 0 to 50,000 characters and 5,000 entries; wiring on every pin",
       &checkHostileLists, true},
      {"random-events", "random pin changes, wiring, report modes and reopens from the seed", &checkRandomEvents, true},
      {"allocation-failure",
       "each allocation of the module's scenarios failing in turn: it survives, keeps no "
       "half-built state, stays usable and leaks nothing",
       &checkAllocationFailure, true},
      {"failing-host-requests",
       "the host answering -1, no text or absurd choices lengths, one request at a time: "
       "the module survives, stays usable and leaks nothing",
       &checkFailingHostRequests, true},
  };
  return catalogue;
}

void setRunningCheck(const std::string& name) { currentCheck() = name; }

const std::string& runningCheck() { return currentCheck(); }

const CheckDefinition* findCheck(const std::string& name) {
  for (const CheckDefinition& check : checkCatalogue()) {
    if (name == check.name) return &check;
  }
  return nullptr;
}

std::string repeatInstructions(const std::string& modulePath, const Settings& settings, const std::string& check,
                               const std::string& point) {
  const std::string seed = std::to_string(settings.seed);
  std::string command = "semval " + modulePath + " --seed " + seed + " --strictness " +
                        std::to_string(settings.strictness) + " --check " + check;
  if (!point.empty()) command += " --point " + point;
  return "seed " + seed + " (repeat with: " + command + ")";
}

void replayScenario(const std::string& modulePath, const Scenario& scenario) {
  CheckResult unused;
  const auto module = loadModule(modulePath, unused);
  if (!module) return;
  const ScenarioRunner runner(*module->library, module->profile);
  runner.run(scenario);
}

// ---- Results as text ------------------------------------------------------------------------------

namespace {

std::string escapeField(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescapeField(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  return out;
}

}  // namespace

std::string serializeResult(const CheckResult& result) {
  std::string out = "check\t" + escapeField(result.check) + "\n";
  out += "outcome\t" + std::string(outcomeName(result.outcome)) + "\n";
  out += "details\t" + escapeField(result.details) + "\n";
  for (const auto& line : result.sequence) out += "sequence\t" + escapeField(line) + "\n";
  for (const auto& line : result.notes) out += "note\t" + escapeField(line) + "\n";
  out += "seconds\t" + std::to_string(result.seconds) + "\n";
  out += "end\n";
  return out;
}

std::optional<CheckResult> deserializeResult(const std::string& text) {
  CheckResult result;
  bool ended = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t tab = line.find('\t');
    const std::string key = line.substr(0, tab);
    const std::string value = tab == std::string::npos ? std::string() : unescapeField(line.substr(tab + 1));
    if (key == "check") {
      result.check = value;
    } else if (key == "outcome") {
      for (const Outcome outcome :
           {Outcome::Passed, Outcome::Failed, Outcome::Crashed, Outcome::Hung, Outcome::Skipped}) {
        if (value == outcomeName(outcome)) result.outcome = outcome;
      }
    } else if (key == "details") {
      result.details = value;
    } else if (key == "sequence") {
      result.sequence.push_back(value);
    } else if (key == "note") {
      result.notes.push_back(value);
    } else if (key == "seconds") {
      result.seconds = std::strtod(value.c_str(), nullptr);
    } else if (key == "end") {
      ended = true;
    }
  }
  if (!ended) return std::nullopt;
  return result;
}

}  // namespace zol::semval
