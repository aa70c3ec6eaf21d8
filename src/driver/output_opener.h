#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "driver/outcome.h"
#include "host/file_system.h"
#include "host/output.h"
#include "host/output_notice.h"

namespace talvo::driver {

// Makes a run's outputs. A run creates them through the file system;
// --check judges each one instead and writes nowhere.
class OutputOpener {
 public:
  virtual ~OutputOpener() = default;
  // The new output of that kind and name, made by configuration line line
  // (its text line_text), telling notices what befalls it; null when it
  // cannot be made.
  virtual std::unique_ptr<host::Output> open(OutputKind kind, const std::string& name, std::uint64_t line,
                                             std::string_view line_text, host::OutputNotices& notices) = 0;
};

// A run's own: the listing and the report in the listing's encoding, the
// feed and the page byte for byte.
class CreatingOpener final : public OutputOpener {
 public:
  explicit CreatingOpener(host::FileSystem& fs) : fs_(fs) {}
  std::unique_ptr<host::Output> open(OutputKind kind, const std::string& name, std::uint64_t, std::string_view,
                                     host::OutputNotices& notices) override {
    if (kind == OutputKind::listing || kind == OutputKind::report) return fs_.create(name, notices);
    return fs_.create_raw(name, notices);
  }

 private:
  host::FileSystem& fs_;
};

}  // namespace talvo::driver
