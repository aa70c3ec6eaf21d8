#pragma once
#include <signal.h>

// What threads need of the system beyond the standard library.
namespace talvo::host {

// Blocks every signal on the calling thread while it lives, then gives the
// thread back the mask it had. A thread started meanwhile starts with every
// signal blocked and keeps it so, unless it changes its own mask.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked();
  ~AllSignalsBlocked();
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

// The number of CPUs that the calling thread may run on (at the start of the
// process, the process's affinity); the machine's count where that cannot be
// read, and at least 1.
unsigned usable_cpus();

}  // namespace talvo::host
