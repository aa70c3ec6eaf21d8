#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/config_lines.h"
#include "driver/outcome.h"
#include "driver/output_opener.h"
#include "driver/run.h"
#include "listing/outputs.h"
#include "listing/settings.h"
#include "listing/totals.h"

namespace talvo::driver {

// One run as the driver carries it out: what was asked, the settings that
// parameter lines change, the outputs, what has been counted, and where
// outcomes go. Only the driver sees it.
struct Run : host::OutputNotices {
  Run(host::FileSystem& fs_, const RunRequest& request_, OutcomeSink& sink_, OutputOpener& opener_)
      : fs(fs_), request(request_), sink(sink_), opener(opener_), settings(request_.settings) {
    settings.code_page = &request.codepage;
  }

  host::FileSystem& fs;
  const RunRequest& request;
  OutcomeSink& sink;
  OutputOpener& opener;

  listing::Settings settings;
  listing::RunTotals totals;
  host::LocalDates local_dates;  // the listed files' dates, the zone asked once per day
  std::string listingname;    // empty until the listing-file line
  bool summedup = false;      // a grand total has been given
  bool report_lines = false;  // an /E line has been carried out
  std::uint64_t failures = 0; // outcomes that count as failures (--strict)
  std::uint64_t keeping_old = 0;  // failures after which no output replaces an old file
  ConfigLines* lines = nullptr;
  int refusals = 0;  // outputs refused (they are never created), as told to notice()
  // Each output asked for, in order, with the configuration line that asked
  // (0 for one that the command line asks for): notices told after the
  // last line (as the outputs go in place) name the line that made it.
  struct OutputOrigin {
    std::string name;
    std::uint64_t line = 0;
    std::string line_text;
  };
  std::vector<OutputOrigin> origins;
  // The directory of the site (--html-dir), and the pages of it that this
  // run writes, by name.
  std::unique_ptr<host::SiteDirectory> site;
  std::set<std::string, std::less<>> site_pages;
  // Last, so that all the rest is still there when an output that is
  // dropped with the run tells a notice.
  listing::Outputs outputs;

  bool listing_open() const { return !listingname.empty(); }
  // The configuration line being carried out, and its text; 0 and empty
  // outside the configuration's lines.
  std::uint64_t line() const { return lines ? lines->number() : 0; }
  std::string_view line_text() const { return lines ? std::string_view(lines->text()) : std::string_view(); }

  // Hands an outcome of the current configuration line to the sink, counted
  // when it is a failure.
  void report(Outcome outcome);
  // Hands an outcome to the sink with the line it names (0: none), counted
  // when it is a failure.
  void tell(const Outcome& outcome);
  // The output of that kind and name, made by the opener; by_line: the
  // current configuration line asks for it, not the command line.
  std::unique_ptr<host::Output> open_output(OutputKind kind, const std::string& name, bool by_line);
  // The page leaf of the site, of that kind (the index or a page), told on
  // the console as name.
  std::unique_ptr<host::Output> open_site_page(OutputKind kind, const std::string& leaf, const std::string& name);
  // True when an output has been refused so far.
  bool refused() const { return refusals > 0 || fs.refusals() > 0; }
  // What befell an output, as an outcome.
  void notice(const host::OutputNotice& notice) override;
};

// The run, its outcomes going to sink and its outputs made by opener.
int carry_out(Run& run);

}  // namespace talvo::driver
