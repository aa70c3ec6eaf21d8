#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "driver/check.h"
#include "driver/options.h"
#include "driver/run.h"
#include "host/code_page.h"
#include "host/descriptor_limit.h"
#include "host/directory_problem.h"
#include "host/local_date.h"
#include "host/posix_file_system.h"
#include "host/standard_streams.h"
#include "host/start_descriptors.h"
#include "host/stream_console.h"
#include "listing/lookup_pool.h"
#include "text/utf8_judge.h"

namespace {

using namespace talvo;

// How the encoding of each text file is found.
text::Utf8Detection detection_of(const driver::Options& options, const host::CodePage& codepage) {
  if (codepage.is_utf8()) return text::Utf8Detection::always;
  return options.no_utf8_detection ? text::Utf8Detection::mark_only : text::Utf8Detection::by_content;
}

// --title in UTF-8: judged as a file is, since it comes from the same
// operator's terminal or script.
std::string title_in_utf8(const std::string& title, const host::CodePage& codepage, text::Utf8Detection detection) {
  if (detection == text::Utf8Detection::by_content && text::reads_as_utf8(title)) return title;
  return codepage.to_utf8(title);
}

// What the command line asks of a run that starts at started.
driver::RunRequest make_request(const driver::Options& options, const host::CodePage& codepage, std::int64_t started) {
  driver::RunRequest request;
  request.config = options.config;
  request.started = started;
  request.json = options.json;
  request.html = options.html;
  request.atom = options.atom;
  request.html_dir = options.html_dir;
  if (options.since || options.days) {
    request.settings.selectnew = true;
    if (options.since) {
      request.settings.since = *options.since;
    } else {
      request.settings.since = host::days_before(request.started, *options.days);
    }
  }
  // Counted as --days counts: files of that first day on are new.
  if (options.new_days > 0) request.new_from = host::days_before(request.started, options.new_days);
  request.detection = detection_of(options, codepage);
  request.title = title_in_utf8(options.title, codepage, request.detection);
  request.settings.full_descriptions = options.full_descriptions;
  request.settings.date_format = options.date_format;
  request.settings.utf8_text = options.utf8 || codepage.is_utf8();
  request.strict = options.strict;
  request.quiet = options.quiet;
  request.codepage = codepage;
  return request;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: an output may name one of these.
  host::record_start_descriptors();
  host::guard_standard_streams();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  driver::Options options = driver::parse_options(args);

  host::StreamConsole out(stdout);
  host::StreamConsole console(stderr);
  if (!options.error.empty()) {
    console.write(options.error);
    console.write("\n");
    console.write(driver::kTryHelp);
    return driver::kExitStartFailure;
  }
  if (options.help) {
    out.write(driver::kUsageLine);
    out.write(driver::kOptionsHelp);
    return driver::kExitOk;
  }
  if (options.version) {
    out.write("talvo " TALVO_VERSION "\n");
    return driver::kExitOk;
  }
  std::string codepage_error;
  std::optional<host::CodePage> codepage = host::CodePage::open(options.codepage, codepage_error);
  if (!codepage) {
    console.write("talvo: " + codepage_error + "\n");
    console.write(driver::kTryHelp);
    return driver::kExitStartFailure;
  }
  // A drive whose directory is not there finds nothing; say so, and go on.
  driver::CheckSettings check_settings;
  for (const driver::DriveArgument& drive : options.drive_arguments) {
    check_settings.mapped_drives.push_back(host::fold(drive.letter));
    std::string problem = host::directory_problem(drive.dir);
    if (problem.empty()) continue;
    ++check_settings.warnings;
    console.write("talvo: warning: --drive ");
    console.write(std::string(1, drive.letter) + "=" + drive.dir + ": " + problem + "\n");
  }

  // UTF-8 text goes out as it is, but for bytes that are no UTF-8.
  const bool utf8_out = options.utf8 || codepage->is_utf8();
  host::PosixFileSystem fs(options.drives, utf8_out ? codepage : std::nullopt);
  if (options.check) {
    check_settings.on_disk = [&fs](const std::string& name) { return fs.resolve(fs.full_path(name)); };
    check_settings.json = options.json;
    check_settings.html = options.html;
    check_settings.atom = options.atom;
    check_settings.html_dir = options.html_dir;
    check_settings.codepage = *codepage;
    check_settings.detection = detection_of(options, *codepage);
    check_settings.utf8_listing = options.utf8;
    return driver::check(fs, console, options.config, check_settings);
  }
  driver::RunRequest request = make_request(options, *codepage, static_cast<std::int64_t>(std::time(nullptr)));
  // DIR is compared with the files' paths as the run reaches them: drives
  // mapped, made absolute and letter case matched to the disk alike.
  for (const driver::Options::UrlArgument& url : options.urls) {
    std::string dir = fs.resolve(fs.full_path(url.dir));
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    request.settings.download_links.push_back({std::move(dir), url.url});
  }
  if (request.html_dir) host::raise_descriptor_limit();
  unsigned jobs = options.jobs ? *options.jobs : listing::default_jobs();
  std::optional<listing::LookupPool> pool;
  if (jobs > 1) {
    pool.emplace(jobs);
    request.lookups = &*pool;
  }
  return driver::run(console, fs, request);
}
