#include "driver/quiet_report.h"

#include "driver/console_report.h"
#include "text/join.h"

namespace talvo::driver {

void QuietReport::take(const Outcome& o) {
  std::string said;
  if (o.what == What::output_notice) {
    // Every notice is a refusal or an output not written or not put in place.
    said = notice_text(o);
  } else if (is_failure(o.what) || is_refusal(o)) {
    // Cron's mail is all the operator sees: the system's reason with it.
    said = failure_text_with_reason(o) + drive_hint(o.line_text, o.error, mapped_drives_);
  } else if (o.what == What::list_names_no_file) {
    // No failure, but the operator wants to know that an area lists nothing.
    said = finding_text(o);
  }
  if (said.empty()) return;
  const std::string where = o.line == 0 ? std::string() : text::join({":", std::to_string(o.line)});
  console_.write(text::join({config_, where, ": ", said, "\n"}));
}

}  // namespace talvo::driver
