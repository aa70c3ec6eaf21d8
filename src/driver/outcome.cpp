/*
 * Turns what happened in a run into words. Each kind of outcome has a row in one constant table,
 * which says whether it counts as a failure or a refusal, how it is shown on the console, in quiet
 * mode and under --check, and which of the small functions here build its texts. Those functions
 * read an Outcome and return a new string, and they share no changing state. The row is found by
 * using the enum value as an index, so the table must keep the enum's order, which is verified at
 * compile time. Refusals are decided from the same rows, except for output notices, where the kind
 * of notice decides.
 */
#include "driver/outcome.h"

#include "driver/console_report.h"
#include "driver/parameter_lines.h"
#include "listing/area_source.h"
#include "text/decimal.h"
#include "text/helpers.h"
#include "text/join.h"
#include "text/version.h"

namespace talvo::driver {

namespace {

// Takes 64 bits so that sizes, counts and line numbers from an Outcome all go through one
// conversion without narrowing.
std::string number(std::int64_t n) { return std::to_string(n); }

// " (and N more)" after the first of count names of an area that one line tells.
std::string more_names(std::int64_t count) {
  // The line already tells the first name, so only the others are counted: a count of 3 gives "
  // (and 2 more)". A count of 1 or less gives an empty string, and the line ends as if there were
  // a single name.
  return count > 1 ? text::join({" (and ", std::to_string(count - 1), " more)"}) : std::string();
}

// The rows' texts, by kind.

std::string run_started_console(const Outcome&) { return "\n"; }
// Holds no reason and no newline. The row asks for the reason through its quiet and check forms,
// so adding it here would tell it twice there.
std::string config_unavailable_text(const Outcome& o) {
  return text::join({"Configuration file ", o.name, " not available"});
}
// The wording comes from the output table, so the listing's line changes there and not here. Texts
// for the console's own shape bring their own newline, while the plain texts have none.
std::string listing_created_console(const Outcome& o) {
  return text::join({output_row(OutputKind::listing).created, o.name, "\n"});
}
std::string listing_failed_text(const Outcome& o) { return text::join({output_row(OutputKind::listing).failed, o.name}); }
std::string output_created_console(const Outcome& o) {
  return text::join({output_row(o.output).created, o.name, "\n"});
}
// The colon is added only with a reason. With the reason "disk full" the line ends in the name, a
// colon and that reason; without one it ends at the name, with no colon left hanging.
std::string output_failed_text(const Outcome& o) {
  return text::join({output_row(o.output).failed, o.name, o.reason.empty() ? "" : ": ", o.reason});
}
// A line that begins with a semicolon gives an empty text, so a comment line is not reported as a
// mistake. For other skipped lines the text lists the characters an area line may begin with; that
// list is written out by hand and must follow the rule that recognises area lines.
std::string skipped_line_check(const Outcome& o) {
  if (o.line_text.starts_with(';')) return {};
  return "line skipped: no parameter line, and no area line (an area line begins with a letter, a digit or one of "
         "_^$~!#%&-()@`{}'; write C:\\... for a path from the root)";
}
std::string switch_toggled_console(const Outcome& o) {
  // The starting label serves every keyword without a case below, so a new switch letter needs a
  // case of its own or it is announced as the exception report. The view points at string
  // literals, which last as long as the program. With the keyword T the line begins "File totals:
  // ", followed by the word for o.on.
  std::string_view label = "Exception report: ";
  switch (o.keyword) {
    case 'A': label = "Include all lines: "; break;
    case 'C': label = "Center titles: "; break;
    case 'O': label = "Include offline files: "; break;
    case 'T': label = "File totals: "; break;
    default: break;
  }
  return text::join({label, text::on_off(o.on), "\n"});
}
std::string description_style_console(const Outcome& o) { return text::join({"Descriptions: ", o.name, "\n"}); }
// A word that names no style leaves the console line open for the next message.
std::string description_unknown_console(const Outcome&) { return "Descriptions: "; }
// The word that was not understood is in o.name, not a file name. The console line for the same
// outcome leaves this word out, so it is told only here and in the check text.
std::string description_unknown_text(const Outcome& o) {
  return text::join({"Description style ", o.name, " not understood"});
}
// The accepted words are spelled out in the message, so a new description style must be added here
// as well.
std::string description_unknown_check(const Outcome& o) {
  return text::join({"style word '", o.name, "' names no description style (Long, Hyphenated, Truncated, Wrapped)"});
}
std::string name_style_dos_console(const Outcome&) { return "Filename Styles: DOS 12 Character\n"; }
// Tells o.value, the size in use, not o.requested, the number that was asked for. The two differ
// when the request was out of range, and the check text then explains why.
std::string name_style_unix_console(const Outcome& o) {
  return text::join({"Filename Styles: UNIX ", number(o.value), " Character\n"});
}
// "5 to 65; 12 is used": a parameter's range and what stands for a number
// outside it.
std::string range_text(const ParameterRange& range) {
  return text::join({number(range.least), " to ", number(range.most), "; ", number(range.otherwise), " is used"});
}
// The outcome is raised for every UNIX style, good or bad, so this function sorts out the ones
// worth a warning. A request of 0 or one within the range gives an empty text. With a range of 5
// to 65 and a substitute of 12, a request of 70 gives "name size 70 is outside 5 to 65; 12 is
// used".
std::string name_style_unix_check(const Outcome& o) {
  if (o.requested == 0 || kNameSizes.holds(o.requested)) return {};
  return text::join({"name size ", number(o.requested), " is outside ", range_text(kNameSizes)});
}
// Left without a newline, like the line for an unknown description style, so the next console
// message continues it.
std::string name_style_unknown_console(const Outcome&) { return "Filename Styles: "; }
std::string name_style_unknown_text(const Outcome& o) {
  return text::join({"File name style ", o.name, " not understood"});
}
// As with the description styles, the two accepted words are written out here and must follow the
// parser.
std::string name_style_unknown_check(const Outcome& o) {
  return text::join({"style word '", o.name, "' names no file-name style (DOS, UNIX)"});
}
std::string width_set_console(const Outcome& o) { return text::join({"File width: ", number(o.value), "\n"}); }
std::string width_not_understood_text(const Outcome&) { return "Width parameter not understood"; }
// Repeats the plain text on a first line, then tells the width that is used from here on. The
// wording is the same as in the plain text and the two should be changed together.
std::string width_not_understood_console(const Outcome& o) {
  return text::join({"Width parameter not understood\nFile width: ", number(o.value), "\n"});
}
// Here a request of 0 stands for no width given and gets its own message, unlike the name size,
// where 0 is passed over. Any other number is called outside the range without being tested, so
// this outcome must be raised only for a width that kWidths does not hold.
std::string width_not_understood_check(const Outcome& o) {
  return o.requested == 0 ? text::join({"no width given; ", number(kWidths.otherwise), " is used"})
                          : text::join({"width ", number(o.requested), " is outside ", range_text(kWidths)});
}
std::string report_created_console(const Outcome& o) {
  return text::join({output_row(OutputKind::report).created, o.name, "\n"});
}
// Reads like the listing's failure, but its row marks a failure and not a refusal: is_refusal
// returns false for a report that could not be created.
std::string report_failed_text(const Outcome& o) { return text::join({output_row(OutputKind::report).failed, o.name}); }
std::string parameter_unknown_text(const Outcome& o) { return text::join({"Parameter ", o.name, " not understood"}); }
std::string included_console(const Outcome& o) { return text::join({"Including ", o.name, "\n"}); }
std::string include_failed_text(const Outcome& o) { return text::join({"Unable to include ", o.name}); }
// No blank follows "starting:", so the prefix stands directly against the colon unless it brings a
// blank of its own.
std::string areafile_scan_console(const Outcome& o) {
  return text::join({"BBS Area File: ", o.name, " with keys: ", o.keys, " names starting:", o.prefix, "\n"});
}
// Used for an area file that cannot be opened. The reason is left out here; the row's quiet and
// check forms add it.
std::string unable_to_open_text(const Outcome& o) { return text::join({"Unable to open ", o.name}); }
std::string privilege_unknown_text(const Outcome& o) {
  return text::join({"Priviledge level ", o.name, " not recognized"});
}
// The limit is written into the text twice as a literal, so a change to the number of areas that
// can be listed must be made here too. It is the largest value of an unsigned 16-bit number.
std::string areafile_too_many_text(const Outcome& o) {
  return text::join({"Area file ", o.name, " holds more than 65535 areas: only the first 65535 are listed"});
}
std::string area_unreadable_text(const Outcome& o) { return text::join({"Unable to read ", o.name}); }
std::string area_opened_console(const Outcome& o) { return text::join({"Processing ", text::first_word(o.name), "\n"}); }
// The count of files leaves out the missing ones, so the two are added to get the entries: 10
// files and 2 missing read "12 entries, 2 missing".
std::string area_listed_check(const Outcome& o) {
  return text::join({"area ", o.name, ": ", std::to_string(o.area.files + o.area.missing), " entries, ",
                     std::to_string(o.area.missing), " missing"});
}
// Serves two rows, read_failed and config_read_failed. The words are the same; only the second row
// sets keeps_old.
std::string read_failed_text(const Outcome& o) { return text::join({"Unable to read ", o.name, ": ", o.reason}); }
std::string directory_unreadable_text(const Outcome& o) {
  return text::join({"Unable to read directory ", o.name, ": ", o.reason});
}
// One line stands for all names of an area that failed. Here o.name is the first of them and
// o.value is how many there were: with a value of 5 the line ends in " (and 4 more)", after the
// reason.
std::string lookup_failed_text(const Outcome& o) {
  return text::join({"Unable to look up ", o.name, " in ", o.dir, ": ", o.reason, more_names(o.value)});
}
// Counts names as lookup_failed_text does, with o.value including the one that is told. There is
// no reason field, because the text itself gives the reason.
std::string name_outside_text(const Outcome& o) {
  return text::join({"Refusing to look up ", o.name, ": it leads out of ", o.dir, more_names(o.value)});
}
std::string input_device_text(const Outcome& o) { return text::join({"Refusing to read ", o.name, ": it is a device"}); }
// Reading a file that the same run writes would mix input with output, so the message names that
// conflict and not a system error.
std::string input_written_text(const Outcome& o) {
  return text::join({"Refusing to read ", o.name, ": an output of this run writes it"});
}
std::string spool_failed_text(const Outcome& o) { return text::join({"Unable to write ", o.name, ": ", o.reason}); }
std::string temp_dir_missing_text(const Outcome& o) {
  return text::join({"TMPDIR ", o.name, " does not exist: spooling to /tmp"});
}
// Built from the plain text so that both say the same; only the newline that the console's own
// shape needs is added.
std::string temp_dir_missing_console(const Outcome& o) { return temp_dir_missing_text(o) + "\n"; }
// Gives a warning only when o.on is false; otherwise the text is empty. The keyword is one
// character and is turned into a string of length 1 for the join.
std::string parameter_done_check(const Outcome& o) {
  if (o.on) return {};
  return text::join({"/", std::string(1, o.keyword), " above the listing-file line does nothing"});
}
// The wording depends on o.notice, so the whole outcome is handed on. The row therefore lists
// every field a notice may use, including both reasons.
std::string output_notice_text(const Outcome& o) { return notice_text(o); }
std::string run_done_console(const Outcome& o) {
  const listing::RunTotals& totals = o.totals;
  // The version is joined to the literals around it by the compiler, so TALVO_VERSION must be a
  // string literal and not a variable. The byte total goes through text::total_text, while the
  // counts are printed as plain digits. The newlines leave one blank line before the summary and
  // two after it.
  return text::join({"\nTALVO " TALVO_VERSION ": ", std::to_string(totals.areas), " areas, ",
                     std::to_string(totals.files), " files, ", text::total_text(totals.bytes), " bytes listed, ",
                     std::to_string(totals.missing), " files missing\n\n\n"});
}
// Writes the line number into the text itself, since its row uses the plain line shape and not the
// numbered one.
std::string listing_titled_text(const Outcome& o) {
  return text::join({"Refusing to create ", o.name, ": the listing-file line (line ", std::to_string(o.line),
                     ") holds a quoted title, as an area line does"});
}
// The name must keep its leading slash, because "C:" is put straight in front of it. A name of
// /data with the keyword D is told as the parameter /D, and the advice reads "write C:/data or a
// relative path".
std::string host_path_parameter_text(const Outcome& o) {
  return text::join({o.name, " is read as the parameter /", std::string(1, o.keyword),
                     ", not as a host path; write C:", o.name, " or a relative path"});
}
// Reads nothing from the outcome. The line number is not in the text; the row lists the line field
// and picks the numbered console shape.
std::string rooted_area_line_text(const Outcome&) {
  return "skipped: an area line cannot begin with \\ or .; write C:\\... instead";
}
std::string list_names_no_file_text(const Outcome& o) {
  return text::join({"No line of ", text::first_word(o.name), " names a file"});
}
// In this text and the next two, o.value is a line number within the list o.name, not a count. The
// configuration's own line is a separate field, o.line.
std::string quote_unclosed_check(const Outcome& o) {
  return text::join({o.name, " line ", number(o.value), ": a quoted name without its closing quote"});
}
std::string name_holds_tab_check(const Outcome& o) {
  return text::join({o.name, " line ", number(o.value), ": the name word holds a tab; a name ends at a blank"});
}
// Tells three names: the list file, the name as listed, and the name found in its place. A list
// that names REPORT19.TXT while REPORT1999.TXT exists gives "REPORT19.TXT is missing, but
// REPORT1999.TXT is there".
std::string long_name_cut_check(const Outcome& o) {
  return text::join({o.name, " line ", number(o.value), ": ", o.listed, " is missing, but ", o.there,
                     " is there: /F UNIX lists long names"});
}
// Here o.value is the total number of such lines. Only the first kUnclosedQuotesKept are told one
// by one, so this line keeps the full number known when a list holds more.
std::string quotes_unclosed_count_check(const Outcome& o) {
  return text::join({o.name, ": ", number(o.value), " lines with a quoted name without its closing quote; the first ",
                     std::to_string(listing::AreaSource::kUnclosedQuotesKept), " are told"});
}
// o.on says that the byte-order mark decided it. When it is false the text claims only that the
// file was read as UTF-8.
std::string list_utf8_text(const Outcome& o) {
  return text::join({o.name, ": read as UTF-8", o.on ? " (it begins with a byte-order mark)" : ""});
}
// o.keys holds the name of the listing's code page here, not area keys as in the area file's line.
// With CP437 and a value of 3 the text reads "3 characters have no CP437 form in the listing".
std::string characters_lacking_text(const Outcome& o) {
  return text::join({o.name, ": ", number(o.value), " characters have no ", o.keys,
                     " form in the listing; --utf8 keeps them"});
}

namespace f = field;
using C = ConsoleShape;
using Q = QuietShape;
using U = CheckUse;
using T = CheckText;
// Refusal and failure are separate columns, and no row below sets both. The rows use designated
// initializers, which C++ accepts only in the order the members are declared; a column left out
// takes the default that OutcomeRow gives it.
constexpr Refusal kRefuses = Refusal::yes;

// Columns: what, fields (those its texts read), failure, refusal, keeps_old, text, console,
// console_text, quiet, check, check_form, check_text.
constexpr OutcomeRow kOutcomeRows[] = {
    {.what = What::run_started, .console = C::own, .console_text = run_started_console},
    {.what = What::config_unavailable, .fields = f::name | f::error, .refusal = kRefuses,
     .text = config_unavailable_text, .console = C::framed, .quiet = Q::text_with_reason, .check = U::warn,
     .check_form = T::with_reason},
    {.what = What::listing_created, .fields = f::name, .console = C::own, .console_text = listing_created_console},
    // --check judges the outputs in its opener.
    {.what = What::listing_failed, .fields = f::name | f::error, .refusal = kRefuses, .text = listing_failed_text,
     .console = C::framed, .quiet = Q::text_with_reason},
    {.what = What::output_created, .fields = f::name | f::output, .console = C::own,
     .console_text = output_created_console},
    {.what = What::output_failed, .fields = f::name | f::output | f::reason | f::error, .refusal = kRefuses,
     .text = output_failed_text, .console = C::framed, .quiet = Q::text_with_reason},
    {.what = What::skipped_line, .check = U::warn, .check_form = T::own, .check_text = skipped_line_check},
    {.what = What::switch_toggled, .fields = f::keyword | f::on, .console = C::own,
     .console_text = switch_toggled_console},
    {.what = What::description_style, .fields = f::name, .console = C::own,
     .console_text = description_style_console},
    {.what = What::description_unknown, .fields = f::name, .failure = true, .text = description_unknown_text,
     .console = C::own, .console_text = description_unknown_console, .quiet = Q::text_with_reason,
     .check = U::at_line_end, .check_form = T::own, .check_text = description_unknown_check},
    {.what = What::name_style_dos, .console = C::own, .console_text = name_style_dos_console},
    {.what = What::name_style_unix, .fields = f::value | f::requested, .console = C::own,
     .console_text = name_style_unix_console, .check = U::at_line_end, .check_form = T::own,
     .check_text = name_style_unix_check},
    {.what = What::name_style_unknown, .fields = f::name, .failure = true, .text = name_style_unknown_text,
     .console = C::own, .console_text = name_style_unknown_console, .quiet = Q::text_with_reason,
     .check = U::at_line_end, .check_form = T::own, .check_text = name_style_unknown_check},
    {.what = What::width_set, .fields = f::value, .console = C::own, .console_text = width_set_console},
    {.what = What::width_not_understood, .fields = f::value | f::requested, .failure = true,
     .text = width_not_understood_text, .console = C::own, .console_text = width_not_understood_console,
     .quiet = Q::text_with_reason, .check = U::at_line_end, .check_form = T::own,
     .check_text = width_not_understood_check},
    {.what = What::report_created, .fields = f::name, .console = C::own, .console_text = report_created_console},
    // --check judges the report in its opener.
    {.what = What::report_failed, .fields = f::name | f::error, .failure = true, .text = report_failed_text,
     .console = C::line, .quiet = Q::text_with_reason},
    {.what = What::parameter_unknown, .fields = f::name, .failure = true, .text = parameter_unknown_text,
     .console = C::line, .quiet = Q::text_with_reason, .check = U::at_line_end},
    {.what = What::included, .fields = f::name, .console = C::own, .console_text = included_console},
    {.what = What::include_failed, .fields = f::name | f::error, .failure = true, .text = include_failed_text,
     .console = C::line, .quiet = Q::text_with_reason, .check = U::at_line_end,
     .check_form = T::with_reason_and_hint},
    {.what = What::areafile_scan, .fields = f::name | f::keys | f::prefix, .console = C::own,
     .console_text = areafile_scan_console},
    {.what = What::areafile_unopened, .fields = f::name | f::error, .failure = true, .text = unable_to_open_text,
     .console = C::line, .quiet = Q::text_with_reason, .check = U::at_line_end,
     .check_form = T::with_reason_and_hint},
    {.what = What::privilege_unknown, .fields = f::name, .failure = true, .text = privilege_unknown_text,
     .console = C::line, .quiet = Q::text_with_reason, .check = U::at_line_end},
    {.what = What::areafile_too_many, .fields = f::name, .failure = true, .text = areafile_too_many_text,
     .console = C::line, .quiet = Q::text_with_reason},
    {.what = What::area_unreadable, .fields = f::name | f::error, .failure = true, .text = area_unreadable_text,
     .console = C::line, .quiet = Q::text_with_reason, .check = U::warn_and_at_line_end,
     .check_form = T::with_reason_and_hint},
    {.what = What::area_opened, .fields = f::name, .console = C::own, .console_text = area_opened_console},
    {.what = What::area_listed, .fields = f::name | f::area, .check = U::area, .check_form = T::own,
     .check_text = area_listed_check},
    {.what = What::read_failed, .fields = f::name | f::reason, .failure = true, .text = read_failed_text,
     .console = C::line, .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::directory_unreadable, .fields = f::name | f::reason, .failure = true,
     .text = directory_unreadable_text, .console = C::line, .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::lookup_failed, .fields = f::name | f::dir | f::reason | f::value, .failure = true,
     .text = lookup_failed_text, .console = C::line, .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::name_outside, .fields = f::name | f::dir | f::value, .failure = true, .text = name_outside_text,
     .console = C::line, .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::input_device, .fields = f::name, .failure = true, .text = input_device_text, .console = C::line,
     .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::input_written, .fields = f::name, .failure = true, .text = input_written_text,
     .console = C::line, .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::config_read_failed, .fields = f::name | f::reason, .failure = true, .keeps_old = true,
     .text = read_failed_text, .console = C::line, .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::spool_failed, .fields = f::name | f::reason, .failure = true, .keeps_old = true,
     .text = spool_failed_text, .console = C::line, .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::temp_dir_missing, .fields = f::name, .text = temp_dir_missing_text, .console = C::own,
     .console_text = temp_dir_missing_console, .check = U::note},
    {.what = What::parameter_done, .fields = f::keyword | f::on, .check = U::line_end, .check_form = T::own,
     .check_text = parameter_done_check},
    // --check judges the outputs in its opener, where it tells their refusals.
    {.what = What::output_notice, .fields = f::notice | f::name | f::reason | f::restore_reason | f::value,
     .refusal = Refusal::by_notice, .text = output_notice_text, .console = C::line, .quiet = Q::text},
    {.what = What::run_done, .fields = f::totals, .console = C::own, .console_text = run_done_console},
    {.what = What::listing_titled, .fields = f::line | f::name, .refusal = kRefuses, .text = listing_titled_text,
     .console = C::line, .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::host_path_parameter, .fields = f::line | f::keyword | f::name, .failure = true,
     .text = host_path_parameter_text, .console = C::numbered, .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::rooted_area_line, .fields = f::line, .failure = true, .text = rooted_area_line_text,
     .console = C::numbered, .quiet = Q::text_with_reason, .check = U::warn},
    {.what = What::list_names_no_file, .fields = f::name, .text = list_names_no_file_text, .console = C::line,
     .quiet = Q::text, .check = U::warn},
    // A run lists these lines as any other; --check tells them.
    {.what = What::quote_unclosed, .fields = f::name | f::value, .check = U::warn, .check_form = T::own,
     .check_text = quote_unclosed_check},
    {.what = What::name_holds_tab, .fields = f::name | f::value, .check = U::warn, .check_form = T::own,
     .check_text = name_holds_tab_check},
    {.what = What::long_name_cut, .fields = f::name | f::value | f::listed | f::there, .check = U::warn,
     .check_form = T::own, .check_text = long_name_cut_check},
    {.what = What::quotes_unclosed_count, .fields = f::name | f::value, .check = U::warn, .check_form = T::own,
     .check_text = quotes_unclosed_count_check},
    {.what = What::list_utf8, .fields = f::name | f::on, .text = list_utf8_text, .check = U::note},
    {.what = What::characters_lacking, .fields = f::name | f::value | f::keys, .text = characters_lacking_text,
     .check = U::note},
};

// Compares each row's What with its position, so two swapped rows or a gap in the middle give
// false. The final count catches rows missing at the end or added past it. That count is taken
// from characters_lacking, so whoever adds an enumerator after it must name the new last one here,
// or the check will not ask for its row.
constexpr bool rows_follow_the_enum() {
  std::size_t at = 0;
  for (const OutcomeRow& row : kOutcomeRows) {
    if (static_cast<std::size_t>(row.what) != at++) return false;
  }
  return at == static_cast<std::size_t>(What::characters_lacking) + 1;
}
// A table out of step stops the build; otherwise an outcome would silently be told in the words of
// its neighbour.
static_assert(rows_follow_the_enum(), "one row for each What, in the order of the enum");

}  // namespace

// The span looks at a constant array with static lifetime, so it may be kept. Its rows come in the
// order of the enum.
std::span<const OutcomeRow> outcome_rows() { return kOutcomeRows; }

// Indexes directly, with no search and no bounds check, so it relies on the order asserted above
// and on what being a real enumerator. The reference stays valid for the whole program.
const OutcomeRow& outcome_row(What what) { return kOutcomeRows[static_cast<std::size_t>(what)]; }

// Maps a refused input to the outcome that tells it. An input that was not refused gives no value,
// so the result also answers whether there is anything to report. There is no default case, which
// lets a compiler warn when a new kind of refusal is not handled.
std::optional<What> refused_input(host::InputRefusal why) {
  switch (why) {
    case host::InputRefusal::device: return What::input_device;
    case host::InputRefusal::written: return What::input_written;
    case host::InputRefusal::none: break;
  }
  return std::nullopt;
}

// Looks only at the refusal column and, for output notices, at the notice; the row's failure flag
// plays no part. A width that was not understood is a failure yet gives false here.
bool is_refusal(const Outcome& outcome) {
  using Kind = host::OutputNotice::Kind;
  switch (outcome_row(outcome.what).refusal) {
    case Refusal::no: return false;
    case Refusal::yes: return true;
    case Refusal::by_notice:
      // One What covers all output notices, so the row cannot answer alone. Every kind is listed
      // without a default, so that a new kind draws a compiler warning and has to be put on one
      // side or the other.
      switch (outcome.notice) {
        case Kind::refused_link:
        case Kind::refused_hard_link:
        case Kind::refused_console:
        case Kind::refused_descriptor:
        case Kind::refused_input:
        case Kind::refused_list:
        case Kind::refused_new_list:
        case Kind::refused_shared:
        case Kind::refused_case_twin:
        case Kind::refused_kernel:
        case Kind::refused_device:
        case Kind::refused_read_stream:
          return true;
        // These kinds tell of trouble while writing, replacing, copying or removing, or of
        // something left as it was. They are not refusals, even where the output did not come
        // about.
        case Kind::write_failed:
        case Kind::not_replaced:
        case Kind::left_alone:
        case Kind::copy_undone:
        case Kind::copy_broken:
        case Kind::not_removed:
        case Kind::kept_page:
          return false;
      }
  }
  // Reached only when an enum holds a value that matches no case, in either switch; such an
  // outcome counts as no refusal.
  return false;
}

}  // namespace talvo::driver
