#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "driver/run_context.h"
#include "listing/area_source.h"

namespace talvo::driver {

// Lists one area in its turn: its list (DOS form) and the directory of its
// files, under title. Takes the area's source when it was opened ahead, and
// opens it otherwise; tells what became of it and adds up what it counted.
void list_area(Run& run, listing::InputText title, const std::string& list, const std::string& dir,
               std::unique_ptr<listing::AreaSource> opened = nullptr);

// The areas of the configuration lines after the current one, opened ahead
// of their turn so that the lookup threads find their files while earlier
// areas are written. A few areas and a few dozen lines at most, so that
// memory and descriptors stay bounded; never past a parameter line that
// the lookups may not pass.
class AreasAhead {
 public:
  // For the area line being carried out (its list and directory as an area
  // line names them): opens ahead what may be opened, and gives this line's
  // own area when it was opened ahead, or null.
  std::unique_ptr<listing::AreaSource> take(const Run& run, ConfigLines& lines, const std::string& list,
                                            const std::string& dir);

 private:
  std::unique_ptr<listing::AreaSource> open(const Run& run, const std::string& list, const std::string& dir);

  std::deque<std::pair<std::uint64_t, std::unique_ptr<listing::AreaSource>>> open_;  // by line; null: not opened
  std::uint64_t looked_to_ = 0;  // the last line looked at
};

// What went wrong with the copy of a text file read from a stream that
// cannot seek, made to judge its encoding: told as for an area file.
void tell_spool_trouble(Reporter& reporter, const host::RecordTrouble& trouble);

// The list and directory that an area line names: its first word made a
// full path, and that path's directory.
std::pair<std::string, std::string> area_paths(host::FileSystem& fs, std::string_view line);

}  // namespace talvo::driver
