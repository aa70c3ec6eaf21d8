#include "areas/area_scan.h"

#include "areas/privileges.h"
#include "host/ascii_case.h"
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

bool selected(const AreaRecord& area, const Selection& choice) {
  return !area.farea.fileinfo.empty() && has_keys(area.filekeys, choice.keys) &&
         area.farea.filepriv <= choice.level && has_prefix(area.name, choice.prefix);
}

}  // namespace

Selection read_selection(std::string ptext) {
  text::drop_first_word(ptext);
  Selection choice;
  choice.path = text::first_word(text::take_first_word(ptext));
  choice.keys = host::ascii_upper(text::first_word(text::take_first_word(ptext)));
  choice.prefix = host::ascii_upper(text::first_word(text::take_first_word(ptext)));
  choice.privilege = host::ascii_upper(text::first_word(text::take_first_word(ptext)));
  // Only the low byte counts: TWIT and unknown names (65534) come out as 254.
  choice.level = static_cast<std::uint8_t>(privilege_level(choice.privilege) & 0xFFu);
  return choice;
}

bool AreaFileScan::open(host::FileSystem& fs) {
  reader_.areafilename = choice_.path;
  records_ = 0;
  limit_reached_ = false;
  return open_area_file(reader_, fs);
}

ScanStep AreaFileScan::next(SelectedArea& area) {
  // read_area_record closes the file when it gives false. The 16-bit count wraps to
  // 0 after record 65535, which read_area_record refuses: no scan goes round again.
  RawAreaRecord buffer;
  AreaRecord record;
  for (;;) {
    if (limit_reached_) {
      limit_reached_ = false;
      // The scan ends at record 65535; an operator must not take the listing
      // for the whole area file then.
      if (holds_record_past_last(reader_)) return ScanStep::too_many;
    }
    if (!read_area_record(reader_, static_cast<std::uint16_t>(records_ + 1), buffer)) return ScanStep::end;
    ++records_;
    limit_reached_ = records_ == 65535;
    decode_area_record(buffer, record);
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
