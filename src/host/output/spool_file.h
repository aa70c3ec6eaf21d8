#pragma once
#include <memory>
#include <string_view>

#include "host/output/fd_writer.h"
#include "host/output.h"
#include "host/spool.h"

namespace talvo::host {

class OutputNotices;

// A scratch file for text that is made early in the run but written out later:
// a temporary file under TMPDIR (/tmp when unset), unlinked as soon as it is
// made, so that memory stays flat however much goes into it and nothing is
// left behind, however the run ends.
class SpoolFile final : public Spool {
 public:
  // Null when no temporary file can be made: told as a write_failed notice
  // for the directory that was tried.
  static std::unique_ptr<SpoolFile> create(OutputNotices& notices);
  ~SpoolFile() override;
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  void write(std::string_view bytes) override { writer_.write(bytes); }
  // Writes everything spooled so far into out. False when a write into the
  // spool or a read from it failed (told as a write_failed notice under the
  // spool's name).
  bool copy_to(Output& out) override;

 private:
  SpoolFile(int fd, std::string name, OutputNotices& notices);
  FdWriter writer_;
};

// Spools as SpoolFile makes them, under TMPDIR: the POSIX file system's,
// and those of writers that run on none.
class TempFileSpools final : public Spools {
 public:
  std::unique_ptr<Spool> make_spool(OutputNotices& notices) override { return SpoolFile::create(notices); }
};

}  // namespace talvo::host
