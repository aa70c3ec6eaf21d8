#include "driver/options.h"

namespace talvo::driver {

const char* const kOptionsHelp =
    "OPTIONS:\n"
    "  -h, --help         show this text and exit\n"
    "      --version      show the program's name and version and exit\n"
    "      --drive X=DIR  drive letter X stands for the host directory DIR\n"
    "                     (repeatable; without it every drive is /)\n"
    "      --utf8         write the listing and the exception report in UTF-8\n"
    "                     instead of code page 437\n";

namespace {

bool set_drive(Options& options, const std::string& value) {
  if (value.size() < 3 || value[1] != '=' || !options.drives.set(value[0], value.substr(2))) {
    options.error = "Drive not understood: " + value;
    return false;
  }
  return true;
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  Options options;
  bool only_names = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_names) {
      if (!options.config) options.config = arg;
      continue;
    }
    if (arg == "--") {
      only_names = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--utf8") {
      options.utf8 = true;
    } else if (arg == "--drive") {
      if (i + 1 >= args.size()) {
        options.error = "Option --drive needs X=DIR";
        return options;
      }
      if (!set_drive(options, args[++i])) return options;
    } else if (arg.starts_with("--drive=")) {
      if (!set_drive(options, arg.substr(8))) return options;
    } else if (!options.config) {
      options.config = arg;
    }
  }
  return options;
}

}  // namespace talvo::driver
