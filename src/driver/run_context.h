#pragma once
#include <memory>
#include <set>
#include <string>

#include "driver/output_opener.h"
#include "driver/reporter.h"
#include "driver/run.h"
#include "host/local_date.h"
#include "listing/outputs.h"
#include "listing/settings.h"
#include "listing/totals.h"

namespace talvo::driver {

// The catalogue being written: the settings that parameter lines change,
// what has been counted, and what has been given of it.
struct Catalogue {
  explicit Catalogue(const RunRequest& request) : settings(request.settings) {
    settings.code_page = &request.codepage;
  }

  listing::Settings settings;
  listing::RunTotals totals;
  host::LocalDates local_dates;  // the listed files' dates, the zone asked once per day
  bool summedup = false;         // a grand total has been given
  bool report_lines = false;     // an /E line has been carried out
};

// The run's outputs: the listing's name, the writers of every output, the
// site and its pages, and what makes them.
struct RunOutputs {
  explicit RunOutputs(OutputOpener& opener_) : opener(opener_) {}

  bool listing_open() const { return !listingname.empty(); }
  // The output of that kind and name, made by the opener, its notices told
  // to reporter; by_line: the current configuration line asks for it, not
  // the command line.
  std::unique_ptr<host::Output> open(OutputKind kind, const std::string& name, bool by_line, Reporter& reporter);
  // The page leaf of the site, of that kind (the index or a page), told on
  // the console as name.
  std::unique_ptr<host::Output> open_site_page(OutputKind kind, const std::string& leaf, const std::string& name,
                                               Reporter& reporter);

  OutputOpener& opener;
  std::string listingname;  // empty until the listing-file line
  // The directory of the site (--html-dir), and the pages of it that this
  // run writes, by name.
  std::unique_ptr<host::SiteDirectory> site;
  std::set<std::string, std::less<>> site_pages;
  // Last, so that the rest is still there when an output that is dropped
  // with the run tells a notice.
  listing::Outputs writers;
};

// One run as the driver carries it out, in its parts: what was asked (and
// the file system it is read from), the reporter, the catalogue being
// written and the outputs. Each step takes only the parts it uses. Only the
// driver sees it.
struct Run {
  Run(host::FileSystem& fs_, const RunRequest& request_, OutcomeSink& sink, OutputOpener& opener)
      : fs(fs_), request(request_), reporter(sink), catalogue(request_), outputs(opener) {}

  host::FileSystem& fs;
  const RunRequest& request;
  Reporter reporter;
  Catalogue catalogue;
  // Last, so that the reporter takes the notices of outputs dropped with the run.
  RunOutputs outputs;
};

// The run, its outcomes going to its reporter's sink and its outputs made
// by its opener.
int carry_out(Run& run);

}  // namespace talvo::driver
