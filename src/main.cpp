#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "driver/check.h"
#include "driver/options.h"
#include "driver/run.h"
#include "text/code_page.h"
#include "host/posix_file_system.h"
#include "host/standard_streams.h"
#include "host/output/outputs.h"
#include "host/stream_console.h"
#include "listing/lookup_pool.h"

using namespace talvo;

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
    out.write(driver::options_help());
    return driver::kExitOk;
  }
  if (options.version) {
    out.write("talvo " TALVO_VERSION "\n");
    return driver::kExitOk;
  }
  std::string codepage_error;
  std::optional<text::CodePage> codepage = text::CodePage::open(options.codepage, codepage_error);
  if (!codepage) {
    console.write("talvo: " + codepage_error + "\n");
    console.write(driver::kTryHelp);
    return driver::kExitStartFailure;
  }
  host::PosixFileSystem fs(options.drives);
  // A drive whose directory is not there finds nothing; say so, and go on.
  driver::CheckSettings check_settings;
  for (const driver::DriveArgument& drive : options.drive_arguments) {
    std::string problem = fs.directory_problem(drive.dir);
    if (problem.empty()) continue;
    ++check_settings.warnings;
    console.write("talvo: warning: --drive ");
    console.write(std::string(1, drive.letter) + "=" + drive.dir + ": " + problem + "\n");
  }

  // Names are compared as the run will meet them: drives mapped, made
  // absolute and letter case matched to the disk.
  auto on_disk = [&fs](const std::string& name) { return fs.resolve(fs.full_path(name)); };
  driver::RunRequest request =
      driver::request_from(options, *codepage, static_cast<std::int64_t>(std::time(nullptr)), on_disk);
  // UTF-8 text goes out as it is, but for bytes that are no UTF-8.
  if (options.utf8 || codepage->is_utf8()) request.text_outputs_utf8_from = codepage;
  if (options.check) {
    check_settings.on_disk = on_disk;
    return driver::check(fs, console, request, check_settings);
  }
  unsigned jobs = options.jobs ? *options.jobs : listing::default_jobs();
  std::optional<listing::LookupPool> pool;
  if (jobs > 1) {
    pool.emplace(jobs);
    request.lookups = &*pool;
  }
  return driver::run(console, fs, request);
}
