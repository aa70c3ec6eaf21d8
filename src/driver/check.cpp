#include "driver/check.h"

#include <memory>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "driver/run_observer.h"
#include "driver/run_state.h"
#include "host/dos_names.h"
#include "host/file_checks.h"
#include "host/output_target.h"
#include "text/helpers.h"
#include "text/join.h"

namespace talvo::driver {

namespace {

// The run's own console lines, kept for the line that told them.
class CaptureConsole : public host::Console {
 public:
  void write(std::string_view text) override { text_.append(text); }
  std::string take() { return std::exchange(text_, {}); }

 private:
  std::string text_;
};

class NullOutput : public host::Output {
 public:
  void write(std::string_view) override {}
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

  void note(std::string_view message) { write(line(), message, false); }
  void warn(std::string_view message) { warn_at(line(), message); }
  void warn_at(std::uint64_t at, std::string_view message) {
    ++warnings;
    write(at, message, true);
  }
  std::uint64_t line() const { return state ? state->configline : 0; }
  void write(std::uint64_t at, std::string_view message, bool warning) {
    report.write(text::join({config, ":", std::to_string(at), ": ", warning ? "warning: " : "", message, "\n"}));
  }

  // " (drive X: has no --drive mapping ...)" when the line names a drive
  // that --drive does not map: the likeliest reason that a path is not there.
  std::string drive_hint() const {
    if (!state) return {};
    std::string_view rest = state->sline;
    for (std::size_t at = 0; at + 1 < rest.size(); ++at) {
      char c = host::fold(rest[at]);
      bool starts_word = at == 0 || rest[at - 1] == ' ' || rest[at - 1] == '/';
      if (starts_word && c >= 'A' && c <= 'Z' && rest[at + 1] == ':' &&
          settings.mapped_drives.find(c) == std::string::npos) {
        return std::string(" (drive ") + c + ": has no --drive mapping and stands for /)";
      }
    }
    return {};
  }

  host::Console& report;
  std::string config;
  const CheckSettings& settings;
  const RunState* state = nullptr;
  std::uint64_t warnings;
  std::uint64_t areas = 0;
  std::uint64_t entries = 0;
  std::uint64_t missing = 0;
  std::vector<Created> created;
  std::vector<host::FileIdentity> inputs;
};

// The run's file system, but that nothing is created: what would be created
// is judged and reported, and written into a null sink. Every file that is
// opened for reading is remembered, so that no output may replace it.
class CheckingFileSystem : public host::FileSystem {
 public:
  CheckingFileSystem(host::FileSystem& fs, Findings& findings) : fs_(fs), findings_(findings) {}

  std::string on_disk(const std::string& name) {
    return findings_.settings.on_disk ? findings_.settings.on_disk(name) : fs_.full_path(name);
  }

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

  std::unique_ptr<host::Output> create(const std::string& name, host::Console&) override {
    const bool report = findings_.state && findings_.state->sline.starts_with('/');
    Created file{findings_.line(), report ? "exception report" : "listing", name, std::nullopt, {}};
    if (name.empty()) {
      findings_.note(file.what + ": the standard output");
    } else {
      std::string path = on_disk(name);
      bool exists = false;
      std::string problem = host::creation_problem(path, exists);
      if (!problem.empty()) {
        failed_ = true;
        findings_.warn(file.what + " " + name + " (" + path + ") cannot be created: " + problem +
                       findings_.drive_hint());
      } else {
        findings_.note(file.what + " " + name + " would be written to " + path +
                       (exists ? ", replacing the file there" : ", a new file"));
      }
      if (host::named_like_an_input(path)) {
        findings_.warn(file.what + " " + name + " would replace a FILES.BBS or AREA.DAT (is the listing-file line missing?)");
      }
      if (host::passes_planted_link(path)) {
        findings_.warn(file.what + " " + name +
                       " would follow a symbolic link that another user owns in a shared sticky directory");
      }
      for (const Created& other : findings_.created) {
        if (other.path == path) findings_.warn(file.what + " " + name + " is the " + other.what + " too");
      }
      file.path = path;
      file.identity = host::file_identity(path);
    }
    const bool refused = failed_ && report;
    findings_.created.push_back(std::move(file));
    // A report that a run could not create is not created here either, so
    // that a later /E line tries again as in a run. A listing that cannot be
    // created would end a run; the check goes on, to find all the rest.
    failed_ = false;
    if (refused) return nullptr;
    return std::make_unique<NullOutput>();
  }

 private:
  template <typename File>
  std::unique_ptr<File> remember(const std::string& name, std::unique_ptr<File> file) {
    if (file && !name.empty()) {
      if (std::optional<host::FileIdentity> id = host::file_identity(on_disk(name))) findings_.inputs.push_back(*id);
    }
    return file;
  }

  host::FileSystem& fs_;
  Findings& findings_;
  bool failed_ = false;
};

// Turns each configuration line, as the run handled it, into findings.
class Checker : public RunObserver {
 public:
  Checker(Findings& findings, CaptureConsole& console) : findings_(findings), console_(console) {}

  void line_done(RunState& state, ConfigLine kind) override {
    const bool failed = state.failures > failures_;
    failures_ = state.failures;
    std::string told = console_.take();
    const std::string& line = state.sline;
    switch (kind) {
      case ConfigLine::parameter: return parameter(state, line, failed, told);
      case ConfigLine::listing:
        if (line.find('"') != std::string::npos) {
          findings_.warn("the listing-file line carries a quoted title: an area line taken as the listing? "
                         "The listing-file line must come before the first area line");
        }
        return;
      case ConfigLine::area: return;
      case ConfigLine::skipped:
        if (line.front() != ';') {
          findings_.warn("line skipped: no parameter line, and no area line (an area line begins with a letter, "
                         "a digit or one of _^$~!#%&-()@`{}'; write C:\\... for a path from the root)");
        }
        return;
    }
  }

  void area_done(RunState&, std::string_view filesbbs, bool opened, std::uint64_t found,
                 std::uint64_t missing) override {
    if (!opened) {
      findings_.warn(text::join({"Unable to read ", filesbbs, findings_.drive_hint()}));
      return;
    }
    ++findings_.areas;
    findings_.entries += found + missing;
    findings_.missing += missing;
    findings_.note(text::join({"area ", filesbbs, ": ", std::to_string(found + missing), " entries, ",
                               std::to_string(missing), " missing"}));
  }

 private:
  void parameter(const RunState& state, const std::string& line, bool failed, const std::string& told) {
    std::string_view ptext = std::string_view(line).substr(1);
    std::string_view word = text::strip(ptext);
    const char keyword = word.empty() ? '\0' : host::fold(word.front());
    // "/srv/bbs/ALL.TXT" is the keyword S with the rest ignored, not a path.
    if (!word.empty() && word.front() != '/' && word.front() != '"' && word.find('/') != std::string_view::npos) {
      findings_.warn(text::join({"'", text::strip(line), "' is read as the parameter /", std::string(1, keyword),
                                 ", not as a host path; write C:", text::strip(line), " or a relative path"}));
      return;
    }
    const bool writes = keyword == '"' || keyword == '/' || keyword == 'I' || keyword == 'S' || keyword == 'B';
    if (writes && state.outputfilename.empty()) {
      findings_.warn(text::join({"/", std::string(1, keyword), " above the listing-file line does nothing"}));
      return;
    }
    const std::string argument(text::strip(text::secondparam(ptext)));
    const int number = text::nextval(ptext);
    if (keyword == 'F' && host::fold(argument.empty() ? '\0' : argument.front()) == 'U' && number != 0 &&
        (number < 5 || number > 65)) {
      findings_.warn(text::join({"name size ", std::to_string(number), " is outside 5 to 65; 12 is used"}));
    }
    if (!failed) return;
    switch (keyword) {
      case 'E':
        return;  // told where the report is created
      case 'W':
        return findings_.warn(number == 0 ? std::string("no width given; 80 is used")
                                          : text::join({"width ", std::to_string(number),
                                                        " is outside 64 to 254; 80 is used"}));
      case 'D':
        return findings_.warn(text::join(
            {"style word '", argument, "' names no description style (Long, Hyphenated, Truncated, Wrapped)"}));
      case 'F':
        return findings_.warn(text::join({"style word '", argument, "' names no file-name style (DOS, UNIX)"}));
      default:
        // What the run told: "Unable to include ...", "Parameter ... not understood", ...
        for (std::size_t start = 0; start < told.size();) {
          std::size_t end = told.find('\n', start);
          if (end == std::string::npos) end = told.size();
          std::string_view said = std::string_view(told).substr(start, end - start);
          if (said.starts_with("Unable") || said.starts_with("Parameter") || said.starts_with("Priviledge")) {
            findings_.warn(std::string(said) + (said.starts_with("Unable") ? findings_.drive_hint() : ""));
          }
          start = end + 1;
        }
    }
  }

  Findings& findings_;
  CaptureConsole& console_;
  std::uint64_t failures_ = 0;
};

}  // namespace

int check(host::FileSystem& fs, host::Console& report, const std::optional<std::string>& config,
          const CheckSettings& settings) {
  if (!config) {
    write_usage(report);
    return kExitStartFailure;
  }
  Findings findings(report, *config, settings);
  CaptureConsole console;
  CheckingFileSystem checking(fs, findings);
  RunState state(console, checking);
  Checker checker(findings, console);
  state.observer = &checker;
  findings.state = &state;
  int code = run(state, config);

  if (code == kExitStartFailure && state.configline == 0) {
    ++findings.warnings;
    report.write(*config + ": warning: Configuration file " + *config + " not available\n");
  }
  // No output may replace the configuration or a file the run read.
  if (std::optional<host::FileIdentity> self = host::file_identity(checking.on_disk(*config))) {
    findings.inputs.push_back(*self);
  }
  for (const Created& file : findings.created) {
    if (!file.identity) continue;
    for (const host::FileIdentity& input : findings.inputs) {
      if (input == *file.identity) {
        findings.warn_at(file.line, file.what + " " + file.name + " would replace a file that the run reads");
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
