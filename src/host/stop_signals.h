#pragma once
#include <signal.h>

#include <cstddef>
#include <string>

// The signals that end a run, and the temporary files beside targets that a
// run stopped by one of them must not leave behind. Every signal whose
// default action ends the process without a core dump is handled (SIGPIPE
// aside, which the run ignores), and SIGQUIT and SIGXCPU too: the handler
// removes the pending files, restores the default action and raises the
// signal again, so that the caller still sees the run end by it. A signal
// that the run was started with ignored stays ignored.
namespace talvo::host {

// No pending file.
inline constexpr std::size_t kNoPending = static_cast<std::size_t>(-1);

// Makes a new, empty file of a hidden name (".talvo-" and six random
// letters) in the directory dirfd, its name kept where the handler finds it;
// the handlers are installed with the first one. dirfd must stay open while
// the file is pending. Made with mode 0666, so that it gets what any new
// file there gets: the umask, or the directory's default access list. The
// descriptor (read and write), slot set to the file's place; -1 when none
// can be made.
int make_pending_file(int dirfd, std::size_t& slot);

// The pending file's name in its directory.
const char* pending_name(std::size_t slot);

// The file is no longer the handler's to remove (renamed into place).
void forget_pending(std::size_t slot);

// Removes the pending file and forgets it; slot becomes kNoPending.
void remove_pending(std::size_t& slot);

// Files that a signal would remove now.
std::size_t pending_count();

// Keeps the stop signals away while it lives: while a pending name changes,
// so that the handler never misses a file that exists nor sees a name half
// written, and while outputs go in place, so that a run is never stopped
// halfway through that.
class StopSignalBlock {
 public:
  StopSignalBlock();
  ~StopSignalBlock();
  StopSignalBlock(const StopSignalBlock&) = delete;
  StopSignalBlock& operator=(const StopSignalBlock&) = delete;

 private:
  sigset_t old_;
};

}  // namespace talvo::host
