// Who is running: the host or a module. The host marks each call into a module and each answer to a
// module's request, so that a tool watching the process (an allocation counter) can tell the
// module's own work from the host's. Single-threaded, like the host.
#pragma once

#include <cstdint>

namespace zol::host {

// Whether a module's code is running now: the host called into it and it is not waiting for an
// answer of the host.
bool moduleRunning();

// Calls into modules that ended by an exception instead of returning. Counts up from 0; callers
// compare the count before and after.
int64_t callsEndedByException();

// Lives while the host waits for a call into a module (a dispatcher, makeModule).
class ModuleCall {
public:
  ModuleCall();
  ~ModuleCall();
  ModuleCall(const ModuleCall&) = delete;
  ModuleCall& operator=(const ModuleCall&) = delete;

private:
  bool wasRunning_;
  int exceptionsBefore_;
};

// Lives while the host answers a module's request.
class HostAnswer {
public:
  HostAnswer();
  ~HostAnswer();
  HostAnswer(const HostAnswer&) = delete;
  HostAnswer& operator=(const HostAnswer&) = delete;

private:
  bool wasRunning_;
};

}  // namespace zol::host
