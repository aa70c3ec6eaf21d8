#include "driver/console_report.h"

#include <cerrno>
#include <cstring>

#include "host/ascii_case.h"
#include "text/decimal.h"
#include "text/helpers.h"
#include "text/join.h"
#include "text/version.h"

namespace talvo::driver {

namespace {

std::string_view switch_label(char keyword) {
  switch (keyword) {
    case 'A': return "Include all lines: ";
    case 'C': return "Center titles: ";
    case 'O': return "Include offline files: ";
    case 'T': return "File totals: ";
    default: return "Exception report: ";
  }
}

std::string banner(const listing::RunTotals& totals) {
  return text::join({"TALVO " TALVO_VERSION ": ", std::to_string(totals.areas), " areas, ", std::to_string(totals.files),
                     " files, ", text::total_text(totals.bytes), " bytes listed, ", std::to_string(totals.missing),
                     " files missing"});
}

// " (and N more)" after the first of count names of an area that one line tells.
std::string more_names(std::int64_t count) {
  return count > 1 ? text::join({" (and ", std::to_string(count - 1), " more)"}) : std::string();
}

}  // namespace

std::string failure_text(const Outcome& o) {
  switch (o.what) {
    case What::include_failed: return text::join({"Unable to include ", o.name});
    case What::parameter_unknown: return text::join({"Parameter ", o.name, " not understood"});
    case What::privilege_unknown: return text::join({"Priviledge level ", o.name, " not recognized"});
    case What::areafile_unopened: return text::join({"Unable to open ", o.name});
    case What::areafile_too_many:
      return text::join({"Area file ", o.name, " holds more than 65535 areas: only the first 65535 are listed"});
    case What::area_unreadable: return text::join({"Unable to read ", o.name});
    case What::read_failed:
    case What::config_read_failed: return text::join({"Unable to read ", o.name, ": ", o.reason});
    case What::directory_unreadable: return text::join({"Unable to read directory ", o.name, ": ", o.reason});
    case What::lookup_failed:
      return text::join({"Unable to look up ", o.name, " in ", o.dir, ": ", o.reason, more_names(o.value)});
    case What::name_outside:
      return text::join({"Refusing to look up ", o.name, ": it leads out of ", o.dir, more_names(o.value)});
    case What::input_device: return text::join({"Refusing to read ", o.name, ": it is a device"});
    case What::input_written: return text::join({"Refusing to read ", o.name, ": an output of this run writes it"});
    case What::spool_failed: return text::join({"Unable to write ", o.name, ": ", o.reason});
    case What::report_failed: return text::join({output_row(OutputKind::report).failed, o.name});
    case What::width_not_understood: return "Width parameter not understood";
    case What::description_unknown: return text::join({"Description style ", o.name, " not understood"});
    case What::name_style_unknown: return text::join({"File name style ", o.name, " not understood"});
    case What::config_unavailable: return text::join({"Configuration file ", o.name, " not available"});
    case What::listing_failed: return text::join({output_row(OutputKind::listing).failed, o.name});
    case What::output_failed:
      return text::join({output_row(o.output).failed, o.name, o.reason.empty() ? "" : ": ", o.reason});
    case What::listing_titled:
      return text::join({"Refusing to create ", o.name, ": the listing-file line (line ", std::to_string(o.line),
                         ") holds a quoted title, as an area line does"});
    case What::host_path_parameter:
      return text::join({o.name, " is read as the parameter /", std::string(1, o.keyword),
                         ", not as a host path; write C:", o.name, " or a relative path"});
    case What::rooted_area_line: return "skipped: an area line cannot begin with \\ or .; write C:\\... instead";
    default: return {};
  }
}

std::string failure_text_with_reason(const Outcome& o) {
  std::string text = failure_text(o);
  if (o.error != 0) text += text::join({": ", std::strerror(o.error)});
  return text;
}

std::string drive_hint(std::string_view line, int error, std::string_view mapped_drives) {
  if (error != ENOENT && error != ENOTDIR) return {};
  for (std::size_t at = 0; at + 1 < line.size(); ++at) {
    const char c = host::ascii_upper(line[at]);
    const bool starts_word = at == 0 || line[at - 1] == ' ' || line[at - 1] == '/';
    if (starts_word && c >= 'A' && c <= 'Z' && line[at + 1] == ':' && mapped_drives.find(c) == std::string::npos) {
      return std::string(" (drive ") + c + ": has no --drive mapping and stands for /)";
    }
  }
  return {};
}

std::string temp_dir_text(const Outcome& o) { return text::join({"TMPDIR ", o.name, " does not exist: spooling to /tmp"}); }

std::string finding_text(const Outcome& o) {
  if (o.what == What::list_names_no_file) return text::join({"No line of ", text::first_word(o.name), " names a file"});
  if (o.what == What::list_utf8) {
    return text::join({o.name, ": read as UTF-8", o.on ? " (it begins with a byte-order mark)" : ""});
  }
  if (o.what == What::characters_lacking) {
    return text::join({o.name, ": ", std::to_string(o.value), " characters have no ", o.keys,
                       " form in the listing; --utf8 keeps them"});
  }
  return {};
}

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
  return notice_text(host::OutputNotice{.kind = o.notice,
                                        .name = o.name,
                                        .reason = o.reason,
                                        .restore_reason = o.restore_reason,
                                        .count = static_cast<std::uint64_t>(o.value)});
}

void ConsoleReport::take(const Outcome& o) {
  auto say = [&](std::initializer_list<std::string_view> pieces) { console_.write(text::join(pieces)); };
  switch (o.what) {
    case What::run_started: return say({"\n"});
    case What::config_unavailable:
    case What::listing_failed:
    case What::output_failed:
      return say({"\n", failure_text(o), "\n\n"});
    case What::listing_created: return say({output_row(OutputKind::listing).created, o.name, "\n"});
    case What::output_created: return say({output_row(o.output).created, o.name, "\n"});
    case What::host_path_parameter:
    case What::rooted_area_line:
      return say({"Line ", std::to_string(o.line), ": ", failure_text(o), "\n"});
    case What::switch_toggled: return say({switch_label(o.keyword), text::on_off(o.on), "\n"});
    case What::description_style: return say({"Descriptions: ", o.name, "\n"});
    // A word that names no style leaves the console line open for the next message.
    case What::description_unknown: return say({"Descriptions: "});
    case What::name_style_dos: return say({"Filename Styles: DOS 12 Character\n"});
    case What::name_style_unix: return say({"Filename Styles: UNIX ", std::to_string(o.value), " Character\n"});
    case What::name_style_unknown: return say({"Filename Styles: "});
    case What::width_set: return say({"File width: ", std::to_string(o.value), "\n"});
    case What::width_not_understood:
      return say({failure_text(o), "\nFile width: ", std::to_string(o.value), "\n"});
    case What::report_created: return say({output_row(OutputKind::report).created, o.name, "\n"});
    case What::included: return say({"Including ", o.name, "\n"});
    case What::areafile_scan:
      return say({"BBS Area File: ", o.name, " with keys: ", o.keys, " names starting:", o.prefix, "\n"});
    case What::area_opened: return say({"Processing ", text::first_word(o.name), "\n"});
    case What::list_names_no_file: return say({finding_text(o), "\n"});
    case What::run_done: return say({"\n", banner(o.totals), "\n\n\n"});
    case What::output_notice: return say({notice_text(o), "\n"});
    case What::temp_dir_missing: return say({temp_dir_text(o), "\n"});
    case What::skipped_line:
    case What::area_listed:
    case What::quote_unclosed:  // for --check: the line is listed as any other line
    case What::name_holds_tab:
    case What::long_name_cut:
    case What::quotes_unclosed_count:
    case What::list_utf8:       // for --check
    case What::characters_lacking:
    case What::parameter_done:
      return;
    default:
      // The failures of a list, an include, an area file or a keyword: a line each.
      return say({failure_text(o), "\n"});
  }
}

}  // namespace talvo::driver
