#include "zol/host/module_calls.h"

#include <exception>

namespace zol::host {
namespace {

// Plain globals: read on every allocation of a watched process, and valid before main.
bool running = false;
int64_t endedByException = 0;

}  // namespace

bool moduleRunning() { return running; }

int64_t callsEndedByException() { return endedByException; }

ModuleCall::ModuleCall() : wasRunning_(running), exceptionsBefore_(std::uncaught_exceptions()) { running = true; }

ModuleCall::~ModuleCall() {
  if (std::uncaught_exceptions() > exceptionsBefore_) ++endedByException;
  running = wasRunning_;
}

HostAnswer::HostAnswer() : wasRunning_(running) { running = false; }

HostAnswer::~HostAnswer() { running = wasRunning_; }

}  // namespace zol::host
