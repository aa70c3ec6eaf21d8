#include "driver/reporter.h"

namespace talvo::driver {

void Reporter::report(Outcome outcome) {
  if (outcome.line == 0) {
    outcome.line = line();
    outcome.line_text = line_text();
  }
  tell(outcome);
}

void Reporter::tell(const Outcome& outcome) {
  if (is_failure(outcome.what)) ++failures_;
  if (keeps_old_outputs(outcome.what)) ++keeping_old_;
  sink_.take(outcome);
}

void Reporter::notice(const host::OutputNotice& notice) {
  const Outcome told{.what = What::output_notice,
                     .name = notice.name,
                     .reason = notice.reason,
                     .restore_reason = notice.restore_reason,
                     .notice = notice.kind,
                     .value = static_cast<std::int64_t>(notice.count)};
  if (is_refusal(told)) ++refusals_;
  // The output's own line, the last asked for under that name: the notice
  // may come long after that line, as the outputs go in place.
  for (auto origin = origins_.rbegin(); origin != origins_.rend(); ++origin) {
    if (origin->name != notice.name) continue;
    Outcome at = told;
    at.line = origin->line;
    at.line_text = origin->line_text;
    return tell(at);
  }
  report(told);
}

const Reporter::OutputOrigin& Reporter::asked_for(const std::string& name, bool by_line) {
  return origins_.emplace_back(
      OutputOrigin{name, by_line ? line() : 0, by_line ? std::string(line_text()) : std::string()});
}

}  // namespace talvo::driver
