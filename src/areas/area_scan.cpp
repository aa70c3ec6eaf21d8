#include "areas/area_scan.h"

#include "areas/maxaccess.h"
#include "text/helpers.h"

namespace talvo::areas {

namespace {

// Every key that the area needs is in the key set. An area that needs none
// passes any key set, the empty one included.
bool has_keys(const std::string& filekeys, const std::string& keys) {
  if (keys == "*") return true;
  for (char c : filekeys) {
    if (c != ' ' && keys.find(c) == std::string::npos) return false;
  }
  return true;
}

// The name is not upper-cased: an upper-cased prefix matches only names
// whose beginning is stored in upper case.
bool has_prefix(const std::string& name, const std::string& prefix) {
  return prefix == "*" || name.starts_with(prefix);
}

bool selected(const areatype& area, const Selection& choice) {
  return !area.farea.fileinfo.empty() && has_keys(area.filekeys, choice.keys) &&
         area.farea.filepriv <= choice.level && has_prefix(area.name, choice.prefix);
}

}  // namespace

Selection read_selection(std::string ptext) {
  text::firststrip(ptext);
  Selection choice;
  choice.path = text::strip(text::nextparam(ptext));
  choice.keys = text::uppers(text::strip(text::nextparam(ptext)));
  choice.prefix = text::uppers(text::strip(text::nextparam(ptext)));
  choice.privilege = text::uppers(text::strip(text::nextparam(ptext)));
  // Only the low byte counts: TWIT and unknown names (65534) come out as 254.
  choice.level = static_cast<std::uint8_t>(accessindex(choice.privilege) & 0xFFu);
  return choice;
}

bool AreaFileScan::open(host::FileSystem& fs) {
  reader_.areafilename = choice_.path;
  records_ = 0;
  limit_reached_ = false;
  return openmaxareas(reader_, fs);
}

ScanStep AreaFileScan::next(SelectedArea& area) {
  // getmaxarea closes the file when it gives false. The 16-bit count wraps to
  // 0 after record 65535, which getmaxarea refuses: no scan goes round again.
  areabuftype buffer;
  areatype record;
  for (;;) {
    if (limit_reached_) {
      limit_reached_ = false;
      // The scan ends at record 65535; an operator must not take the listing
      // for the whole area file then.
      if (beyondlastarea(reader_)) return ScanStep::too_many;
    }
    if (!getmaxarea(reader_, static_cast<std::uint16_t>(records_ + 1), buffer)) return ScanStep::end;
    ++records_;
    limit_reached_ = records_ == 65535;
    convertmaxarea(buffer, record);
    if (!selected(record, choice_)) continue;
    // No separator is put in: a filepath without its trailing backslash gives
    // a FILES.BBS path that names no list, and the listing says so.
    area.filesbbs = record.farea.filesbbs.empty() ? record.farea.filepath + "files.bbs" : record.farea.filesbbs;
    area.filepath = record.farea.filepath;
    area.title = record.farea.fileinfo;
    return ScanStep::area;
  }
}

}  // namespace talvo::areas
