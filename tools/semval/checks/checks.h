// The checks semval runs on a module, each a function of the module's path and the run's settings
// (see check_definition.h), so that it can run in a child process that a crash may take down.
#pragma once

#include <string>
#include <vector>

#include "check_definition.h"

namespace zol::semval {

// How many of everything each strictness runs.
struct Counts {
  int libraryLoads;
  int objects;  // of each type
  int randomSequences;
  int randomLength;
  int compareSequences;  // report modes, restores
  int compareLength;
  int olderPatchSequences;  // per shortened pin set
  bool everyModeAndSide;    // hostile values in every passing mode from both sides, not in rotation
  bool longByteRepeats;     // every byte value also as a 1000-byte text
  int faultPoints;          // injection points per scenario of the fault checks, spread evenly; 0: every one
};
Counts countsFor(int strictness);

const std::vector<CheckDefinition>& checkCatalogue();
const CheckDefinition* findCheck(const std::string& name);

}  // namespace zol::semval
