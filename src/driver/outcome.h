#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver/output_kinds.h"
#include "host/file_system.h"
#include "host/output_notice.h"
#include "listing/totals.h"

namespace talvo::driver {

// The words of this code for what a run has to say:
//   outcome  what happened at one step of a run (an Outcome, its kind a
//            What), handed up to a sink; the rows below say how each kind
//            is rendered.
//   notice   what befell an output (host::OutputNotice), told by the host
//            layer as it happens; the run takes each as an outcome.
//   report   hands an outcome to the sink: the driver's Reporter does it,
//            and counts the failures and refusals. (The exception report is
//            an output, and is always called that.)
//   finding  one line of --check: a note, or a warning that counts.
//   tell     what a renderer does with an outcome: the console, --quiet and
//            --check each tell it in their own words, or not at all.

// What happened at one step of a run.
enum class What {
  run_started,             // a configuration file was named
  config_unavailable,      // name: the configuration file
  listing_created,         // name
  listing_failed,          // name
  output_created,          // name; output: the feed, the page or the Atom feed
  output_failed,           // name; output as above
  skipped_line,            // a line of the second pass that is neither an area nor a parameter line
  switch_toggled,          // keyword A, C, O, T or E (a report made already); on
  description_style,       // keyword D; name: the style shown
  description_unknown,     // keyword D; name: the word that names no style
  name_style_dos,          // keyword F
  name_style_unix,         // keyword F; value: the name size used, requested: the one asked for
  name_style_unknown,      // keyword F; name: the word that names no style
  width_set,               // keyword W; value
  width_not_understood,    // keyword W; value: the width used; requested: the one asked for
  report_created,          // keyword E; name
  report_failed,           // keyword E; name
  parameter_unknown,       // name: the keyword's word
  included,                // name: the included file
  include_failed,          // name
  areafile_scan,           // keyword B; name: the area file, keys, prefix
  areafile_unopened,       // keyword B; name
  privilege_unknown,       // keyword B; name: the privilege word
  areafile_too_many,       // keyword B; name
  area_unreadable,         // name: the list's host path
  area_opened,             // name: the list's host path; its lines are listed next
  area_listed,             // name: the list's host path; area: what it counted
  read_failed,             // name: a list, an included file or an area file that a read failed in; reason.
                           // What was read before stays listed
  directory_unreadable,    // name: an area's directory, which had to be read to find a name; reason
  lookup_failed,           // name: the first listed name that could not be looked at, in dir; reason; value: how
                           // many names of the area could not be
  name_outside,            // name: the first listed name that leads out of its area's directory dir; value: how many do
  input_device,            // name: a configuration, list, included or area file that is a device (not the null one)
  input_written,           // name: a list, included or area file that an output of the run writes as a stream
  config_read_failed,      // name: the configuration file, that a read failed in; reason
  spool_failed,            // keyword B (none for a text file); name: where the copy of an area file, or of a
                           // text file judged for its encoding, that cannot seek was to go; reason
  temp_dir_missing,        // name: TMPDIR, which names no directory: /tmp is used
  parameter_done,          // keyword; on: false when the line did nothing, its keyword writing into a
                           // catalogue whose listing is not named yet
  output_notice,           // notice: what befell the output name; reason, restore_reason; value: its count
  run_done,                // totals: the whole run's
  // A configuration's slips that a run refuses or tells.
  listing_titled,          // name: the listing the line would create; the listing-file line holds a quoted title
  host_path_parameter,     // keyword; name: the line's first word, a host path read as that keyword
  rooted_area_line,        // a second-pass line that begins with \ or . (an area line from the root?)
  // An input TALVO reads but cannot use; told, but no failure.
  list_names_no_file,      // name: the list's host path; it has text but not one line that names a file
  quote_unclosed,          // name: a list's host path; value: its line that opens a quoted name and does not close it
  name_holds_tab,          // name: a list's host path; value: its line whose name word holds a tab
  long_name_cut,           // name: a list's host path; value: its line; listed: the 8.3 name missing, there: the
                           // long name that is in the directory (/F DOS)
  quotes_unclosed_count,   // name: a list's host path; value: how many of its lines do, when more than are told
  // How a list's text was read; for --check.
  list_utf8,               // name: a list's host path, read as UTF-8; on: it begins with the byte-order mark
  characters_lacking,      // name: a list's host path; value: the characters of it that the listing's code
                           // page lacks, written there as '?'; keys: that code page's name
};

// One step's outcome: what happened, the configuration line that caused it
// (0 for none) and its text, and what the step was about. Views stay valid
// only while the outcome is handed on. Made with designated initializers,
// the fields named in this order.
struct Outcome {
  What what = What::run_started;
  std::uint64_t line = 0;
  std::string_view line_text{};
  char keyword = '\0';    // of a parameter line, upper-cased
  std::string_view name{};  // a file, a word or a setting, as the step says
  std::string_view dir{};   // an area's directory, where the step says
  std::string_view keys{};
  std::string_view prefix{};
  std::string_view reason{};
  std::string_view restore_reason{};
  host::OutputNotice::Kind notice = host::OutputNotice::Kind::write_failed;
  OutputKind output = OutputKind::listing;
  std::int64_t value = 0;
  std::int64_t requested = 0;
  bool on = false;  // a switch's new state; see parameter_done
  listing::AreaTotals area{};
  listing::RunTotals totals{};
  // The system's errno for a file that could not be opened or created (the
  // console's failure line leaves it out; --quiet and --check tell it); 0: none.
  int error = 0;
  // A list's entry that --check tells about: the name as listed, and the
  // one that is there.
  std::string_view listed{};
  std::string_view there{};
};

// The fields of an Outcome, as a row of the table names those its kind uses.
namespace field {
inline constexpr std::uint32_t line = 1u << 0;
inline constexpr std::uint32_t keyword = 1u << 1;
inline constexpr std::uint32_t name = 1u << 2;
inline constexpr std::uint32_t dir = 1u << 3;
inline constexpr std::uint32_t keys = 1u << 4;
inline constexpr std::uint32_t prefix = 1u << 5;
inline constexpr std::uint32_t reason = 1u << 6;
inline constexpr std::uint32_t restore_reason = 1u << 7;
inline constexpr std::uint32_t notice = 1u << 8;
inline constexpr std::uint32_t output = 1u << 9;
inline constexpr std::uint32_t value = 1u << 10;
inline constexpr std::uint32_t requested = 1u << 11;
inline constexpr std::uint32_t on = 1u << 12;
inline constexpr std::uint32_t area = 1u << 13;
inline constexpr std::uint32_t totals = 1u << 14;
inline constexpr std::uint32_t error = 1u << 15;
inline constexpr std::uint32_t listed = 1u << 16;
inline constexpr std::uint32_t there = 1u << 17;
}  // namespace field

// Whether an outcome stops the run or refuses one of its outputs.
enum class Refusal {
  no,
  yes,
  by_notice,  // when its notice is a refusal (an output notice)
};

// How the console tells an outcome.
enum class ConsoleShape {
  not_shown,
  line,      // the row's text and a line end
  framed,    // the row's text between an empty line and two line ends
  numbered,  // "Line N: " and the row's text, a line end
  own,       // the row's console text, line ends and all
};

// How --quiet tells an outcome: "CONFIG:LINE: " and this.
enum class QuietShape {
  not_shown,
  text,              // the row's text
  text_with_reason,  // the row's text, the system's reason for error and the drive hint
};

// What --check does with an outcome.
enum class CheckUse {
  not_shown,
  note,                  // a finding
  warn,                  // a warning, when the text is not empty
  at_line_end,           // a warning told when its parameter line is done
  warn_and_at_line_end,  // a warning now and again when its parameter line is done
  area,                  // counted, and a finding
  line_end,              // a parameter line is done: a warning when the text says one, else those kept for it
};

// The text that --check tells.
enum class CheckText {
  text,                   // the row's text
  with_reason,            // the row's text and the system's reason for error
  with_reason_and_hint,   // as with_reason, and the drive hint
  own,                    // the row's check text
};

// One kind of outcome, as everything that counts or tells it sees it. A new
// kind is a new What and its row; the renderers read nothing else.
struct OutcomeRow {
  using Text = std::string (*)(const Outcome& outcome);
  What what;
  std::uint32_t fields = 0;  // field:: bits, those that the kind fills
  bool failure = false;      // counts as a failure of the run (--strict)
  Refusal refusal = Refusal::no;
  bool keeps_old = false;  // a failure after which no output replaces an old file: not all was read
  Text text = nullptr;     // the kind's sentence (a failure, a finding or a notice); null: none
  ConsoleShape console = ConsoleShape::not_shown;
  Text console_text = nullptr;  // for ConsoleShape::own
  QuietShape quiet = QuietShape::not_shown;
  CheckUse check = CheckUse::not_shown;
  CheckText check_form = CheckText::text;
  Text check_text = nullptr;  // for CheckText::own
};

// The row of each kind, in the order of What.
std::span<const OutcomeRow> outcome_rows();
const OutcomeRow& outcome_row(What what);

// The outcome that tells why the file system would not read an input;
// nothing when it would.
std::optional<What> refused_input(host::InputRefusal why);

// True for the outcomes that count as a failure of the run (--strict).
inline bool is_failure(What what) { return outcome_row(what).failure; }
// True for the failures after which the run's outputs must not replace the
// old files: the run did not read all that it had to read.
inline bool keeps_old_outputs(What what) { return outcome_row(what).keeps_old; }

// True for the outcomes that stop the run, or refuse one of its outputs.
bool is_refusal(const Outcome& outcome);

// Takes a run's outcomes in the order they happen: the console takes them
// as text, --check as findings.
class OutcomeSink {
 public:
  virtual ~OutcomeSink() = default;
  virtual void take(const Outcome& outcome) = 0;
};

}  // namespace talvo::driver
