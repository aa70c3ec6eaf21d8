#pragma once
#include <signal.h>

#include <cstddef>
#include <cstdint>

#include "host/threads.h"

// The signals that end a run, and the staging directories beside targets
// that a run stopped by one of them must not leave behind. Every signal whose
// default action ends the process without a core dump is handled (SIGPIPE
// aside, which the run ignores), and SIGQUIT and SIGXCPU too: the handler
// removes the staged files and their directories, restores the default
// action and raises the signal again, so that the caller still sees the run
// end by it. A signal that the run was started with ignored stays ignored.
namespace talvo::host {

// No staging directory.
inline constexpr std::size_t kNoStaging = static_cast<std::size_t>(-1);

// Hands the staging directory name (in the directory parent_fd, open as
// stage_fd) to the handler, which removes its entries "1" to the count last
// given to set_staged_count, then the directory; the handlers are installed
// with the first one. Both descriptors must stay open while it is held. Its
// place in the handler's table; kNoStaging when the table is full.
std::size_t hold_staging(int parent_fd, const char* name, int stage_fd);

// Entries "1" to made of the staging directory may exist now.
void set_staged_count(std::size_t slot, std::uint64_t made);

// The staging directory is no longer the handler's to remove.
void release_staging(std::size_t slot);

// Writes the decimal digits of n and a NUL into out (at least 21 bytes), as
// a signal handler may: the name of a staged entry.
void staged_entry_name(std::uint64_t n, char* out);

// Keeps the stop signals away while it lives: while a staged name is made or
// changes, so that the handler never misses a file that exists nor sees a
// name half written, and while outputs go in place, so that a run is never
// stopped halfway through that: a signal that comes meanwhile takes effect
// once every output is in place.
class StopSignalBlock : public SignalBlock {
 public:
  StopSignalBlock() : SignalBlock(signals()) {}

 private:
  static sigset_t signals();
};

}  // namespace talvo::host
