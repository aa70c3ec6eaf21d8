#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/config_lines.h"
#include "driver/outcome.h"
#include "host/output_notice.h"

namespace talvo::driver {

// Hands a run's outcomes to their sink, each with the configuration line
// that caused it, and counts what the run's end depends on: the failures,
// those after which no output may replace an old file, and the refusals.
// The notices of the outputs come here too, each made an outcome of the
// line that asked for its output.
class Reporter final : public host::OutputNotices {
 public:
  explicit Reporter(OutcomeSink& sink) : sink_(sink) {}

  // Hands an outcome of the current configuration line to the sink.
  void report(Outcome outcome);
  // Hands an outcome to the sink with the line it names (0: none).
  void tell(const Outcome& outcome);
  // What befell an output, as an outcome.
  void notice(const host::OutputNotice& notice) override;

  // The configuration lines being carried out; null outside them, when
  // outcomes name no line.
  void follow(const ConfigLines* lines) { lines_ = lines; }
  const ConfigLines* lines() const { return lines_; }
  // The configuration line being carried out, and its text; 0 and empty
  // outside the configuration's lines.
  std::uint64_t line() const { return lines_ ? lines_->number() : 0; }
  std::string_view line_text() const { return lines_ ? std::string_view(lines_->text()) : std::string_view(); }

  // Each output asked for, in order, with the configuration line that asked
  // (0 for one that the command line asks for): notices told after the
  // last line (as the outputs go in place) name the line that made it.
  struct OutputOrigin {
    std::string name;
    std::uint64_t line = 0;
    std::string line_text;
  };
  // Remembers the output name as asked for by the current line (by_line),
  // or by none.
  const OutputOrigin& asked_for(const std::string& name, bool by_line);

  std::uint64_t failures() const { return failures_; }  // outcomes that count as failures (--strict)
  std::uint64_t keeping_old() const { return keeping_old_; }  // failures after which no output replaces an old file
  int refusals() const { return refusals_; }  // outputs refused (they are never created), as told to notice()

 private:
  OutcomeSink& sink_;
  const ConfigLines* lines_ = nullptr;
  std::uint64_t failures_ = 0;
  std::uint64_t keeping_old_ = 0;
  int refusals_ = 0;
  std::vector<OutputOrigin> origins_;
};

}  // namespace talvo::driver
