#include "areas/listareas.h"

#include <cstdint>

#include "areas/maxaccess.h"
#include "areas/maxarea.h"
#include "listing/process.h"
#include "text/helpers.h"

namespace talvo::areas {

namespace {

// The choices of one B line.
struct selection {
  std::string keys;    // upper-cased; "*" alone: any keys
  std::string prefix;  // upper-cased; "*" alone: any name
  std::uint8_t level = 0;
};

void say_line(driver::RunState& state, std::string_view a, std::string_view b, std::string_view c = {}) {
  state.console.write(a);
  state.console.write(b);
  state.console.write(c);
  state.console.write("\n");
}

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

bool selected(const areatype& area, const selection& choice) {
  return !area.farea.fileinfo.empty() && has_keys(area.filekeys, choice.keys) &&
         area.farea.filepriv <= choice.level && has_prefix(area.name, choice.prefix);
}

void list_area(driver::RunState& state, const areatype& area) {
  // No separator is put in: a filepath without its trailing backslash gives
  // a FILES.BBS path that names no list, and process says so.
  std::string filesbbs = area.farea.filesbbs.empty() ? area.farea.filepath + "files.bbs" : area.farea.filesbbs;
  listing::process(state, filesbbs, area.farea.filepath, area.farea.fileinfo);
}

}  // namespace

void listareas(driver::RunState& state, std::string ptext) {
  text::firststrip(ptext);
  std::string path(text::strip(text::nextparam(ptext)));
  selection choice;
  choice.keys = text::uppers(text::strip(text::nextparam(ptext)));
  choice.prefix = text::uppers(text::strip(text::nextparam(ptext)));
  const std::string privilege = text::uppers(text::strip(text::nextparam(ptext)));

  // Only the low byte counts: TWIT and unknown names (65534) come out as 254.
  choice.level = static_cast<std::uint8_t>(accessindex(privilege) & 0xFFu);
  if (choice.level < 1 || choice.level > 100) {
    ++state.failures;
    say_line(state, "Priviledge level ", privilege, " not recognized");
    return;
  }

  state.console.write("BBS Area File: ");
  state.console.write(path);
  state.console.write(" with keys: ");
  state.console.write(choice.keys);
  say_line(state, " names starting:", choice.prefix);

  maxarea& reader = state.areafile;
  reader.areafilename = path;
  if (!openmaxareas(reader, state.fs)) {
    ++state.failures;
    say_line(state, "Unable to open ", path);
    return;
  }

  // getmaxarea closes the file when it gives false. The 16-bit count wraps to
  // 0 after record 65535, which getmaxarea refuses: no scan goes round again.
  areabuftype buffer;
  areatype area;
  reader.numareas = 0;
  while (getmaxarea(reader, static_cast<std::uint16_t>(reader.numareas + 1), buffer)) {
    ++reader.numareas;
    convertmaxarea(buffer, area);
    if (selected(area, choice)) list_area(state, area);
    // The scan ends at record 65535; an operator must not take the listing
    // for the whole area file then.
    if (reader.numareas == 65535 && beyondlastarea(reader)) {
      ++state.failures;
      say_line(state, "Area file ", path, " holds more than 65535 areas: only the first 65535 are listed");
    }
  }
}

}  // namespace talvo::areas
