#include "checks.h"

#include "check_families.h"

namespace zol::semval {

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
      {"properties",
       "sdk version 2230 for every index, nothing else written for other indices, name equals id, lasting texts",
       &checkProperties, false},
      {"converter-name",
       "a converter's name reads \"ZOL Gui<left>2Gui<right>\" after its pins 1 and 2, and a file named like a "
       "deliverable (zol_gl2gt.sem) holds that module",
       &checkConverterName, false, true},
      {"about-text", "a converter's about text: title, credit, website, e-mail, paragraphs, the fixed last paragraph",
       &checkAboutText, false, true},
      {"make-module", "bad index and type refused without allocating; records' magic, version, fields, reserved words",
       &checkMakeModule, false},
      {"audio-object", "the audio object's open, process routine, opcode 13 reply and other opcodes", &checkAudioObject,
       false},
      {"process-notice",
       "a converter's audio object declares no audio pins and its process routine sends one ProcessNotice a call",
       &checkProcessNotice, false, true},
      {"inert-opcodes", "unused opcodes and unknown pins answer 0 and write nothing", &checkInertOpcodes, true},
      {"load-unload", "the library loads and unloads again and again", &checkLoadUnload, false},
      {"object-lifecycle", "objects of both types made, opened and closed leave nothing behind", &checkObjectLifecycle,
       false},
      {"open-writes",
       "a new open writes only its own pins (a converter each default once), a restored open no values, and a "
       "converter converts nothing before a change",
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

const CheckDefinition* findCheck(const std::string& name) {
  for (const CheckDefinition& check : checkCatalogue()) {
    if (name == check.name) return &check;
  }
  return nullptr;
}

}  // namespace zol::semval
