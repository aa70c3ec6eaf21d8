#pragma once
#include <memory>
#include <string_view>

#include "host/output.h"

namespace talvo::host {

class OutputNotices;

// Text that is made early in the run but written out later, kept out of
// memory where the file system can: a page's body and contents, a site's
// index.
class Spool {
 public:
  virtual ~Spool() = default;
  virtual void write(std::string_view bytes) = 0;
  // Writes everything spooled so far into out. False when a write into the
  // spool or a read from it failed (told as a write_failed notice).
  virtual bool copy_to(Output& out) = 0;
};

// Where spools are made.
class Spools {
 public:
  virtual ~Spools() = default;
  // A new, empty spool; null when none can be made, told to notices as a
  // write_failed notice for the place that was tried.
  virtual std::unique_ptr<Spool> make_spool(OutputNotices& notices) = 0;
};

}  // namespace talvo::host
