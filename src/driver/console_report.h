#pragma once
#include <string>

#include "driver/outcome.h"
#include "host/console.h"

namespace talvo::driver {

// An outcome's sentence, as its row gives it, without a line end: "Unable to
// include NAME", "No line of PATH names a file", ...; empty for a kind that
// has none.
std::string outcome_text(const Outcome& outcome);

// outcome_text, and for a file that could not be opened or created the
// system's reason after it ("Unable to include NAME: Permission denied").
std::string outcome_text_with_reason(const Outcome& outcome);

// " (drive X: has no --drive mapping and stands for /)" when a file that
// line_text names was not found (error: ENOENT or ENOTDIR) and the line
// names a drive that --drive does not map (mapped_drives, upper case): the
// likeliest reason. Empty otherwise.
std::string drive_hint(std::string_view line_text, int error, std::string_view mapped_drives);

// The console's line for what befell an output, without its line end:
// "Refusing to replace NAME: the run reads it", "Unable to write NAME", ...
std::string notice_text(const host::OutputNotice& notice);
// The same for an output notice carried up as an outcome.
std::string notice_text(const Outcome& outcome);

// What each renderer tells of an outcome, as its row says; empty where the
// row says it is not shown. The console's text has its line ends; --quiet's
// and --check's have none and no "CONFIG:LINE: " before them.
std::string console_text(const Outcome& outcome);
std::string quiet_text(const Outcome& outcome, std::string_view mapped_drives);
std::string check_text(const Outcome& outcome, std::string_view mapped_drives);

// The run's console: each outcome told in its row's console shape, some as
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
