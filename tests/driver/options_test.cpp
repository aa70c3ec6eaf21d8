/*
 * Hands argument lists, without a program name, to parse_options and checks the Options that come
 * back. An empty error means that the line was accepted; a refused line is compared with the whole
 * message, so a change of wording breaks these tests. Many lines are parsed in one process, so no
 * result may depend on an earlier call. The remaining tests search the help text for the options,
 * partly from a list kept here and partly from the table of outputs.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talvo::driver {
namespace {

// Brackets keep empty arguments and blanks visible in a failure message: {"-o", ""} becomes
// [-o][].
std::string shown(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += "[" + a + "]";
  return text;
}

// The rows fill these fields by position and leave out the ones at the end, which stay false. A
// field put in the middle would shift the values of the rows that reach past it; a new one belongs
// at the end.
struct Case {
  std::vector<std::string> args;
  std::optional<std::string> config;
  bool help = false;
  bool version = false;
  bool utf8 = false;
  bool strict = false;
};

// Flags may stand before or after the operand, and an operand that was not given stays nullopt.
// Help and version stop the reading, so neither the two operands nor --bogus after --help is an
// error.
TEST(Options, ReadsFlagsAndTheOperand) {
  for (const Case& c : std::vector<Case>{
           {{}, std::nullopt},
           {{"talvo.cfg"}, "talvo.cfg"},
           {{"--utf8", "talvo.cfg"}, "talvo.cfg", false, false, true},
           {{"talvo.cfg", "--utf8"}, "talvo.cfg", false, false, true},
           {{"--utf8"}, std::nullopt, false, false, true},
           {{"--strict", "x"}, "x", false, false, false, true},
           // Any unambiguous beginning of a long name, as getopt_long takes it.
           {{"--ut", "--str", "x"}, "x", false, false, true, true},
           // Options end at "--": what follows is an operand, whatever it looks like.
           {{"--", "--utf8"}, "--utf8"},
           {{"--", "-x"}, "-x"},
           {{"--utf8", "--", "-"}, "-", false, false, true},
           // "-" alone is an operand, as in every GNU tool.
           {{"-"}, "-"},
           // --help and --version end the reading where they stand.
           {{"-h"}, std::nullopt, true},
           {{"--help", "a", "b", "--bogus"}, std::nullopt, true},
           {{"--he"}, std::nullopt, true},
           {{"--version", "--help"}, std::nullopt, false, true},
       }) {
    // Every field is compared in every row, so a flag that is set by mistake fails just as one
    // that is missed.
    Options o = parse_options(c.args);
    EXPECT_EQ(o.error, "") << shown(c.args);
    EXPECT_EQ(o.config, c.config) << shown(c.args);
    EXPECT_EQ(o.help, c.help) << shown(c.args);
    EXPECT_EQ(o.version, c.version) << shown(c.args);
    EXPECT_EQ(o.utf8, c.utf8) << shown(c.args);
    EXPECT_EQ(o.strict, c.strict) << shown(c.args);
  }
}

TEST(Options, MapsDriveLettersInEitherCaseAndKeepsThemForTheCheck) {
  Options o = parse_options({"--drive", "c=/srv/bbs", "--drive=D=/mnt/d", "--utf8", "x.cfg"});
  EXPECT_EQ(o.error, "");
  // The letter's case matters neither when mapping nor when asking: c was mapped and C is asked
  // for, then D and d.
  EXPECT_EQ(o.drives.root('C'), "/srv/bbs");
  EXPECT_EQ(o.drives.root('d'), "/mnt/d");
  // A letter without a mapping has the root directory.
  EXPECT_EQ(o.drives.root('E'), "/");
  // An assertion that stops the test, since the lines below index the vector.
  ASSERT_EQ(o.drive_arguments.size(), 2u);
  // The arguments are kept as typed, so this letter is still the small c, although the map takes
  // either case.
  EXPECT_EQ(o.drive_arguments[0].letter, 'c');
  EXPECT_EQ(o.drive_arguments[1].dir, "/mnt/d");
  EXPECT_EQ(o.config, "x.cfg");
}

// The name is passed on as typed: cp850 is not upper-cased. Without the option the code page is
// CP437.
TEST(Options, TakesTheCodePageInEitherForm) {
  EXPECT_EQ(parse_options({}).codepage, "CP437");
  EXPECT_EQ(parse_options({"--codepage", "CP866", "x"}).codepage, "CP866");
  EXPECT_EQ(parse_options({"--codepage=cp850", "x"}).codepage, "cp850");
}

// A long name is accepted only as the beginning of a known one, so --utf-8 does not pass for
// --utf8. The message about an unknown option quotes the whole argument, with any =value. Short
// letters are read one by one, which is why -hQ gives help and -Qh an error.
TEST(Options, RefusesWhatGnuToolsRefuse) {
  struct Bad {
    std::vector<std::string> args;
    std::string error;
  };
  // A drive needs a letter, an '=' and a directory that is not empty. The three rows at the end
  // break one part each: C:/srv has no '=', C= has no directory, and 1 is no letter.
  for (const Bad& c : std::vector<Bad>{
           {{"--bogus", "x.cfg"}, "talvo: unrecognized option '--bogus'"},
           {{"x.cfg", "--utf-8"}, "talvo: unrecognized option '--utf-8'"},
           {{"--bogus=1"}, "talvo: unrecognized option '--bogus=1'"},
           {{"-Q"}, "talvo: invalid option -- 'Q'"},
           {{"-hQ"}, ""},  // -h acts before the Q is read
           {{"-Qh"}, "talvo: invalid option -- 'Q'"},
           {{"a.cfg", "b.cfg"}, "talvo: extra operand 'b.cfg'"},
           {{"a.cfg", "--", "b.cfg"}, "talvo: extra operand 'b.cfg'"},
           {{"x.cfg", "--drive"}, "talvo: option '--drive' requires an argument"},
           {{"--codepage"}, "talvo: option '--codepage' requires an argument"},
           {{"--utf8=yes"}, "talvo: option '--utf8' doesn't allow an argument"},
           {{"--drive", "C:/srv"}, "talvo: invalid argument 'C:/srv' for '--drive' (expected X=DIR)"},
           {{"--drive", "C="}, "talvo: invalid argument 'C=' for '--drive' (expected X=DIR)"},
           {{"--drive=1=/srv"}, "talvo: invalid argument '1=/srv' for '--drive' (expected X=DIR)"},
       }) {
    EXPECT_EQ(parse_options(c.args).error, c.error) << shown(c.args);
  }
}

TEST(Options, QuietInEitherForm) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-q", "x"}, {"x", "--quiet"}, {"--qu", "x"}}) {
    Options o = parse_options(args);
    EXPECT_EQ(o.error, "") << shown(args);
    EXPECT_TRUE(o.quiet) << shown(args);
  }
  EXPECT_FALSE(parse_options({"x"}).quiet);
  // An option without a value refuses one that is attached, instead of ignoring it.
  EXPECT_EQ(parse_options({"--quiet=1", "x"}).error, "talvo: option '--quiet' doesn't allow an argument");
}

// A shortened name must fit one option only; otherwise the message lists all that fit. A new
// option can therefore make a beginning ambiguous that worked before, and the rows here must
// follow.
TEST(Options, BeginningsOfNames) {
  Options o = parse_options({"--st", "x"});
  EXPECT_EQ(o.error, "");  // only --strict begins with st
  EXPECT_TRUE(o.strict);
  EXPECT_EQ(parse_options({"--s", "x"}).error,
            "talvo: option '--s' is ambiguous; possibilities: '--strict' '--since'");
  // One letter more than --c decides between --codepage and --check.
  EXPECT_TRUE(parse_options({"--ch", "x"}).check);
  EXPECT_EQ(parse_options({"--c", "x"}).error,
            "talvo: option '--c' is ambiguous; possibilities: '--codepage' '--check'");
  // --da was --days until --date-format came.
  EXPECT_EQ(parse_options({"--da", "7", "x"}).error,
            "talvo: option '--da' is ambiguous; possibilities: '--date-format' '--days'");
  // The y is what tells --days from --date-format, as both begin with --da.
  EXPECT_EQ(parse_options({"--day", "7", "x"}).days, 7);
  // --title begins with a letter no other option does; --n was --new-days
  // until --no-utf8-detection came.
  EXPECT_EQ(parse_options({"--n", "3", "x"}).error,
            "talvo: option '--n' is ambiguous; possibilities: '--no-utf8-detection' '--new-days'");
  // With --ne only --new-days is left, and the 3 is taken as its value.
  EXPECT_EQ(parse_options({"--ne", "3", "x"}).new_days, 3);
  // The o rules out --new-days, so this is the flag and the x stays the operand.
  EXPECT_TRUE(parse_options({"--no", "x"}).no_utf8_detection);
  EXPECT_EQ(parse_options({"--t", "BBS", "x"}).title, "BBS");
  // --u was --utf8 until --url came.
  EXPECT_EQ(parse_options({"--u", "x"}).error, "talvo: option '--u' is ambiguous; possibilities: '--utf8' '--url'");
  EXPECT_TRUE(parse_options({"--ut", "x"}).utf8);
  // Even the shortest DIR=URL is enough here: directory d, relative URL u.
  EXPECT_EQ(parse_options({"--ur", "d=u", "x"}).urls.size(), 1u);
  EXPECT_EQ(parse_options({"--feed-url", "https://bbs.example/new.atom", "x"}).feed_url, "https://bbs.example/new.atom");
  EXPECT_EQ(parse_options({"--f", "https://bbs.example/new.atom", "x"}).error,
            "talvo: option '--f' is ambiguous; possibilities: '--full-descriptions' '--feed-url'");
  // No other name begins with a.
  EXPECT_EQ(parse_options({"--a", "new.atom", "x"}).outputs[OutputKind::atom], "new.atom");
  // --htm was --html until --html-dir came; --html itself names the page.
  EXPECT_EQ(parse_options({"--htm", "p.html", "x"}).error,
            "talvo: option '--htm' is ambiguous; possibilities: '--html' '--html-dir'");
  // A name given in full wins although --html-dir begins with it too. The hyphen in --html- then
  // leaves only --html-dir, so both options can stand in one line.
  Options html = parse_options({"--html", "p.html", "--html-", "site", "x"});
  EXPECT_EQ(html.error, "");
  EXPECT_EQ(html.outputs[OutputKind::page], "p.html");
  // The directory given to --html-dir is stored as the name of the site index output.
  EXPECT_EQ(html.outputs[OutputKind::site_index], "site");
  // The empty name is no beginning of any.
  EXPECT_EQ(parse_options({"--=x"}).error, "talvo: unrecognized option '--=x'");
}

// The names are searched together with their placeholders, so renaming FILE or DATE in the help
// fails too. The list is kept by hand: an option added to the parser is not noticed here until it
// is added below.
TEST(Options, HelpTextNamesEveryOption) {
  const std::string help = options_help();
  for (const char* option : {"--help", "--version", "--drive X=DIR", "--utf8", "--codepage NAME", "--strict", "--check",
                             "-q, --quiet", "--html FILE", "--json FILE", "--atom FILE", "--since DATE", "--days N",
                             "--jobs N", "--date-format FORMAT", "--title TEXT", "--new-days N", "--url DIR=URL",
                             "--no-utf8-detection", "--feed-url URL"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace talvo::driver

namespace talvo::driver {
namespace {

// Values come both as the next argument and after an '='. The date is a leap day, which 2024 has
// and 2023 has not.
TEST(Options, ReadsExtraOutputsAndNewFilesSelections) {
  Options o =
      parse_options({"--json", "feed.json", "--html=page.html", "--atom", "new.atom", "--since=2024-02-29", "x.cfg"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.outputs[OutputKind::feed], "feed.json");
  EXPECT_EQ(o.outputs[OutputKind::page], "page.html");
  EXPECT_EQ(o.outputs[OutputKind::atom], "new.atom");
  // Stops the test when no date was read, because the lines below dereference it.
  ASSERT_TRUE(o.since);
  EXPECT_EQ(o.since->year, 2024);
  EXPECT_EQ(o.since->month, 2);
  EXPECT_EQ(o.since->day, 29);
  EXPECT_EQ(o.config, "x.cfg");

  // Zero is the lowest number of days allowed, and --json= is a name that is given but empty,
  // which differs from nullopt, an output not asked for.
  Options d = parse_options({"--days", "0", "--json=", "x.cfg"});
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.days, 0);
  EXPECT_EQ(d.outputs[OutputKind::feed], "");  // an empty name is the standard output
  // Giving --days does not fill in a date; the two selections stay separate fields.
  EXPECT_FALSE(d.since);
  // The highest number allowed; 1000001 is refused further down.
  EXPECT_EQ(parse_options({"--days=1000000", "x"}).days, 1000000);
  // After "--" the word --json is an operand and not an option, so the feed stays unset. Only that
  // is checked here, not the error.
  EXPECT_EQ(parse_options({"--", "--json", "x"}).outputs[OutputKind::feed], std::nullopt);
  // Both ends of the range, 1 and 256, are accepted. Without the option the value is nullopt and
  // not a number, so a caller can tell that nothing was chosen.
  EXPECT_EQ(parse_options({"--jobs", "1", "x"}).jobs, 1u);
  EXPECT_EQ(parse_options({"--jobs=256", "x"}).jobs, 256u);
  EXPECT_EQ(parse_options({"x"}).jobs, std::nullopt);
}

TEST(Options, ReadsTheTitleAndTheDaysThatAreNew) {
  Options plain = parse_options({"x"});
  EXPECT_EQ(plain.title, "");
  // Seven days is the value without the option; the 0 below shows that an explicit zero is kept
  // and not taken for a missing value.
  EXPECT_EQ(plain.new_days, 7);
  // The title is taken byte for byte: the page converts it from the code page.
  Options o = parse_options({"--title", "The \x82 <BBS>", "--new-days=0", "x"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.title, "The \x82 <BBS>");
  EXPECT_EQ(o.new_days, 0);
  // A value joined by '=' may look like an option: --days is the title here, and the reading goes
  // on with --new-days.
  EXPECT_EQ(parse_options({"--title=--days", "--new-days", "1000000", "x"}).title, "--days");
  EXPECT_EQ(parse_options({"--new-days", "1000000", "x"}).new_days, 1000000);
}

// Numbers must be digits throughout and in range: 7d, an empty value and one of twenty digits get
// the same message as 1000001. For --jobs even 0002 is refused, although its value would fit. A
// link needs a directory, an '=' and a URL that is not empty, has no blank and is http, https or
// relative. The feed's own address must be absolute, with something after the "//".
TEST(Options, RefusesMalformedSelectionsAndMissingValues) {
  struct Bad {
    std::vector<std::string> args;
    std::string error;
  };
  // A date needs the exact form, four, two and two digits with hyphens, and must be in the
  // calendar: 2024-04-31 fails because April has 30 days, 2023-02-29 because 2023 is no leap year.
  // Two valid selections still clash when --days and --since come together.
  for (const Bad& c : std::vector<Bad>{
           {{"x.cfg", "--json"}, "talvo: option '--json' requires an argument"},
           {{"--since"}, "talvo: option '--since' requires an argument"},
           {{"--since", "2023-02-29"}, "talvo: --since wants a date as YYYY-MM-DD, not '2023-02-29'"},
           {{"--since", "2024-13-01"}, "talvo: --since wants a date as YYYY-MM-DD, not '2024-13-01'"},
           {{"--since", "2024-00-10"}, "talvo: --since wants a date as YYYY-MM-DD, not '2024-00-10'"},
           {{"--since", "2024-04-31"}, "talvo: --since wants a date as YYYY-MM-DD, not '2024-04-31'"},
           {{"--since", "2024-1-01"}, "talvo: --since wants a date as YYYY-MM-DD, not '2024-1-01'"},
           {{"--since=24-01-01"}, "talvo: --since wants a date as YYYY-MM-DD, not '24-01-01'"},
           {{"--since", "+024-01-01"}, "talvo: --since wants a date as YYYY-MM-DD, not '+024-01-01'"},
           {{"--since", "2024/01/01"}, "talvo: --since wants a date as YYYY-MM-DD, not '2024/01/01'"},
           {{"--days", "-1"}, "talvo: --days wants a number of days from 0 to 1000000, not '-1'"},
           {{"--days", "7d"}, "talvo: --days wants a number of days from 0 to 1000000, not '7d'"},
           {{"--days="}, "talvo: --days wants a number of days from 0 to 1000000, not ''"},
           {{"--days", "1000001"}, "talvo: --days wants a number of days from 0 to 1000000, not '1000001'"},
           {{"--days", "99999999999999999999"},
            "talvo: --days wants a number of days from 0 to 1000000, not '99999999999999999999'"},
           {{"--days", "3", "--since", "2024-01-01"}, "talvo: --since and --days cannot be used together"},
           {{"--new-days", "-1"}, "talvo: --new-days wants a number of days from 0 to 1000000, not '-1'"},
           {{"--new-days", "seven"}, "talvo: --new-days wants a number of days from 0 to 1000000, not 'seven'"},
           {{"--new-days="}, "talvo: --new-days wants a number of days from 0 to 1000000, not ''"},
           {{"--new-days", "1000001"}, "talvo: --new-days wants a number of days from 0 to 1000000, not '1000001'"},
           {{"x.cfg", "--title"}, "talvo: option '--title' requires an argument"},
           {{"--url", "/srv/bbs"}, "talvo: --url wants DIR=URL with an http, https or relative URL, not '/srv/bbs'"},
           {{"--url", "=https://x"}, "talvo: --url wants DIR=URL with an http, https or relative URL, not '=https://x'"},
           {{"--url", "/srv/bbs="}, "talvo: --url wants DIR=URL with an http, https or relative URL, not '/srv/bbs='"},
           {{"--url=/srv=javascript:alert(1)"},
            "talvo: --url wants DIR=URL with an http, https or relative URL, not '/srv=javascript:alert(1)'"},
           {{"--url", "/srv=https://a b"},
            "talvo: --url wants DIR=URL with an http, https or relative URL, not '/srv=https://a b'"},
           {{"--feed-url", "new.atom"}, "talvo: --feed-url wants an absolute http or https URL, not 'new.atom'"},
           {{"--feed-url", "/new.atom"}, "talvo: --feed-url wants an absolute http or https URL, not '/new.atom'"},
           {{"--feed-url=ftp://bbs.example/new.atom"},
            "talvo: --feed-url wants an absolute http or https URL, not 'ftp://bbs.example/new.atom'"},
           {{"--feed-url", "https://"}, "talvo: --feed-url wants an absolute http or https URL, not 'https://'"},
           {{"--jobs", "0"}, "talvo: --jobs wants a number of threads from 1 to 256, not '0'"},
           {{"--jobs", "257"}, "talvo: --jobs wants a number of threads from 1 to 256, not '257'"},
           {{"--jobs", "0002"}, "talvo: --jobs wants a number of threads from 1 to 256, not '0002'"},
           {{"--jobs", "-2"}, "talvo: --jobs wants a number of threads from 1 to 256, not '-2'"},
           {{"--jobs="}, "talvo: --jobs wants a number of threads from 1 to 256, not ''"},
       }) {
    // A failure is labelled with the last argument alone, in most rows the one that holds the
    // refused value.
    EXPECT_EQ(parse_options(c.args).error, c.error) << c.args.back();
  }
}

}  // namespace
}  // namespace talvo::driver

namespace talvo::driver {
namespace {

// The flag is off unless given. The beginning --full is enough, while --f alone would also fit
// --feed-url.
TEST(Options, ReadsFullDescriptionsAndShowsItInTheHelp) {
  EXPECT_FALSE(parse_options({"x.cfg"}).full_descriptions);
  for (const char* spelling : {"--full-descriptions", "--full"}) {
    Options o = parse_options({spelling, "x.cfg"});
    EXPECT_EQ(o.error, "") << spelling;
    EXPECT_TRUE(o.full_descriptions) << spelling;
  }
  EXPECT_NE(options_help().find("--full-descriptions"), std::string::npos);
}

}  // namespace
}  // namespace talvo::driver

namespace talvo::driver {
namespace {

// The links keep the order of the command line, whichever form each one uses.
TEST(Options, ReadsDownloadLinksInOrder) {
  Options o = parse_options({"--url", "/srv/bbs=https://bbs.example/f", "--url=C:\\BBS\\NEW=new=files", "x"});
  EXPECT_EQ(o.error, "");
  // Stops the test before the elements are indexed.
  ASSERT_EQ(o.urls.size(), 2u);
  EXPECT_EQ(o.urls[0].dir, "/srv/bbs");
  EXPECT_EQ(o.urls[0].url, "https://bbs.example/f");
  // The argument splits at its first '='.
  EXPECT_EQ(o.urls[1].dir, "C:\\BBS\\NEW");
  // The '=' after --url only joins the value to the option. The value C:\BBS\NEW=new=files is then
  // cut at its own first '=', so the second one stays in the URL, which is a relative one.
  EXPECT_EQ(o.urls[1].url, "new=files");
}

}  // namespace
}  // namespace talvo::driver

namespace talvo::driver {
namespace {

// Covers the short option with its value apart, attached (-oNEW.TXT) and behind another letter
// (-qo), and the long names in full or shortened. Naming an output twice is an error, and the
// first name is the one that stays.
TEST(Options, NameTheListingAndTheReport) {
  // Hides the Case declared at the top for the length of this test; its fields are different.
  struct Case {
    std::vector<std::string> args;
    OutputKind kind;
    // nullopt means that the option was not given or had no argument; an empty string is a name
    // that was given and stands for the standard output.
    std::optional<std::string> name;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{"-o", "NEW.TXT", "x"}, OutputKind::listing, "NEW.TXT", ""},
           {{"-oNEW.TXT", "x"}, OutputKind::listing, "NEW.TXT", ""},
           {{"-qo", "NEW.TXT", "x"}, OutputKind::listing, "NEW.TXT", ""},
           {{"--out", "C:\\LISTS\\NEW.TXT", "x"}, OutputKind::listing, "C:\\LISTS\\NEW.TXT", ""},
           {{"--output=", "x"}, OutputKind::listing, "", ""},  // the standard output
           {{"x", "-o", ""}, OutputKind::listing, "", ""},
           {{"--report", "R.TXT", "x"}, OutputKind::report, "R.TXT", ""},
           {{"--rep=R.TXT", "x"}, OutputKind::report, "R.TXT", ""},
           {{"x"}, OutputKind::report, std::nullopt, ""},
           {{"x", "-o"}, OutputKind::listing, std::nullopt, "talvo: option requires an argument -- 'o'"},
           {{"-o", "A", "--output", "B", "x"}, OutputKind::listing, "A",
            "talvo: --output given twice ('A' and 'B')"},
           {{"--report=", "--report", "", "x"}, OutputKind::report, "", "talvo: --report given twice ('' and '')"},
       }) {
    Options o = parse_options(c.args);
    EXPECT_EQ(o.error, c.error) << c.args[0];
    // Checked after an error too: the row with A and B still expects A. The row with two empty
    // report names shows that a repetition is told by whether a name was set, not by whether it is
    // empty.
    EXPECT_EQ(o.outputs[c.kind], c.name) << c.args[0];
  }
}

// --help shows every output that an option names from the outputs' table.
TEST(Options, HelpShowsEveryOutputOption) {
  const std::string help = options_help();
  // The expected text is built from the table, so a new output with an option is checked without a
  // change here.
  for (const OutputRow& row : output_rows()) {
    // A row without an option name has nothing to show in the help.
    if (row.option.empty()) continue;
    // Three characters and a space stand before the two hyphens in either case, so the long names
    // line up: "-o, --output" with a letter, four blanks and the name without one.
    const std::string head = std::string(row.letter != 0 ? std::string{'-', row.letter, ','} : "   ") + " --" +
                             std::string(row.option) + " " + std::string(row.value);
    // The line break and two blanks tie the match to the start of a help line; the blank behind it
    // makes sure that the placeholder ends there and that something follows on the same line.
    EXPECT_NE(help.find("\n  " + head + " "), std::string::npos) << head;
  }
  // Measures each help line without its line break, to fit a terminal of 80 columns. If the first
  // break is at 20, that line has 20 characters and the next starts at 21. The loop ends when no
  // further break is found, so text behind the last one is not measured.
  std::size_t start = 0;
  for (std::size_t end = help.find('\n'); end != std::string::npos; start = end + 1, end = help.find('\n', start)) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

}  // namespace
}  // namespace talvo::driver
