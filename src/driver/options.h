#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/dos_names.h"
#include "host/local_date.h"

namespace talvo::driver {

// What the command line asks for.
struct Options {
  bool help = false;
  bool version = false;
  bool utf8 = false;  // listing and exception report in UTF-8, not code page 437
  host::DriveMap drives;
  std::optional<std::string> json;  // --json FILE: the catalogue as a JSON feed
  std::optional<std::string> html;  // --html FILE: the catalogue as a web page
  // New files only: --since YYYY-MM-DD (Year, Month, Day), or --days N.
  std::optional<host::DateTime> since;
  std::optional<std::int64_t> days;
  std::optional<std::string> config;  // the first argument that is no option
  std::string error;                  // set when an option is malformed (the whole message)
};

// Reads the arguments (without the program name). Options may stand anywhere
// before "--"; any other argument is taken as the configuration file's path,
// so an unknown "--word" simply names a file that is not there.
Options parse_options(const std::vector<std::string>& args);

// The usage text's list of options, for --help.
extern const char* const kOptionsHelp;

}  // namespace talvo::driver
