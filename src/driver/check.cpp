#include "driver/check.h"

#include <memory>
#include <utility>
#include <vector>

#include "driver/console_report.h"
#include "driver/run.h"
#include "driver/run_context.h"
#include "host/dos_names.h"
#include "host/file_checks.h"
#include "host/output_target.h"
#include "text/helpers.h"
#include "text/join.h"

namespace talvo::driver {

namespace {

class NullOutput : public host::Output {
 public:
  void write_out(std::string_view) override {}
  bool close() override { return true; }
};

// A file the run would write: where it stands in the configuration.
struct Created {
  std::uint64_t line = 0;
  std::string what;  // "listing" or "exception report"
  std::string name;
  std::optional<host::FileIdentity> identity;
  std::string path;  // on the host; empty for the standard output
};

struct Findings {
  Findings(host::Console& report_, std::string config_, const CheckSettings& settings_)
      : report(report_), config(std::move(config_)), settings(settings_), warnings(settings_.warnings) {}

  void note(std::uint64_t at, std::string_view message) { write(at, message, false); }
  void warn(std::uint64_t at, std::string_view message) {
    ++warnings;
    write(at, message, true);
  }
  void write(std::uint64_t at, std::string_view message, bool warning) {
    // Line 0: the command line, not a configuration line, asks for it.
    const std::string where = at == 0 ? std::string() : text::join({":", std::to_string(at)});
    report.write(text::join({config, where, ": ", warning ? "warning: " : "", message, "\n"}));
  }

  // " (drive X: has no --drive mapping ...)" when the configuration line
  // names a drive that --drive does not map: the likeliest reason that a
  // path is not there.
  std::string drive_hint(std::string_view line) const {
    for (std::size_t at = 0; at + 1 < line.size(); ++at) {
      char c = host::fold(line[at]);
      bool starts_word = at == 0 || line[at - 1] == ' ' || line[at - 1] == '/';
      if (starts_word && c >= 'A' && c <= 'Z' && line[at + 1] == ':' &&
          settings.mapped_drives.find(c) == std::string::npos) {
        return std::string(" (drive ") + c + ": has no --drive mapping and stands for /)";
      }
    }
    return {};
  }

  // The host path that a name stands for on disk, letter case matched as a
  // run matches it.
  std::string on_disk(host::FileSystem& fs, const std::string& name) const {
    return settings.on_disk ? settings.on_disk(name) : fs.full_path(name);
  }

  host::Console& report;
  std::string config;
  const CheckSettings& settings;
  std::uint64_t warnings;
  std::uint64_t areas = 0;
  std::uint64_t entries = 0;
  std::uint64_t missing = 0;
  std::vector<Created> created;
  std::vector<host::FileIdentity> inputs;
};

// The run's file system, but that every file opened for reading is
// remembered, so that no output may replace it. It creates nothing: a
// check's outputs are judged by its opener instead.
class CheckingFileSystem : public host::FileSystem {
 public:
  CheckingFileSystem(host::FileSystem& fs, Findings& findings) : fs_(fs), findings_(findings) {}

  std::unique_ptr<host::ByteSource> open_text(const std::string& name) override {
    return remember(name, fs_.open_text(name));
  }
  std::unique_ptr<host::RecordFile> open_binary(const std::string& name) override {
    return remember(name, fs_.open_binary(name));
  }
  std::unique_ptr<host::AreaDirectory> open_directory(const std::string& dir) override {
    return fs_.open_directory(dir);
  }
  std::string host_name(const std::string& name) override { return fs_.host_name(name); }
  std::string full_path(const std::string& name) override { return fs_.full_path(name); }
  std::unique_ptr<host::Output> create(const std::string&, host::OutputNotices&) override { return nullptr; }

 private:
  template <typename File>
  std::unique_ptr<File> remember(const std::string& name, std::unique_ptr<File> file) {
    if (file && !name.empty()) {
      if (std::optional<host::FileIdentity> id = host::file_identity(findings_.on_disk(fs_, name))) {
        findings_.inputs.push_back(*id);
      }
    }
    return file;
  }

  host::FileSystem& fs_;
  Findings& findings_;
};

std::string_view what_of(OutputKind kind) {
  switch (kind) {
    case OutputKind::listing: return "listing";
    case OutputKind::report: return "exception report";
    case OutputKind::feed: return "JSON feed";
    case OutputKind::page: return "HTML page";
    case OutputKind::atom: return "Atom feed";
    case OutputKind::site_index: return "HTML site index";
    case OutputKind::site_page: return "HTML site page";
  }
  return {};
}

// Judges each output the run would create, and writes it into a null sink.
class CheckingOpener : public OutputOpener {
 public:
  CheckingOpener(host::FileSystem& fs, Findings& findings) : fs_(fs), findings_(findings) {}

  std::unique_ptr<host::Output> open(OutputKind kind, const std::string& name, std::uint64_t line,
                                     std::string_view line_text, host::OutputNotices&) override {
    const bool report = kind == OutputKind::report;
    Created file{line, std::string(what_of(kind)), name, std::nullopt, {}};
    bool failed = false;
    if (name.empty()) {
      findings_.note(line, file.what + ": the standard output");
    } else {
      std::string path = findings_.on_disk(fs_, name);
      bool exists = false;
      std::string problem = host::creation_problem(path, exists);
      if (!problem.empty()) {
        failed = true;
        findings_.warn(line, file.what + " " + name + " (" + path + ") cannot be created: " + problem +
                                 findings_.drive_hint(line_text));
      } else {
        findings_.note(line, file.what + " " + name + " would be written to " + path +
                                 (exists ? ", replacing the file there" : ", a new file"));
      }
      if (host::named_like_an_input(path)) {
        findings_.warn(line, file.what + " " + name +
                                 (exists ? " would replace a FILES.BBS or AREA.DAT (is the listing-file line missing?)"
                                         : " would create a FILES.BBS or AREA.DAT, which a run refuses (is the "
                                           "listing-file line missing?)"));
      }
      if (std::optional<host::OutputRefusal> refusal = fs_.refusal_of(name)) {
        findings_.warn(line, notice_text(host::OutputNotice{
                                 .kind = refusal->kind, .name = name, .reason = refusal->reason, .count = refusal->count}));
      }
      for (const Created& other : findings_.created) {
        if (other.path == path) findings_.warn(line, file.what + " " + name + " is the " + other.what + " too");
      }
      file.path = path;
      file.identity = host::file_identity(path);
    }
    findings_.created.push_back(std::move(file));
    // A report that a run could not create is not created here either, so
    // that a later /E line tries again as in a run. A listing that cannot be
    // created would end a run; the check goes on, to find all the rest.
    if (failed && report) return nullptr;
    return std::make_unique<NullOutput>();
  }
  bool creates() const override { return false; }

 private:
  host::FileSystem& fs_;
  Findings& findings_;
};

// Turns the run's outcomes into findings, line by line.
class Checker : public OutcomeSink {
 public:
  explicit Checker(Findings& findings) : findings_(findings) {}

  void take(const Outcome& o) override {
    if (o.line != line_) {
      line_ = o.line;
      failed_ = false;
      told_.clear();
      namesize_ = 0;
      host_path_ = false;
    }
    if (o.what == What::host_path_parameter) host_path_ = true;
    if (is_failure(o.what)) remember_failure(o);
    switch (o.what) {
      case What::config_unavailable:
        ++findings_.warnings;
        findings_.report.write(text::join({findings_.config, ": warning: Configuration file ", o.name,
                                           " not available\n"}));
        return;
      case What::listing_titled:
      case What::host_path_parameter:
      case What::rooted_area_line:
        findings_.warn(o.line, failure_text(o));
        return;
      case What::skipped_line:
        if (o.line_text.front() != ';') {
          findings_.warn(o.line,
                         "line skipped: no parameter line, and no area line (an area line begins with a letter, "
                         "a digit or one of _^$~!#%&-()@`{}'; write C:\\... for a path from the root)");
        }
        return;
      case What::area_unreadable:
        findings_.warn(o.line, text::join({failure_text(o), findings_.drive_hint(o.line_text)}));
        return;
      case What::area_listed: return area(o);
      case What::list_names_no_file:
        findings_.warn(o.line, finding_text(o));
        return;
      case What::list_utf8:
      case What::characters_lacking:
        findings_.note(o.line, finding_text(o));
        return;
      case What::quote_unclosed:
        findings_.warn(o.line, text::join({o.name, " line ", std::to_string(o.value),
                                           ": a quoted name without its closing quote"}));
        return;
      case What::read_failed:
      case What::directory_unreadable:
      case What::config_read_failed:
      case What::spool_failed:
        findings_.warn(o.line, failure_text(o));
        return;
      case What::temp_dir_missing:
        findings_.note(o.line, text::join({"TMPDIR ", o.name, " does not exist: spooling to /tmp"}));
        return;
      case What::name_style_unix: namesize_ = o.requested; return;
      case What::width_not_understood: width_ = o.requested; return;
      case What::description_unknown:
      case What::name_style_unknown: style_word_ = o.name; return;
      case What::parameter_done: return parameter(o);
      default: return;
    }
  }

 private:
  // A failure of the line: a parameter line's findings repeat what it told,
  // with the likeliest reason for a name that is not there.
  void remember_failure(const Outcome& o) {
    failed_ = true;
    switch (o.what) {
      case What::include_failed:
      case What::areafile_unopened:
      case What::area_unreadable:
        told_.push_back(failure_text(o) + findings_.drive_hint(o.line_text));
        return;
      case What::parameter_unknown:
      case What::privilege_unknown:
        told_.push_back(failure_text(o));
        return;
      default:
        return;
    }
  }

  void area(const Outcome& o) {
    const std::uint64_t found = o.area.files;
    const std::uint64_t missing = o.area.missing;
    ++findings_.areas;
    findings_.entries += found + missing;
    findings_.missing += missing;
    findings_.note(o.line, text::join({"area ", o.name, ": ", std::to_string(found + missing), " entries, ",
                                       std::to_string(missing), " missing"}));
  }

  void parameter(const Outcome& o) {
    // A host path taken for a keyword was told as such: the keyword's own
    // findings would only repeat it.
    if (host_path_) return;
    if (!o.on) {
      findings_.warn(o.line, text::join({"/", std::string(1, o.keyword), " above the listing-file line does nothing"}));
      return;
    }
    if (namesize_ != 0 && (namesize_ < 5 || namesize_ > 65)) {
      findings_.warn(o.line, text::join({"name size ", std::to_string(namesize_), " is outside 5 to 65; 12 is used"}));
    }
    if (!failed_) return;
    switch (o.keyword) {
      case 'E':
        return;  // told where the report is created
      case 'W':
        return findings_.warn(o.line, width_ == 0 ? std::string("no width given; 80 is used")
                                                  : text::join({"width ", std::to_string(width_),
                                                                " is outside 64 to 254; 80 is used"}));
      case 'D':
        return findings_.warn(o.line, text::join({"style word '", style_word_,
                                                  "' names no description style (Long, Hyphenated, Truncated, Wrapped)"}));
      case 'F':
        return findings_.warn(o.line,
                              text::join({"style word '", style_word_, "' names no file-name style (DOS, UNIX)"}));
      default:
        for (const std::string& told : told_) findings_.warn(o.line, told);
    }
  }

  Findings& findings_;
  // The configuration line whose outcomes are coming, and what they told.
  std::uint64_t line_ = 0;
  bool failed_ = false;
  std::vector<std::string> told_;
  std::int64_t namesize_ = 0;
  bool host_path_ = false;  // the line is a host path read as a keyword
  std::int64_t width_ = 0;
  std::string style_word_;
};

}  // namespace

int check(host::FileSystem& fs, host::Console& report, const std::optional<std::string>& config,
          const CheckSettings& settings) {
  if (!config) {
    write_usage(report);
    return kExitStartFailure;
  }
  Findings findings(report, *config, settings);
  CheckingFileSystem checking(fs, findings);
  CheckingOpener opener(fs, findings);
  Checker checker(findings);
  RunRequest request;
  request.config = config;
  request.json = settings.json;
  request.html = settings.html;
  request.atom = settings.atom;
  request.html_dir = settings.html_dir;
  request.codepage = settings.codepage;
  request.detection = settings.detection;
  request.settings.utf8_text = settings.utf8_listing || settings.codepage.is_utf8();
  Run run(checking, request, checker, opener);
  carry_out(run);

  // No output may replace the configuration or a file the run read.
  if (std::optional<host::FileIdentity> self = host::file_identity(findings.on_disk(fs, *config))) {
    findings.inputs.push_back(*self);
  }
  for (const Created& file : findings.created) {
    if (!file.identity) continue;
    for (const host::FileIdentity& input : findings.inputs) {
      if (input == *file.identity) {
        findings.warn(file.line, file.what + " " + file.name + " would replace a file that the run reads");
        break;
      }
    }
  }
  report.write(text::join({*config, ": ", std::to_string(findings.areas), " areas, ", std::to_string(findings.entries),
                           " entries, ", std::to_string(findings.missing), " missing, ",
                           std::to_string(findings.warnings), " warnings\n"}));
  return findings.warnings == 0 ? kExitOk : kExitStartFailure;
}

}  // namespace talvo::driver
