#pragma once
#include <signal.h>

// What threads need of the system beyond the standard library.
namespace talvo::host {

// Blocks the signals of a set on the calling thread while it lives, then
// gives the thread back the mask it had. A thread started meanwhile starts
// with them blocked and keeps them so, unless it changes its own mask.
class SignalBlock {
 public:
  explicit SignalBlock(const sigset_t& signals);
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t before_;
};

// Every signal blocked while it lives.
class AllSignalsBlocked : public SignalBlock {
 public:
  AllSignalsBlocked() : SignalBlock(every_signal()) {}

 private:
  static sigset_t every_signal();
};

// The number of CPUs that the calling thread may run on (at the start of the
// process, the process's affinity); the machine's count where that cannot be
// read, and at least 1.
unsigned usable_cpus();

}  // namespace talvo::host
