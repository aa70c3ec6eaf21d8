#pragma once
#include <string>

#include "driver/console_report.h"
#include "host/console.h"
#include "host/output_notice.h"

namespace talvo::testing {

// Notices told on a console as a run tells them.
class ConsoleNotices : public host::OutputNotices {
 public:
  explicit ConsoleNotices(host::Console& console) : console_(console) {}
  void notice(const host::OutputNotice& notice) override { console_.write(driver::notice_text(notice) + "\n"); }

 private:
  host::Console& console_;
};

}  // namespace talvo::testing
