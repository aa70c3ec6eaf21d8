#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/output_kinds.h"
#include "host/dos_names.h"
#include "host/local_date.h"
#include "text/dates.h"

namespace talvo::driver {

// A --drive option as it was given, for the check that its directory exists.
struct DriveArgument {
  char letter = 0;
  std::string dir;
};

// What the command line asks for.
struct Options {
  bool help = false;
  bool version = false;
  bool utf8 = false;  // listing and exception report in UTF-8, not the input's code page
  bool full_descriptions = false;  // continuation lines laid out under their entries in the listing
  bool check = false;   // --check: judge the configuration, write nothing
  bool strict = false;                // a run that reported a failure ends with kExitStrictFailure
  bool quiet = false;                 // --quiet: the console tells only what needs the operator
  std::string codepage = "CP437";     // the code page of the input text
  // --no-utf8-detection: only the byte-order mark makes a file UTF-8.
  bool no_utf8_detection = false;
  text::DateFormat date_format = text::DateFormat::dd_mm_yy;  // --date-format: the listing's dates
  host::DriveMap drives;
  std::vector<DriveArgument> drive_arguments;
  // --output, --report, --json, --html, --atom, --html-dir (the site's
  // directory, under its index): the outputs' names.
  OutputNames outputs;
  // New files only: --since YYYY-MM-DD (year, month, day), or --days N.
  std::optional<host::DateTime> since;
  std::optional<std::int64_t> days;
  // --new-days N: the page and the feed mark files of the last N days as new;
  // 0: no marks.
  std::int64_t new_days = 7;
  // --title TEXT: the page's and the feed's title, as given (judged like a
  // file: UTF-8 or the code page); empty: the default title.
  std::string title;
  // --url DIR=URL, repeatable: the files under DIR link to URL in the page
  // and the feed. DIR as given; the URL checked.
  struct UrlArgument {
    std::string dir;
    std::string url;
  };
  std::vector<UrlArgument> urls;
  // --feed-url URL: where the Atom feed is fetched from (absolute http or
  // https); empty: not given.
  std::string feed_url;
  // --jobs N: threads that look files up; unset: one per core.
  std::optional<unsigned> jobs;
  std::optional<std::string> config;  // the one operand
  // Set when the command line is wrong: the message, beginning "talvo: ".
  // The "Try 'talvo --help'" line is left to the caller.
  std::string error;
};

// Reads the arguments (without the program name) as GNU getopt_long does:
// options anywhere before "--", long options by any unambiguous beginning,
// "--name=value" or "--name value". An argument that begins with '-' (but
// "-" alone) and names no option is an error, as is a second operand.
// --help and --version end the reading where they stand.
Options parse_options(const std::vector<std::string>& args);

// The usage line that the README and the manual show.
extern const char* const kUsageLine;
// The usage text's list of options, for --help.
std::string options_help();
// The line that follows a command-line error.
extern const char* const kTryHelp;

}  // namespace talvo::driver
