#pragma once
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "listing/area_source.h"
#include "listing/outputs.h"
#include "listing/settings.h"
#include "listing/totals.h"

namespace talvo::listing {

// The host forms of an area's list and directory, as the console shows them
// and the area source opens them: drive letters and backslashes mapped, the
// directory ending in '/'.
struct AreaPaths {
  std::string list;
  std::string dir;
};
AreaPaths host_paths(host::FileSystem& fs, const std::string& list, const std::string& dir);

// Lists one area: the lines that source yields from its FILES.BBS (at the
// host path path), under the header title (none when empty). Hands the area,
// its entries and its other lines to outputs as catalogue events, selects
// the new files when settings ask for it, and gives back what it counted.
// dates gives the files' local dates; one serves the whole run.
AreaTotals process(const Settings& settings, Outputs& outputs, AreaSource& source, InputText title,
                   std::string_view path, host::LocalDates& dates);

}  // namespace talvo::listing
