#pragma once
#include <cstdint>
#include <string>

#include "areas/area_file.h"
#include "host/file_system.h"

namespace talvo::areas {

// The choices of one area-file line: the area file, the keys and the name
// prefix (upper-cased; "*" alone: any), and the privilege level.
struct Selection {
  std::string path;
  std::string keys;
  std::string prefix;
  std::string privilege;   // the word as given, upper-cased
  std::uint8_t level = 0;  // its level; 0 or above 100: not a level an area can be listed at
  bool level_known() const { return level >= 1 && level <= 100; }
};

// Reads the parameter text of an area-file line (its keyword word first).
Selection read_selection(std::string ptext);

// An area that a scan selects: what listing it takes.
struct SelectedArea {
  std::string filesbbs;  // its list
  std::string filepath;  // the directory of its files
  std::string title;
};

// What one step of a scan found.
enum class ScanStep {
  area,      // an area to list
  too_many,  // the file holds more areas than a scan reaches: the rest are not listed
  end,       // the scan is over and the file closed
};

// One scan of an area file, yielding the areas that pass the selection (a
// title, the keys, the name prefix and the privilege level) one at a time,
// in the order of the file, so that each is listed as it comes.
class AreaFileScan {
 public:
  explicit AreaFileScan(Selection choice) : choice_(std::move(choice)) {}
  // Opens the area file anew; false when it cannot be opened.
  bool open(host::FileSystem& fs);
  // The next step; area is filled for ScanStep::area.
  ScanStep next(SelectedArea& area);
  // The area file is open: the scan is not over.
  bool is_open() const { return reader_.areafile != nullptr; }
  // What has gone wrong reading the area file: while it is open, so far; once
  // the scan is over, in the read that ended it.
  host::RecordTrouble trouble() const { return is_open() ? reader_.areafile->trouble() : reader_.trouble; }

 private:
  Selection choice_;
  AreaFileReader reader_;
  std::uint16_t records_ = 0;  // read by this scan
  bool limit_reached_ = false;  // the last record a 16-bit count reaches has been read
};

}  // namespace talvo::areas
