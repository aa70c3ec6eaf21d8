#pragma once
#include <string>

#include "driver/outcome.h"
#include "host/console.h"

namespace talvo::driver {

// --quiet: the console of a run from cron, which mails whatever it prints.
// A run that went well prints nothing; otherwise only what needs the
// operator (failures, refusals, outputs not written or not replaced), each
// on one line as --check tells its findings: "CONFIG:LINE: TEXT", or
// "CONFIG: TEXT" when no configuration line caused it.
class QuietReport final : public OutcomeSink {
 public:
  // mapped_drives: the drive letters that --drive maps, upper case.
  QuietReport(host::Console& console, std::string config, std::string mapped_drives)
      : console_(console), config_(std::move(config)), mapped_drives_(std::move(mapped_drives)) {}
  void take(const Outcome& outcome) override;

 private:
  host::Console& console_;
  std::string config_;
  std::string mapped_drives_;
};

}  // namespace talvo::driver
