#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/console.h"
#include "host/file_system.h"
#include "host/output.h"

namespace talvo::driver {

// The outputs a run makes.
enum class OutputKind { listing, report, feed, page };

// Makes a run's outputs. A run creates them through the file system;
// --check judges each one instead and writes nowhere.
class OutputOpener {
 public:
  virtual ~OutputOpener() = default;
  // The new output of that kind and name, made by configuration line line
  // (its text line_text); null when it cannot be made.
  virtual std::unique_ptr<host::Output> open(OutputKind kind, const std::string& name, std::uint64_t line,
                                             std::string_view line_text) = 0;
};

// A run's own: the listing and the report in the listing's encoding, the
// feed and the page byte for byte.
class CreatingOpener final : public OutputOpener {
 public:
  CreatingOpener(host::FileSystem& fs, host::Console& console) : fs_(fs), console_(console) {}
  std::unique_ptr<host::Output> open(OutputKind kind, const std::string& name, std::uint64_t,
                                     std::string_view) override {
    if (kind == OutputKind::listing || kind == OutputKind::report) return fs_.create(name, console_);
    return fs_.create_raw(name, console_);
  }

 private:
  host::FileSystem& fs_;
  host::Console& console_;
};

}  // namespace talvo::driver
