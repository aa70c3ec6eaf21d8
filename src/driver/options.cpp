/*
 * Turns the command line into an Options value and builds the --help text. The options come from
 * two tables: kOptions, whose entries carry a function that checks and stores the value, and the
 * outputs' table, whose rows are added with a null function and resolved by name in apply.
 * parse_options walks the arguments, finds each option by its long name or letter and applies it.
 * The first mistake puts its message into options.error and ends the parse, so the other fields
 * count only when error is empty.
 */
#include "driver/options.h"

#include <charconv>
#include <iterator>
#include <string_view>

#include "host/decimal_digits.h"
#include "listing/download_links.h"
#include "listing/feed_url.h"
#include "text/join.h"

namespace talvo::driver {

const char* const kUsageLine = "Usage: talvo [OPTION]... CONFIG\n";

namespace {

// --help's text: the options but the outputs', then the outputs' from
// their table, then the rest.
constexpr std::string_view kHelpHead =
    "Create a BBS file listing from the FILES.BBS lists that the configuration\n"
    "file CONFIG names.\n"
    "\n"
    "OPTIONS:\n"
    "  -h, --help           show this text and exit\n"
    "      --version        show the program's name and version and exit\n"
    "      --drive X=DIR    drive letter X stands for the host directory DIR\n"
    "                       (repeatable; without it every drive is /)\n"
    "      --utf8           write the listing and the exception report in UTF-8\n"
    "                       instead of the input's code page\n"
    "      --full-descriptions\n"
    "                       write an entry's continuation lines under it in the\n"
    "                       listing, laid out like its description\n"
    "      --codepage NAME  the code page of the input text (default CP437);\n"
    "                       any single-byte code page that iconv knows, or\n"
    "                       UTF-8: then the listing is UTF-8 laid out in\n"
    "                       screen columns\n"
    "      --no-utf8-detection\n"
    "                       read a file without a UTF-8 byte-order mark in the\n"
    "                       code page, even when it is well-formed UTF-8\n"
    "      --date-format FORMAT\n"
    "                       the listing's dates as DD-MM-YY (default), MM-DD-YY,\n"
    "                       YY-MM-DD or YYYY-MM-DD\n"
    "      --strict         end with exit code 3 when the run reported a failure\n"
    "  -q, --quiet          print nothing when all is well; otherwise only the\n"
    "                       failures, refusals, outputs not written and lists\n"
    "                       that name no file, each as\n"
    "                       CONFIG:LINE: message (for cron)\n"
    "      --check          read CONFIG as a run would and report what it finds\n"
    "                       as FILE:LINE: message, creating nothing; exit code 1\n"
    "                       when there are warnings\n";

constexpr std::string_view kHelpTail =
    "      --title TEXT     the page's and the feed's title (default: File\n"
    "                       catalogue), e.g. --title 'The Example BBS'\n"
    "      --url DIR=URL    link each file under the host directory DIR to URL\n"
    "                       and the rest of its path in the page and the feed\n"
    "                       (repeatable), e.g. --url /srv/bbs=https://bbs.example/f\n"
    "      --feed-url URL   the Atom feed's own address (absolute http or https):\n"
    "                       its self link, and the base of its relative links\n"
    "      --new-days N     mark the files of the last N days as new in the page\n"
    "                       and the feed (default 7; 0: no marks), e.g.\n"
    "                       --new-days 14\n"
    "      --since DATE     list only files last written on or after DATE\n"
    "                       (YYYY-MM-DD)\n"
    "      --days N         list only files last written in the last N days\n"
    "                       (0: today)\n"
    "      --jobs N         look files up on N threads (default: one per core;\n"
    "                       1: no threads of its own)\n"
    "\n"
    "The manual, talvo(1) ('man talvo'), tells the configuration file, its\n"
    "keywords, every console message and the exit codes.\n";

// Where an option's text begins in --help.
constexpr std::size_t kHelpColumn = 23;

}  // namespace

// The outputs' part is made from the same table that the parser reads, so a new row with an option
// name appears in both.
std::string options_help() {
  std::string help(kHelpHead);
  for (const OutputRow& row : output_rows()) {
    // A row without an option name cannot be asked for on the command line.
    if (row.option.empty()) continue;
    // Two blanks, a letter with its dash and comma or three blanks, and " --" put the name at
    // column 8, in line with the fixed text: "      --version".
    std::string head = text::join(
        {"  ", row.letter != 0 ? std::string{'-', row.letter, ','} : "   ", " --", row.option, " ", row.value});
    // A head too long for its column stands on a line of its own.
    if (head.size() < kHelpColumn) {
      // A head of 22 characters gets one blank here. One of 23 would touch its text, so it takes
      // the other branch.
      head.append(kHelpColumn - head.size(), ' ');
    } else {
      head += "\n" + std::string(kHelpColumn, ' ');
    }
    help += head;
    std::string_view lines = row.help;
    // Copies whole lines only: a row's help must end in a line end, or what follows the last one
    // is left out.
    for (std::size_t end = lines.find('\n'); end != std::string_view::npos; end = lines.find('\n')) {
      // The first line follows the head directly; the lines after it begin on a fresh line and are
      // moved to the text column.
      if (help.back() == '\n') help.append(kHelpColumn, ' ');
      help += lines.substr(0, end + 1);
      lines.remove_prefix(end + 1);
    }
  }
  help += kHelpTail;
  return help;
}

const char* const kTryHelp = "Try 'talvo --help' for more information.\n";

namespace {

// One option: its long name, its short letter (0: none), whether it takes a
// value, and what it does; apply gives false after setting options.error.
struct OptionSpec {
  std::string_view name;
  char letter;
  bool takes_value;
  // Null for an option that names an output: its row in the outputs' table
  // says which.
  bool (*apply)(Options& options, const std::string& value);
};

bool set_drive(Options& options, const std::string& value) {
  // Three characters are the least, a letter, '=' and one of the directory, so "C=" is refused.
  // The size is tested first because value[1] and substr(2) rely on it, and the drive is set only
  // once the shape is right.
  if (value.size() < 3 || value[1] != '=' || !options.drives.set(value[0], value.substr(2))) {
    options.error = "talvo: invalid argument '" + value + "' for '--drive' (expected X=DIR)";
    return false;
  }
  // Reached only after drives.set took the mapping, so this list holds accepted arguments alone,
  // in the order given.
  options.drive_arguments.push_back({value[0], value.substr(2)});
  return true;
}

// The longest look back that --days takes: far beyond any file's date.
constexpr std::int64_t kMaxDays = 1000000;

// The number that a run of decimal digits gives; -1 when s is anything else.
int digits(std::string_view s) {
  const host::DecimalDigits read = host::read_decimal(s, 9999);
  // An empty s needs its own test: its length 0 equals its size 0 and would pass as a number. A
  // shorter length means that something other than a digit was met, as in "1x".
  return s.empty() || read.length != s.size() ? -1 : static_cast<int>(read.value);
}

// YYYY-MM-DD, a date that the calendar has.
bool set_since(Options& options, const std::string& value) {
  std::string_view v = value;
  if (v.size() == 10 && v[4] == '-' && v[7] == '-') {
    int year = digits(v.substr(0, 4));
    int month = digits(v.substr(5, 2));
    int day = digits(v.substr(8, 2));
    // The way to a day number and back finds days that the month lacks: 2023-02-30 comes back as 2
    // March, and the month no longer matches. The result is used only when the tests below pass,
    // which also refuse the -1 that digits gives for a part that is no number.
    host::DateTime date = host::civil_from_days(host::days_from_civil(year, month, day));
    if (year >= 0 && month >= 1 && month <= 12 && day >= 1 && date.month == month && date.day == day) {
      options.since = date;
      return true;
    }
  }
  options.error = "talvo: --since wants a date as YYYY-MM-DD, not '" + value + "'";
  return false;
}

// A number of days from 0 to kMaxDays for option name; -1 with options.error
// set for anything else.
std::int64_t day_count(Options& options, std::string_view name, const std::string& value) {
  // from_chars reads a minus sign but takes no plus sign and no leading blank. So "-1" is read and
  // then refused as below 0, "+5" is not read at all, and "7d" is refused because reading stops
  // before the end. Both 0 and 1000000 are accepted.
  std::int64_t days = -1;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), days);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || days < 0 || days > kMaxDays) {
    options.error = text::join({"talvo: --", name, " wants a number of days from 0 to ", std::to_string(kMaxDays),
                                ", not '", value, "'"});
    return -1;
  }
  return days;
}

bool set_days(Options& options, const std::string& value) {
  std::int64_t days = day_count(options, "days", value);
  // -1 can stand for a refusal because no accepted count is negative; day_count has set the
  // message already, with this option's name in it.
  if (days < 0) return false;
  options.days = days;
  return true;
}

bool set_url(Options& options, const std::string& value) {
  const std::size_t equals = value.find('=');
  // The first '=' divides the value, so the URL may hold more of them but the directory none:
  // "/srv=f?a=b" splits into "/srv" and "f?a=b". The tests on equals come first because npos + 1
  // is 0, and the whole value would be judged as the URL.
  if (equals == 0 || equals == std::string::npos || !listing::is_link_url(std::string_view(value).substr(equals + 1))) {
    options.error = "talvo: --url wants DIR=URL with an http, https or relative URL, not '" + value + "'";
    return false;
  }
  // Repeated options add up here, while --feed-url, --title and --codepage keep the last value
  // given.
  options.urls.push_back({value.substr(0, equals), value.substr(equals + 1)});
  return true;
}

bool set_feed_url(Options& options, const std::string& value) {
  if (!listing::is_feed_url(value)) {
    options.error = "talvo: --feed-url wants an absolute http or https URL, not '" + value + "'";
    return false;
  }
  options.feed_url = value;
  return true;
}

bool set_new_days(Options& options, const std::string& value) {
  std::int64_t days = day_count(options, "new-days", value);
  if (days < 0) return false;
  options.new_days = days;
  return true;
}

// More threads than this only add descriptors: lookups are bound by the cores.
constexpr int kMaxJobs = 256;

bool set_jobs(Options& options, const std::string& value) {
  // Three characters are enough for 256, so "0008" is refused for its length. Anything that is no
  // number becomes -1 and fails the test for at least 1.
  int jobs = value.size() <= 3 ? digits(value) : -1;
  if (jobs < 1 || jobs > kMaxJobs) {
    options.error = "talvo: --jobs wants a number of threads from 1 to " + std::to_string(kMaxJobs) + ", not '" + value + "'";
    return false;
  }
  options.jobs = static_cast<unsigned>(jobs);
  return true;
}

// The listing's date formats by the names the operator gives them.
struct NamedDateFormat {
  std::string_view name;
  text::DateFormat format;
};

constexpr NamedDateFormat kDateFormats[] = {
    {"DD-MM-YY", text::DateFormat::dd_mm_yy},
    {"MM-DD-YY", text::DateFormat::mm_dd_yy},
    {"YY-MM-DD", text::DateFormat::yy_mm_dd},
    {"YYYY-MM-DD", text::DateFormat::yyyy_mm_dd},
};

// The name must match exactly, letter case included: "dd-mm-yy" is refused.
bool set_date_format(Options& options, const std::string& value) {
  for (const NamedDateFormat& named : kDateFormats) {
    if (named.name == value) {
      options.date_format = named.format;
      return true;
    }
  }
  options.error = "talvo: --date-format wants DD-MM-YY, MM-DD-YY, YY-MM-DD or YYYY-MM-DD, not '" + value + "'";
  return false;
}

// The short functions return the assignment itself, which is true, and so report success while
// they set the flag. The order of the entries is the order in which an ambiguous name lists its
// possibilities.
const OptionSpec kOptions[] = {
    {"help", 'h', false, [](Options& o, const std::string&) { return o.help = true; }},
    {"version", 0, false, [](Options& o, const std::string&) { return o.version = true; }},
    {"drive", 0, true, set_drive},
    {"utf8", 0, false, [](Options& o, const std::string&) { return o.utf8 = true; }},
    {"full-descriptions", 0, false, [](Options& o, const std::string&) { return o.full_descriptions = true; }},
    {"codepage", 0, true,
     [](Options& o, const std::string& value) {
       // The name is stored as given: parsing does not check whether such a code page exists.
       o.codepage = value;
       return true;
     }},
    {"no-utf8-detection", 0, false, [](Options& o, const std::string&) { return o.no_utf8_detection = true; }},
    {"date-format", 0, true, set_date_format},
    {"strict", 0, false, [](Options& o, const std::string&) { return o.strict = true; }},
    {"quiet", 'q', false, [](Options& o, const std::string&) { return o.quiet = true; }},
    {"check", 0, false, [](Options& o, const std::string&) { return o.check = true; }},
    {"since", 0, true, set_since},
    {"days", 0, true, set_days},
    {"new-days", 0, true, set_new_days},
    {"title", 0, true,
     [](Options& o, const std::string& value) {
       o.title = value;
       return true;
     }},
    {"url", 0, true, set_url},
    {"feed-url", 0, true, set_feed_url},
    {"jobs", 0, true, set_jobs},
};

// The options of the table above, then those that name an output.
const std::vector<OptionSpec>& all_options() {
  // Built once, on the first call, and not changed afterwards: find_long and find_short return
  // pointers into it that must stay valid.
  static const std::vector<OptionSpec> all = [] {
    std::vector<OptionSpec> options(std::begin(kOptions), std::end(kOptions));
    for (const OutputRow& row : output_rows()) {
      // An output takes a value in each case; the null function tells apply to look up its row.
      if (!row.option.empty()) options.push_back({row.option, row.letter, true, nullptr});
    }
    return options;
  }();
  return all;
}

// An output's name. Named twice, one of the two would be lost unseen.
bool set_output(Options& options, const OutputRow& row, const std::string& value) {
  // An unset name and an empty one differ: unset means that the output was not asked for, empty
  // that it goes to the standard output.
  std::optional<std::string>& name = options.outputs[row.kind];
  // An empty name is the standard output, which no directory can be: an
  // unset variable in a cron line, most likely.
  if (value.empty() && row.kind == OutputKind::site_index) {
    options.error = text::join({"talvo: --", row.option, " wants a directory, not an empty name"});
    return false;
  }
  // Tests whether a name was given, not whether it has text, so an empty name followed by another
  // is refused as well.
  if (name) {
    options.error = text::join({"talvo: --", row.option, " given twice ('", *name, "' and '", value, "')"});
    return false;
  }
  name = value;
  return true;
}

// Short and long forms both end here. An output's row is found by the long name even when the
// letter was typed, which needs the option names of the rows to be distinct.
bool apply(Options& options, const OptionSpec& option, const std::string& value) {
  if (option.apply) return option.apply(options, value);
  for (const OutputRow& row : output_rows()) {
    if (row.option == option.name) return set_output(options, row, value);
  }
  return false;  // unreachable: every option without apply names an output
}

// The option that a long name (without "--") names: the one of that name, or
// the only one that begins with it. Null with options.error set otherwise.
const OptionSpec* find_long(Options& options, std::string_view name, const std::string& arg) {
  // Remembers the first option that begins with the name while the search goes on, since an exact
  // match further down still wins. "--da" begins both "date-format" and "days" and is ambiguous;
  // "--days" is found by its full name.
  const OptionSpec* first = nullptr;
  std::string candidates;
  int matches = 0;
  for (const OptionSpec& option : all_options()) {
    if (option.name == name) return &option;
    // Each name begins with the empty string, so an empty one is passed over here: "--=x" is told
    // as unrecognized, not as ambiguous.
    if (name.empty() || !option.name.starts_with(name)) continue;
    if (!first) first = &option;
    candidates += text::join({" '--", option.name, "'"});
    ++matches;
  }
  if (matches == 1) return first;
  if (matches == 0) {
    // Shows the argument as typed, with its "=value", while the message for an ambiguous name
    // shows the name alone.
    options.error = "talvo: unrecognized option '" + arg + "'";
  } else {
    options.error = text::join({"talvo: option '--", name, "' is ambiguous; possibilities:", candidates});
  }
  return nullptr;
}

const OptionSpec* find_short(char letter) {
  for (const OptionSpec& option : all_options()) {
    // 0 marks an option without a letter, so it must not match even when 0 is the character looked
    // for.
    if (option.letter != 0 && option.letter == letter) return &option;
  }
  return nullptr;
}

}  // namespace

// Works from left to right and stops at the first mistake or at --help or --version. So "--help
// --bogus" gives the help, and "--bogus --help" the error.
Options parse_options(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::string> operands;
  bool only_operands = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single "-" and an empty argument are operands. The size test stands before front(), which
    // an empty string does not allow.
    if (only_operands || arg.size() < 2 || arg.front() != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_operands = true;
      continue;
    }
    if (arg.starts_with("--")) {
      std::size_t equals = arg.find('=');
      // In "--days=30" the '=' is at 6, so 4 characters from position 2 give "days". Without '='
      // the name runs to the end.
      std::string_view name = std::string_view(arg).substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const OptionSpec* option = find_long(options, name, arg);
      if (!option) return options;
      std::string value;
      if (equals != std::string::npos) {
        // Even "--help=" is refused: the '=' counts, not whether text follows it. An option that
        // takes a value may be given an empty one this way, as in "--title=".
        if (!option->takes_value) {
          options.error = text::join({"talvo: option '--", option->name, "' doesn't allow an argument"});
          return options;
        }
        value = arg.substr(equals + 1);
      } else if (option->takes_value) {
        if (i + 1 >= args.size()) {
          options.error = text::join({"talvo: option '--", option->name, "' requires an argument"});
          return options;
        }
        // The next argument is taken whatever it looks like: "--title --strict" makes "--strict"
        // the title. Moving i on keeps it from being read again as an option.
        value = args[++i];
      }
      if (!apply(options, *option, value)) return options;
    } else {
      // A cluster of short options, "-h" or "-hx".
      for (std::size_t k = 1; k < arg.size(); ++k) {
        // Each letter is applied before the next is looked at, so a mistake later in the cluster
        // leaves the earlier ones set.
        const OptionSpec* option = find_short(arg[k]);
        if (!option) {
          options.error = std::string("talvo: invalid option -- '") + arg[k] + "'";
          return options;
        }
        if (option->takes_value) {
          // "-oFILE", or "-o FILE".
          std::string value;
          if (k + 1 < arg.size()) {
            // The rest of the cluster is the value, so its letters are not looked up as options,
            // and an option with a value can only stand last.
            value = arg.substr(k + 1);
          } else if (i + 1 < args.size()) {
            value = args[++i];
          } else {
            options.error = std::string("talvo: option requires an argument -- '") + arg[k] + "'";
            return options;
          }
          if (!apply(options, *option, value)) return options;
          // Leaves the cluster, whose remaining characters, if there were any, have been used as
          // the value.
          break;
        }
        if (!apply(options, *option, "")) return options;
        // In "-hx" the help is due before the unknown x is met, so no error is told.
        if (options.help || options.version) return options;
      }
    }
    if (options.help || options.version) return options;
  }
  // Counted after the loop, because options may also follow the operand: "CONFIG --check" is as
  // good as "--check CONFIG". operands[1] is the first one too many.
  if (operands.size() > 1) {
    options.error = "talvo: extra operand '" + operands[1] + "'";
    return options;
  }
  // A missing operand sets no error here: config keeps its default.
  if (!operands.empty()) options.config = operands.front();
  // Tested at the end because the two options may come in either order, with others between them.
  if (options.since && options.days) options.error = "talvo: --since and --days cannot be used together";
  return options;
}

}  // namespace talvo::driver
