#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/code_page.h"
#include "host/console.h"
#include "host/file_system.h"
#include "host/utf8_output.h"
#include "text/line_reader.h"

namespace talvo::driver {

struct CheckSettings {
  std::string mapped_drives;  // the drive letters that --drive maps, upper case
  std::uint64_t warnings = 0;  // warnings the command line told already
  std::optional<std::string> json;  // --json: the feed a run would write
  std::optional<std::string> html;  // --html: the page a run would write
  std::optional<std::string> atom;  // --atom: the Atom feed a run would write
  std::optional<std::string> html_dir;  // --html-dir: the site a run would write
  // The host path that a name stands for on disk, letter case matched as a
  // run matches it; unset: the file system's full_path.
  std::function<std::string(const std::string&)> on_disk;
  // --codepage, and how each file's encoding is found, as in a run.
  host::CodePage codepage = host::cp437();
  text::Utf8Detection detection = text::Utf8Detection::by_content;
  bool utf8_listing = false;  // --utf8: the listing would be written in UTF-8
};

// --check: reads the configuration file (and the area files it names)
// exactly as a run does, through the same driver and the same lookups, but
// creates and replaces nothing: the listing and the report go to a null
// sink, and the run's console lines give way to findings on report, one per
// line, "CONFIG:LINE: message" ("CONFIG:LINE: warning: message" for what
// cannot work as it seems to), then a summary line. Returns 0 without
// warnings, 1 with.
int check(host::FileSystem& fs, host::Console& report, const std::optional<std::string>& config,
          const CheckSettings& settings);

}  // namespace talvo::driver
