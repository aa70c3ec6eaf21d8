#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "driver/run.h"
#include "host/console.h"
#include "host/file_system.h"

namespace talvo::driver {

struct CheckSettings {
  std::uint64_t warnings = 0;  // warnings the command line told already
  // The host path that a name stands for on disk, letter case matched as a
  // run matches it; unset: the file system's full_path.
  std::function<std::string(const std::string&)> on_disk;
};

// --check: reads the configuration file (and the area files it names) that
// request names exactly as a run of that request does, through the same driver and the same lookups, but
// creates and replaces nothing: the listing and the report go to a null
// sink, and the run's console lines give way to findings on report, one per
// line, "CONFIG:LINE: message" ("CONFIG:LINE: warning: message" for what
// cannot work as it seems to), then a summary line. Returns 0 without
// warnings, 1 with.
int check(host::FileSystem& fs, host::Console& report, const RunRequest& request, const CheckSettings& settings);

}  // namespace talvo::driver
