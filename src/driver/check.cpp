#include "driver/check.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "driver/console_report.h"
#include "driver/parameter_lines.h"
#include "driver/run.h"
#include "driver/run_context.h"
#include "host/dos_names.h"
#include "host/file_checks.h"
#include "host/output/outputs.h"
#include "listing/area_source.h"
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
  std::optional<host::FileId> identity;
  std::string path;  // on the host; empty for the standard output
};

// --check's reporter: writes each finding on its line, "CONFIG:LINE: message",
// and counts the warnings.
struct FindingWriter {
  FindingWriter(host::Console& console_, std::string config_, std::string mapped_drives_, std::uint64_t warnings_)
      : console(console_),
        config(std::move(config_)),
        mapped_drives(std::move(mapped_drives_)),
        warnings(warnings_) {}

  void note(std::uint64_t at, std::string_view message) { write(at, message, false); }
  void warn(std::uint64_t at, std::string_view message) {
    ++warnings;
    write(at, message, true);
  }
  void write(std::uint64_t at, std::string_view message, bool warning) {
    // Line 0: the command line, not a configuration line, asks for it.
    const std::string where = at == 0 ? std::string() : text::join({":", std::to_string(at)});
    console.write(text::join({config, where, ": ", warning ? "warning: " : "", message, "\n"}));
  }

  // " (drive X: has no --drive mapping ...)" when the configuration line
  // names a drive that --drive does not map: the likeliest reason that a
  // path is not there.
  std::string hint(std::string_view line, int error) const { return drive_hint(line, error, mapped_drives); }

  host::Console& console;
  std::string config;
  std::string mapped_drives;  // the drive letters that --drive maps, upper case
  std::uint64_t warnings;
};

// What the check counted of the areas, for its summary line.
struct AreaTally {
  std::uint64_t areas = 0;
  std::uint64_t entries = 0;
  std::uint64_t missing = 0;
};

// The outputs that the run would write, judged at the end against the
// files that it reads.
struct OutputsJudged {
  std::vector<Created> created;
  // --html-dir names no directory: why, and the site's files (its index and
  // pages) that could not be made there, told once at the end.
  std::string site_problem;
  std::uint64_t site_files = 0;
};

// The host path that a name stands for on disk, letter case matched as a
// run matches it.
std::string on_disk(const CheckSettings& settings, host::FileSystem& fs, const std::string& name) {
  return settings.on_disk ? settings.on_disk(name) : fs.full_path(name);
}

// The run's file system, but that every file opened for reading is
// remembered, so that no output may replace it. It creates nothing: a
// check's outputs are judged by its opener instead.
class CheckingFileSystem : public host::FileSystem {
 public:
  CheckingFileSystem(host::FileSystem& fs, const CheckSettings& settings, std::vector<host::FileId>& inputs)
      : fs_(fs), settings_(settings), inputs_(inputs) {}

  std::unique_ptr<host::ByteSource> open_text(const std::string& name) override {
    return remember(name, fs_.open_text(name));
  }
  std::unique_ptr<host::RecordFile> open_binary(const std::string& name) override {
    return remember(name, fs_.open_binary(name));
  }
  host::InputRefusal input_refusal(const std::string& name) override { return fs_.input_refusal(name); }
  std::unique_ptr<host::AreaDirectory> open_directory(const std::string& dir) override {
    return fs_.open_directory(dir);
  }
  std::string host_name(const std::string& name) override { return fs_.host_name(name); }
  std::string full_path(const std::string& name) override { return fs_.full_path(name); }
  int last_error() const override { return fs_.last_error(); }
  std::unique_ptr<host::Output> create(const std::string&, host::OutputNotices&) override { return nullptr; }
  std::unique_ptr<host::ByteSource> open_text_ahead(const std::string&) override { return nullptr; }
  std::unique_ptr<host::Output> create_last(const std::string&, host::OutputNotices&) override {
    return nullptr;
  }
  host::SiteOpening open_site(const std::string& dir, host::OutputNotices&) override {
    return host::named_site(*this, dir);
  }
  std::optional<host::OutputRefusal> refusal_of(const std::string&) override { return std::nullopt; }
  int refusals() const override { return 0; }
  bool commit_outputs() override { return true; }
  std::unique_ptr<host::Spool> make_spool(host::OutputNotices& notices) override { return fs_.make_spool(notices); }
  // Directories are looked in on the calling thread only.
  bool parallel_lookups() const override { return false; }
  std::string directory_problem(const std::string& path) override { return fs_.directory_problem(path); }

 private:
  template <typename File>
  std::unique_ptr<File> remember(const std::string& name, std::unique_ptr<File> file) {
    if (file && !name.empty()) {
      if (std::optional<host::FileId> id = host::file_identity(on_disk(settings_, fs_, name))) {
        inputs_.push_back(*id);
      }
    }
    return file;
  }

  host::FileSystem& fs_;
  const CheckSettings& settings_;
  std::vector<host::FileId>& inputs_;  // every file opened for reading
};

// Judges each output the run would create, and writes it into a null sink.
class CheckingOpener : public OutputOpener {
 public:
  CheckingOpener(host::FileSystem& fs, const CheckSettings& settings, FindingWriter& findings, OutputsJudged& judged)
      : fs_(fs), settings_(settings), findings_(findings), judged_(judged) {}

  std::unique_ptr<host::Output> open(OutputKind kind, const std::string& name, std::uint64_t line,
                                     std::string_view line_text, host::OutputNotices&) override {
    const bool report = kind == OutputKind::report;
    if ((kind == OutputKind::site_index || kind == OutputKind::site_page) && !judged_.site_problem.empty()) {
      ++judged_.site_files;
      return std::make_unique<NullOutput>();
    }
    Created file{line, std::string(output_row(kind).name), name, std::nullopt, {}};
    bool failed = false;
    if (name.empty()) {
      findings_.note(line, file.what + ": the standard output");
    } else {
      std::string path = on_disk(settings_, fs_, name);
      bool exists = false;
      std::string problem = host::creation_problem(path, exists);
      if (!problem.empty()) {
        failed = true;
        // Whatever the problem on the host, a drive left unmapped is the
        // likeliest cause.
        findings_.warn(line, file.what + " " + name + " (" + path + ") cannot be created: " + problem +
                                 findings_.hint(line_text, ENOENT));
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
      // A link where a page of the site goes is replaced, not followed.
      const bool page_over_link = link_at_page_;
      std::optional<host::OutputRefusal> refusal = page_over_link ? std::nullopt : fs_.refusal_of(name);
      if (refusal) {
        findings_.warn(line, notice_text(host::OutputNotice{
                                 .kind = refusal->kind, .name = name, .reason = refusal->reason, .count = refusal->count}));
      }
      for (const Created& other : judged_.created) {
        if (other.path == path) findings_.warn(line, file.what + " " + name + " is the " + other.what + " too");
      }
      file.path = path;
      file.identity = host::file_identity(path);
    }
    judged_.created.push_back(std::move(file));
    // A report that a run could not create is not created here either, so
    // that a later /E line tries again as in a run. A listing that cannot be
    // created would end a run; the check goes on, to find all the rest.
    if (failed && report) return nullptr;
    return std::make_unique<NullOutput>();
  }
  bool creates() const override { return false; }

  // The site's directory as a run would open it; one that a run could not
  // use is told, and the check goes on with its pages all the same.
  std::unique_ptr<host::SiteDirectory> open_site(const std::string& dir, int& error,
                                                 host::OutputNotices& notices) override {
    host::SiteOpening opening = fs_.open_site(dir, notices);
    error = 0;
    // A directory that is not there is told once at the end, with its pages.
    if (opening.error != 0 && judged_.site_problem.empty()) {
      findings_.warn(0, text::join({"HTML site directory ", dir, " cannot be used: ", std::strerror(opening.error)}));
    }
    return std::make_unique<CheckedSite>(std::move(opening.site));
  }

  std::unique_ptr<host::Output> open_page(host::SiteDirectory& site, OutputKind kind, const std::string& leaf,
                                          const std::string& name, host::OutputNotices& notices) override {
    auto& checked = static_cast<CheckedSite&>(site);
    const host::PageSpot spot = checked.real ? checked.real->spot_of(leaf) : host::PageSpot::free;
    const std::string what(output_row(kind).name);
    switch (spot) {
      case host::PageSpot::link:
        findings_.warn(0, what + " " + name + " is a symbolic link: the page takes its place");
        break;
      case host::PageSpot::twin:
        findings_.warn(0, what + " " + name + " is a file of another letter case on this file system: a run "
                                              "refuses the page");
        break;
      case host::PageSpot::not_a_file:
        findings_.warn(0, what + " " + name + " cannot be created: it is no regular file");
        break;
      case host::PageSpot::free:
      case host::PageSpot::file:
        break;
    }
    link_at_page_ = spot == host::PageSpot::link;
    std::unique_ptr<host::Output> page = open(kind, name, 0, {}, notices);
    link_at_page_ = false;
    return page;
  }

 private:
  // A site whose pages the check only judges.
  struct CheckedSite final : host::SiteDirectory {
    explicit CheckedSite(std::unique_ptr<host::SiteDirectory> site) : real(std::move(site)) {}
    std::unique_ptr<host::Output> create_page(const std::string&, const std::string&, bool,
                                              host::OutputNotices&) override {
      return nullptr;
    }
    host::PageSpot spot_of(const std::string& leaf) override {
      return real ? real->spot_of(leaf) : host::PageSpot::free;
    }
    bool remove_stale_pages(const std::function<bool(std::string_view)>&, const std::string&,
                            host::OutputNotices&) override {
      return true;
    }
    std::unique_ptr<host::SiteDirectory> real;  // null where a run could not use it
  };

  bool link_at_page_ = false;  // the page being judged replaces a link

  host::FileSystem& fs_;
  const CheckSettings& settings_;
  FindingWriter& findings_;
  OutputsJudged& judged_;
};

// Turns the run's outcomes into findings, line by line, as each one's row
// says.
class Checker : public OutcomeSink {
 public:
  Checker(FindingWriter& findings, AreaTally& tally) : findings_(findings), tally_(tally) {}

  void take(const Outcome& o) override {
    if (o.line != line_) {
      line_ = o.line;
      at_line_end_.clear();
      host_path_ = false;
    }
    if (o.what == What::host_path_parameter) host_path_ = true;
    const CheckUse use = outcome_row(o.what).check;
    if (use == CheckUse::not_shown) return;
    std::string text = check_text(o, findings_.mapped_drives);
    switch (use) {
      case CheckUse::not_shown: return;
      case CheckUse::note: return findings_.note(o.line, text);
      case CheckUse::warn:
        if (!text.empty()) findings_.warn(o.line, text);
        return;
      case CheckUse::warn_and_at_line_end:
        findings_.warn(o.line, text);
        [[fallthrough]];
      case CheckUse::at_line_end:
        if (!text.empty()) at_line_end_.push_back(std::move(text));
        return;
      case CheckUse::area: return area(o, text);
      case CheckUse::line_end: return line_end(o, text);
    }
  }

 private:
  void area(const Outcome& o, std::string_view text) {
    ++tally_.areas;
    tally_.entries += o.area.files + o.area.missing;
    tally_.missing += o.area.missing;
    findings_.note(o.line, text);
  }

  // A parameter line is done: what it did wrong, with the likeliest reason
  // for a name that is not there.
  void line_end(const Outcome& o, std::string_view text) {
    // A host path taken for a keyword was told as such: the keyword's own
    // findings would only repeat it.
    if (host_path_) return;
    if (!text.empty()) return findings_.warn(o.line, text);
    for (const std::string& told : at_line_end_) findings_.warn(o.line, told);
  }

  FindingWriter& findings_;
  AreaTally& tally_;
  // The configuration line whose outcomes are coming, and the warnings kept
  // for its end.
  std::uint64_t line_ = 0;
  std::vector<std::string> at_line_end_;
  bool host_path_ = false;  // the line is a host path read as a keyword
};

}  // namespace

int check(host::FileSystem& fs, host::Console& report, const RunRequest& request, const CheckSettings& settings) {
  const std::optional<std::string>& config = request.config;
  if (!config) {
    write_usage(report);
    return kExitStartFailure;
  }
  FindingWriter findings(report, *config, request.mapped_drives, settings.warnings);
  AreaTally tally;
  OutputsJudged judged;
  std::vector<host::FileId> inputs;
  // Each page in a missing directory would only say the same again.
  const std::optional<std::string>& site = request.outputs[OutputKind::site_index];
  if (site && !site->empty()) judged.site_problem = fs.directory_problem(on_disk(settings, fs, *site));
  CheckingFileSystem checking(fs, settings, inputs);
  CheckingOpener opener(fs, settings, findings, judged);
  Checker checker(findings, tally);
  Run run(checking, request, checker, opener);
  carry_out(run);

  // No output may replace the configuration or a file the run read.
  if (std::optional<host::FileId> self = host::file_identity(on_disk(settings, fs, *config))) {
    inputs.push_back(*self);
  }
  for (const Created& file : judged.created) {
    if (!file.identity) continue;
    for (const host::FileId& input : inputs) {
      if (input == *file.identity) {
        findings.warn(file.line, file.what + " " + file.name + " would replace a file that the run reads");
        break;
      }
    }
  }
  if (judged.site_files > 0) {
    const std::uint64_t pages = judged.site_files - 1;
    findings.warn(0, text::join({"HTML site directory ", *site, " (", on_disk(settings, fs, *site), "): ",
                                 judged.site_problem, "; its index and ", std::to_string(pages),
                                 pages == 1 ? " page" : " pages", " cannot be created"}));
  }
  report.write(text::join({*config, ": ", std::to_string(tally.areas), " areas, ", std::to_string(tally.entries),
                           " entries, ", std::to_string(tally.missing), " missing, ",
                           std::to_string(findings.warnings), " warnings\n"}));
  return findings.warnings == 0 ? kExitOk : kExitStartFailure;
}

}  // namespace talvo::driver
