#pragma once
#include <string>

#include "driver/outcome.h"
#include "host/console.h"

namespace talvo::driver {

// The console's line for an outcome that is a failure of a list, an include
// or an area file, or a keyword or value not understood, without its line
// end: "Unable to include NAME", "Parameter WORD not understood", ...
std::string failure_text(const Outcome& outcome);

// failure_text, and for a file that could not be opened or created the
// system's reason after it ("Unable to include NAME: Permission denied"):
// what --quiet and --check tell.
std::string failure_text_with_reason(const Outcome& outcome);

// " (drive X: has no --drive mapping and stands for /)" when a file that
// line_text names was not found (error: ENOENT or ENOTDIR) and the line
// names a drive that --drive does not map (mapped_drives, upper case): the
// likeliest reason. Empty otherwise.
std::string drive_hint(std::string_view line_text, int error, std::string_view mapped_drives);

// The console's line for an input that TALVO reads but cannot use, without
// its line end: "No line of PATH names a file". No failure.
std::string finding_text(const Outcome& outcome);

// The console's line for a TMPDIR that names no directory, without its line
// end.
std::string temp_dir_text(const Outcome& outcome);

// The console's line for what befell an output, without its line end:
// "Refusing to replace NAME: the run reads it", "Unable to write NAME", ...
std::string notice_text(const host::OutputNotice& notice);
// The same for an output notice carried up as an outcome.
std::string notice_text(const Outcome& outcome);

// The run's console: each outcome told as TALVO has always told it, some as
// lines, some (a style word that names nothing) as the start of a line that
// the next message goes on.
class ConsoleReport final : public OutcomeSink {
 public:
  explicit ConsoleReport(host::Console& console) : console_(console) {}
  void take(const Outcome& outcome) override;

 private:
  host::Console& console_;
};

}  // namespace talvo::driver
