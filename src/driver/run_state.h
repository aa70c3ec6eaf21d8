#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "areas/maxarea.h"
#include "host/console.h"
#include "host/file_system.h"
#include "host/local_date.h"
#include "host/output.h"
#include "host/utf8_output.h"
#include "listing/catalogue.h"
#include "listing/text_writer.h"

namespace talvo::driver {
class RunObserver;
}
namespace talvo::listing {
class LookupPool;
}

namespace talvo::driver {

// The run settings and counters: one set for the whole run, owned by the
// driver and handed by reference to everything that lays out or counts.
struct RunState {
  RunState(host::Console& console_, host::FileSystem& fs_) : console(console_), fs(fs_) {}

  host::Console& console;
  host::FileSystem& fs;

  // Layout settings.
  std::int16_t width = 80;
  std::int16_t namesize = 12;
  std::int16_t filestyle = 0;  // 0 DOS names (8 + 3), 1 long names as written
  std::int16_t desc = 0;       // 0 Long, 1 Hyphenated, 2 Truncated, 3 Wrapped
  bool allmode = false;
  bool centertitles = false;
  bool offline = false;
  bool totals = false;

  // --strict: a run that reported a failure ends with its own exit code.
  bool strict = false;

  // Exception report.
  bool except = false;
  bool exceptopen = false;
  std::string exceptfilename;

  // Counters. 64-bit, so that no count wraps on a large BBS.
  std::uint64_t totalfiles = 0;
  std::int64_t totalsize = 0;
  std::uint64_t areafiles = 0;
  std::int64_t areasize = 0;
  bool summedup = false;
  // For the closing banner.
  std::uint64_t areacount = 0;
  std::uint64_t missingfiles = 0;
  // Failures told on the console as they happen: a list, include or area
  // file that could not be read, a report that could not be created, a
  // keyword or value not understood. Missing listed files are not failures.
  std::uint64_t failures = 0;

  // New-files selection (--since, --days): when on, only files last written
  // on or after the local date since are shown, and only the areas that show
  // one; counters count what is shown.
  bool selectnew = false;
  host::DateTime since;  // Year, Month and Day
  // The run's start, seconds since the epoch.
  std::int64_t started = 0;
  // The code page of the input's text, for the outputs written in UTF-8.
  host::CodePage codepage = host::cp437();

  // Names and the current line; configline counts the lines read, from 1.
  std::uint64_t configline = 0;
  std::string configfilename;
  std::string outputfilename;
  std::optional<std::string> jsonfilename;  // --json: the feed
  std::optional<std::string> htmlfilename;  // --html: the page
  std::string sline;
  std::string stitle;
  std::string sfile;
  std::string spath;

  // Working fields of the area listing: the line being read and the name
  // formatted from it. What a file entry holds is a value (FileEntry) handed
  // to each writer.
  std::string s1;
  std::string tempname;

  // The listing and the exception report.
  std::unique_ptr<host::Output> outputfile;
  std::unique_ptr<host::Output> exceptfile;

  // The writers of the run's catalogue events: the text listing and its
  // exception report, which write into the two files above, then the extra
  // outputs (the feed, the page), which own their files.
  listing::ListingWriter listingwriter;
  listing::ReportWriter reportwriter;
  std::vector<std::unique_ptr<listing::CatalogueWriter>> outputs;

  // The area file reader's state.
  areas::maxarea areafile;

  // The threads that look files up ahead of the writer; null: each file is
  // looked up as its line is listed (--jobs 1).
  listing::LookupPool* lookups = nullptr;

  // --check watches the run through this; null in an ordinary run.
  RunObserver* observer = nullptr;

  bool report_active() const { return except && exceptopen && exceptfile; }
};

}  // namespace talvo::driver
