// What can go wrong when a 32-bit Windows module runs in the emulator. Every message names the file,
// and for a call also the call, so that whoever reads it knows which module did what.
#pragma once

#include <stdexcept>
#include <string>

namespace zol::emulation {

class EmulationError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The file cannot be loaded: missing, not a 32-bit x86 DLL, damaged, or it needs something the
// emulator does not provide. Nothing of it has run.
class LoadError : public EmulationError {
public:
  using EmulationError::EmulationError;
};

// A call into the module ended early: it touched memory it does not own, jumped nowhere, called
// abort, ran too long, or broke a rule of the functions it imports. The machine stays usable.
class GuestFault : public EmulationError {
public:
  using EmulationError::EmulationError;
};

// The fault of a call that ran past its budget: most likely an endless loop, a hang.
class EndlessLoop : public GuestFault {
public:
  using GuestFault::GuestFault;
};

// Raised by host code that acts on the module's behalf (an imported function, a memory helper) and
// cannot go on; the call that it happened in turns it into a GuestFault that names module and call.
class GuestProblem : public EmulationError {
public:
  using EmulationError::EmulationError;
};

}  // namespace zol::emulation
