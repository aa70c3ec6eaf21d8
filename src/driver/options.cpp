#include "driver/options.h"

#include <charconv>

namespace talvo::driver {

const char* const kOptionsHelp =
    "OPTIONS:\n"
    "  -h, --help         show this text and exit\n"
    "      --version      show the program's name and version and exit\n"
    "      --drive X=DIR  drive letter X stands for the host directory DIR\n"
    "                     (repeatable; without it every drive is /)\n"
    "      --utf8         write the listing and the exception report in UTF-8\n"
    "                     instead of code page 437\n"
    "      --html FILE    also write the catalogue as a web page into FILE\n"
    "      --json FILE    also write the catalogue as a JSON feed into FILE\n"
    "      --since DATE   list only files last written on or after DATE (YYYY-MM-DD)\n"
    "      --days N       list only files last written in the last N days\n"
    "                     (0: today)\n";

namespace {

bool set_drive(Options& options, const std::string& value) {
  if (value.size() < 3 || value[1] != '=' || !options.drives.set(value[0], value.substr(2))) {
    options.error = "Drive not understood: " + value;
    return false;
  }
  return true;
}

// The longest look back that --days takes: far beyond any file's date.
constexpr std::int64_t kMaxDays = 1000000;

// The number that a run of decimal digits gives; -1 when s is anything else.
int digits(std::string_view s) {
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return s.empty() ? -1 : value;
}

// YYYY-MM-DD, a date that the calendar has.
bool set_since(Options& options, const std::string& value) {
  std::string_view v = value;
  if (v.size() == 10 && v[4] == '-' && v[7] == '-') {
    int year = digits(v.substr(0, 4));
    int month = digits(v.substr(5, 2));
    int day = digits(v.substr(8, 2));
    host::DateTime date = host::civil_from_days(host::days_from_civil(year, month, day));
    if (year >= 0 && month >= 1 && month <= 12 && day >= 1 && date.Month == month && date.Day == day) {
      options.since = date;
      return true;
    }
  }
  options.error = "talvo: --since wants a date as YYYY-MM-DD, not '" + value + "'";
  return false;
}

bool set_days(Options& options, const std::string& value) {
  std::int64_t days = -1;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), days);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || days < 0 || days > kMaxDays) {
    options.error = "talvo: --days wants a number of days from 0 to " + std::to_string(kMaxDays) + ", not '" + value + "'";
    return false;
  }
  options.days = days;
  return true;
}

bool set_json(Options& options, const std::string& value) {
  options.json = value;
  return true;
}

bool set_html(Options& options, const std::string& value) {
  options.html = value;
  return true;
}

// The options that take a value, as "--name VALUE" or "--name=VALUE".
struct ValuedOption {
  std::string_view name;
  bool (*set)(Options&, const std::string&);  // false when the value is malformed (error set)
};
constexpr ValuedOption kValued[] = {
    {"--json", set_json}, {"--html", set_html}, {"--since", set_since}, {"--days", set_days}};

const ValuedOption* valued_option(std::string_view arg) {
  for (const ValuedOption& option : kValued) {
    if (arg == option.name || (arg.starts_with(option.name) && arg.substr(option.name.size()).starts_with('='))) {
      return &option;
    }
  }
  return nullptr;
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
    } else if (const ValuedOption* option = valued_option(arg)) {
      std::string value;
      if (arg == option->name) {
        if (i + 1 >= args.size()) {
          options.error = "talvo: option '" + std::string(option->name) + "' requires an argument";
          return options;
        }
        value = args[++i];
      } else {
        value = arg.substr(option->name.size() + 1);
      }
      if (!option->set(options, value)) return options;
    } else if (!options.config) {
      options.config = arg;
    }
  }
  if (options.since && options.days) options.error = "talvo: --since and --days cannot be used together";
  return options;
}

}  // namespace talvo::driver
