#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"
#include "driver/run_state.h"
#include "host/local_date.h"
#include "host/posix_file_system.h"
#include "host/standard_streams.h"
#include "host/stream_console.h"

int main(int argc, char** argv) {
  using namespace talvo;
  host::guard_standard_streams();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  driver::Options options = driver::parse_options(args);

  host::StreamConsole out(stdout);
  host::StreamConsole console(stderr);
  if (!options.error.empty()) {
    console.write(options.error);
    console.write("\n");
    return driver::kExitStartFailure;
  }
  if (options.help) {
    driver::write_usage(out);
    out.write(driver::kOptionsHelp);
    return driver::kExitOk;
  }
  if (options.version) {
    out.write("talvo " TALVO_VERSION "\n");
    return driver::kExitOk;
  }

  host::PosixFileSystem fs(options.drives, options.utf8);
  driver::RunState state(console, fs);
  state.started = static_cast<std::int64_t>(std::time(nullptr));
  state.jsonfilename = options.json;
  state.htmlfilename = options.html;
  if (options.since || options.days) {
    state.selectnew = true;
    if (options.since) {
      state.since = *options.since;
    } else {
      host::DateTime today = host::local_date(state.started);
      state.since = host::civil_from_days(host::days_from_civil(today.Year, today.Month, today.Day) - *options.days);
    }
  }
  return driver::run(state, options.config);
}
