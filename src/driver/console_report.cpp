/*
 * Turns an outcome into the words for the console, for --quiet or for --check. The table row that
 * outcome_row gives for the outcome's kind picks the shape, and the shapes build on outcome_text,
 * with the system's reason and a hint about drives added where the row asks for them. The
 * functions return strings and keep no state; ConsoleReport::take is the one place that writes. An
 * empty string means that there is nothing to tell.
 */
#include "driver/console_report.h"

#include <cerrno>
#include <cstring>

#include "host/ascii_case.h"
#include "text/helpers.h"
#include "text/join.h"

namespace talvo::driver {

// A row may have no text function; its outcome then reads as an empty string.
std::string outcome_text(const Outcome& o) {
  const OutcomeRow::Text text = outcome_row(o.what).text;
  return text ? text(o) : std::string();
}

// An error of 0 means that the system gave no reason, and the plain text stands without a colon.
std::string outcome_text_with_reason(const Outcome& o) {
  std::string text = outcome_text(o);
  if (o.error != 0) text += text::join({": ", std::strerror(o.error)});
  return text;
}

std::string drive_hint(std::string_view line, int error, std::string_view mapped_drives) {
  if (error != ENOENT && error != ENOTDIR) return {};
  // The loop stops one short of the end because each step also looks at the next character; at + 1
  // < size holds for an empty line too, where size - 1 would wrap around.
  for (std::size_t at = 0; at + 1 < line.size(); ++at) {
    const char c = host::ascii_upper(line[at]);
    // A drive letter must begin a word. In "/I C:\X" the C follows a blank and counts; in "ABC:"
    // it follows a B and does not. The first drive found without a mapping ends the search.
    const bool starts_word = at == 0 || line[at - 1] == ' ' || line[at - 1] == '/';
    if (starts_word && c >= 'A' && c <= 'Z' && line[at + 1] == ':' && mapped_drives.find(c) == std::string::npos) {
      return std::string(" (drive ") + c + ": has no --drive mapping and stands for /)";
    }
  }
  return {};
}

// The fields change their meaning with the kind: reason is the owner of a link, whoever can write
// a directory, a file system's name, a file's other-case twin or the system's message, and count
// is a number of links or a descriptor. A new kind needs its own case, or its notice comes out
// empty.
std::string notice_text(const host::OutputNotice& n) {
  using Kind = host::OutputNotice::Kind;
  switch (n.kind) {
    case Kind::refused_link:
      return text::join({"Refusing to follow ", n.name, ": a symbolic link owned by ", n.reason,
                         "; only links of the running user or root are followed"});
    case Kind::refused_hard_link:
      return text::join({"Refusing to write ", n.name, " in place: a file of ", std::to_string(n.count),
                         " links in a directory that ", n.reason, " can write"});
    case Kind::refused_console: return text::join({"Refusing to write ", n.name, ": it is the console"});
    case Kind::refused_descriptor:
      return text::join({"Refusing to write ", n.name, ": descriptor ", std::to_string(n.count),
                         " was not open when TALVO started"});
    case Kind::refused_input: return text::join({"Refusing to replace ", n.name, ": the run reads it"});
    case Kind::refused_list:
      return text::join({"Refusing to replace ", n.name, ": a FILES.BBS or AREA.DAT is never replaced"});
    case Kind::refused_new_list:
      return text::join({"Refusing to create ", n.name, ": a FILES.BBS or AREA.DAT is never created"});
    case Kind::refused_shared:
      return text::join({"Refusing to replace ", n.name, ": another output of this run writes it"});
    case Kind::refused_kernel:
      return text::join({"Refusing to write ", n.name, ": it is on ", n.reason, ", a file system of the kernel"});
    case Kind::refused_device:
      return text::join({"Refusing to write ", n.name, ": it is a device, neither a terminal nor the null device"});
    case Kind::refused_read_stream: return text::join({"Refusing to write ", n.name, ": the run reads it"});
    case Kind::write_failed: return text::join({"Unable to write ", n.name});
    case Kind::not_replaced: return text::join({"Unable to replace ", n.name, ": ", n.reason});
    case Kind::left_alone:
      return text::join({"Unable to replace ", n.name, ": another file of this run could not be replaced"});
    case Kind::copy_undone:
      return text::join({"Unable to replace ", n.name, ": ", n.reason, "; its old contents were written back"});
    case Kind::copy_broken:
      return text::join({"Unable to replace ", n.name, ": ", n.reason, "; writing its old contents back failed too: ",
                         n.restore_reason});
    case Kind::not_removed: return text::join({"Unable to remove the old page ", n.name, ": ", n.reason});
    case Kind::kept_page: return text::join({"Keeping the old page ", n.name, ": ", n.reason});
    case Kind::refused_case_twin:
      return text::join({"Refusing to replace ", n.name, ": this file system takes it for ", n.reason,
                         ", a file of another letter case"});
  }
  return {};
}

std::string notice_text(const Outcome& o) {
  // The outcome's value travels as the notice's count, so a report that carries a notice up must
  // put the links or the descriptor number there.
  return notice_text(host::OutputNotice{.kind = o.notice,
                                        .name = o.name,
                                        .reason = o.reason,
                                        .restore_reason = o.restore_reason,
                                        .count = static_cast<std::uint64_t>(o.value)});
}

// The line ends belong to the result here, unlike in quiet_text and check_text, because some
// messages leave the console line open. A framed text gets an empty line before and after it:
// "\nTEXT\n\n".
std::string console_text(const Outcome& o) {
  const OutcomeRow& row = outcome_row(o.what);
  switch (row.console) {
    case ConsoleShape::not_shown: return {};
    case ConsoleShape::line: return outcome_text(o) + "\n";
    case ConsoleShape::framed: return text::join({"\n", outcome_text(o), "\n\n"});
    case ConsoleShape::numbered: return text::join({"Line ", std::to_string(o.line), ": ", outcome_text(o), "\n"});
    // A row of shape own must bring its console_text, line end included: it is called without the
    // null test that outcome_text makes.
    case ConsoleShape::own: return row.console_text(o);
  }
  return {};
}

std::string quiet_text(const Outcome& o, std::string_view mapped_drives) {
  switch (outcome_row(o.what).quiet) {
    case QuietShape::not_shown: return {};
    case QuietShape::text: return outcome_text(o);
    // Cron's mail is all the operator sees: the system's reason with it.
    case QuietShape::text_with_reason:
      return outcome_text_with_reason(o) + drive_hint(o.line_text, o.error, mapped_drives);
  }
  return {};
}

// Two fields of the row work together: check decides whether the outcome is told at all, and
// check_form how. The form of a row that is not shown is never looked at.
std::string check_text(const Outcome& o, std::string_view mapped_drives) {
  const OutcomeRow& row = outcome_row(o.what);
  if (row.check == CheckUse::not_shown) return {};
  switch (row.check_form) {
    case CheckText::text: return outcome_text(o);
    case CheckText::with_reason: return outcome_text_with_reason(o);
    case CheckText::with_reason_and_hint:
      return outcome_text_with_reason(o) + drive_hint(o.line_text, o.error, mapped_drives);
    case CheckText::own: return row.check_text(o);
  }
  return {};
}

void ConsoleReport::take(const Outcome& o) {
  const std::string text = console_text(o);
  // The text is written as it is; adding a line end here would break the messages that stay open
  // for the next one.
  if (!text.empty()) console_.write(text);
}

}  // namespace talvo::driver
