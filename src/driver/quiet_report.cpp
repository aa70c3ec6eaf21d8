/*
 * Writes an outcome to the console behind the configuration's name, or nothing at all when
 * quiet_text returns an empty string.
 */
#include "driver/quiet_report.h"

#include "driver/console_report.h"
#include "text/join.h"

namespace talvo::driver {

void QuietReport::take(const Outcome& o) {
  const std::string said = quiet_text(o, mapped_drives_);
  if (said.empty()) return;
  const std::string where = o.line == 0 ? std::string() : text::join({":", std::to_string(o.line)});
  console_.write(text::join({config_, where, ": ", said, "\n"}));
}

}  // namespace talvo::driver
