#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "driver/options.h"
#include "driver/output_kinds.h"
#include "text/code_page.h"
#include "host/console.h"
#include "host/file_system.h"
#include "host/local_date.h"
#include "text/utf8_output.h"
#include "listing/lookup_pool.h"
#include "listing/settings.h"
#include "text/line_reader.h"

namespace talvo::driver {

// Exit codes of a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitStartFailure = 1;  // usage, no configuration, no listing, an output refused
inline constexpr int kExitWriteFailure = 2;  // a write failed, or an output was refused or not put in place
inline constexpr int kExitStrictFailure = 3;  // --strict, and the run reported a failure

// What the command line asks of a run, handed down from main.
struct RunRequest {
  std::optional<std::string> config;  // the configuration file; none: the usage text
  // The outputs that the command line names (--output, --report, --json,
  // --html, --atom; --html-dir as the site's index).
  OutputNames outputs;
  std::string mapped_drives;           // the drive letters that --drive maps, upper case
  bool strict = false;                // a run that reported a failure ends with kExitStrictFailure
  bool quiet = false;                 // --quiet: the console tells only what needs the operator
  std::int64_t started = 0;           // the run's start, seconds since the epoch
  std::string title;                  // --title: the page's and feed's, in UTF-8
  std::string feed_url;               // --feed-url: the Atom feed's address; empty: none
  // --new-days: the page and the feed mark files of this local date on as new.
  std::optional<host::DateTime> new_from;
  // The code page of the input's text, for the outputs written in UTF-8.
  text::CodePage codepage = text::cp437();
  // The listing and the report written in UTF-8, converted from this code
  // page (--utf8, or a UTF-8 code page); none: in the listing's own bytes.
  std::optional<text::CodePage> text_outputs_utf8_from;
  // How each text file's encoding is found.
  text::Utf8Detection detection = text::Utf8Detection::by_content;
  // The threads that look files up before the writer needs them; null: each file is
  // looked up as its line is listed (--jobs 1).
  listing::LookupPool* lookups = nullptr;
  // The settings the run starts with: the layout's defaults and the
  // new-files selection of --since and --days, --full-descriptions.
  listing::Settings settings;
};

// What the command line asks of a run (or of --check) that starts at
// started. on_disk gives the host path that a --url directory stands for,
// as the run will meet the files' paths.
RunRequest request_from(const Options& options, const text::CodePage& codepage, std::int64_t started,
                        const std::function<std::string(const std::string&)>& on_disk);

// Writes the usage text to console.
void write_usage(host::Console& console);

// The whole run that request asks for, telling the console as it goes.
// Returns the exit code.
int run(host::Console& console, host::FileSystem& fs, const RunRequest& request);

}  // namespace talvo::driver
