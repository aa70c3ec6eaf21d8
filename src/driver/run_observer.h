#pragma once
#include <cstdint>
#include <string_view>

namespace talvo::driver {

struct RunState;

// What a configuration line turned out to be, as the driver handled it.
enum class ConfigLine { parameter, listing, area, skipped };

// Watches a run from the inside, line by line and area by area, without
// changing it: --check is a run with an observer, its outputs going nowhere.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The driver is done with configuration line state.configline (state.sline).
  virtual void line_done(RunState& state, ConfigLine kind) = 0;
  // process() is done with an area: its FILES.BBS (host path), whether it
  // could be read, and the files of its entries found and missing.
  virtual void area_done(RunState& state, std::string_view filesbbs, bool opened, std::uint64_t found,
                         std::uint64_t missing) = 0;
};

}  // namespace talvo::driver
