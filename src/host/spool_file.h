#pragma once
#include <memory>
#include <string_view>

#include "host/fd_writer.h"
#include "host/output.h"

namespace talvo::host {

class Console;

// A scratch file for text that is made early in the run but written out later:
// a temporary file under TMPDIR (/tmp when unset), unlinked as soon as it is
// made, so that memory stays flat however much goes into it and nothing is
// left behind, however the run ends.
class SpoolFile {
 public:
  // Null when no temporary file can be made: the console is told "Unable to
  // write " and the directory that was tried.
  static std::unique_ptr<SpoolFile> create(Console& console);
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  void write(std::string_view bytes) { writer_.write(bytes); }
  // Writes everything spooled so far into out. False when a write into the
  // spool or a read from it failed (told on the console as "Unable to write "
  // and the spool's name).
  bool copy_to(Output& out);

 private:
  SpoolFile(int fd, std::string name, Console& console);
  FdWriter writer_;
};

}  // namespace talvo::host
