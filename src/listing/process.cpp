#include "listing/process.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

#include "driver/run_observer.h"
#include "host/local_date.h"
#include "listing/displaydesc.h"
#include "listing/totals.h"
#include "text/helpers.h"
#include "text/line_reader.h"

namespace talvo::listing {

namespace {

// Offline mark: as wide as the size and date block of a found file.
constexpr std::string_view kOffline = "           Offline  ";

void write_header(const driver::RunState& state, host::Output& out, std::string_view title) {
  std::string_view indent;
  if (state.centertitles) {
    int c = (state.width - static_cast<int>(title.size()) - 3) / 2;
    if (c > 0) indent = spaces.substr(0, std::min<std::size_t>(static_cast<std::size_t>(c), spaces.size()));
  }
  std::string_view rule = dashes.substr(0, std::min(title.size() + 6, dashes.size()));
  out.line("");
  out.line("");
  out.write(indent);
  out.line(rule);
  out.write(indent);
  out.write("   ");
  out.line(title);
  out.write(indent);
  out.line(rule);
  out.line(indent);
}

void write_name_column(const driver::RunState& state, host::Output& out) {
  std::string_view name = state.tempname;
  std::size_t size = static_cast<std::size_t>(state.namesize);
  name = name.substr(0, size);
  out.write(name);
  std::size_t pad = size - name.size();
  while (pad > 0) {
    std::size_t n = std::min(pad, spaces.size());
    out.write(spaces.substr(0, n));
    pad -= n;
  }
}

// The block between a found file's name and its description: the size
// right-aligned in 9 columns (wider when it has more digits), a blank, the
// date as DD-MM-YY and two blanks. Built in place, as it is written for every
// file: no formatting engine and nothing on the heap.
void write_size_and_date(host::Output& out, std::int64_t size, const host::DateTime& date) {
  char digits[24];
  std::size_t n = static_cast<std::size_t>(std::to_chars(digits, std::end(digits), size).ptr - digits);
  std::size_t pad = n < 9 ? 9 - n : 0;
  char block[48];
  std::memset(block, ' ', pad);
  std::memcpy(block + pad, digits, n);
  char* p = block + pad + n;
  *p++ = ' ';
  for (std::int64_t field : {std::int64_t{date.Day}, std::int64_t{date.Month}, date.Year}) {
    std::string two = nicedate(field);
    *p++ = two[0];
    *p++ = two[1];
    *p++ = '-';
  }
  p[-1] = ' ';  // the date ends with two blanks, not a hyphen
  *p++ = ' ';
  out.write(std::string_view(block, static_cast<std::size_t>(p - block)));
}

// A missing file: its name, the offline mark and its own layout of the description.
void write_offline_entry(const driver::RunState& state, host::Output& out, std::string_view description) {
  write_name_column(state, out);
  out.write(kOffline);
  displaydesc(state, out, description);
}

// The name a FILES.BBS wrote, in the form it is shown and looked up in.
void format_name(driver::RunState& state, std::string_view word) {
  if (state.filestyle != 0) {
    state.tempname.assign(word);
    return;
  }
  std::size_t dot = word.find('.');
  std::string_view name = word.substr(0, std::min<std::size_t>(dot, 8));
  std::string_view ext = word.substr(dot, 4);
  state.tempname.assign(name);
  state.tempname.append(ext);
}

bool is_file_entry(std::string_view line) {
  return !line.empty() && text::is_legalfilechar(line.front()) &&
         text::strip(line).find('.') != std::string_view::npos;
}

void file_entry(driver::RunState& state, host::AreaDirectory& dir) {
  std::string_view line = state.s1;
  format_name(state, text::strip(line));
  std::string_view description = text::secondparam(line);

  // The name is looked up inside the area's directory, whatever it holds: a
  // backslash in it is a DOS separator, and a "C:" is just two characters of
  // the joined path, not a drive of its own.
  host::FileFacts facts;
  bool found;
  if (state.tempname.find('\\') == std::string::npos) {
    found = dir.lookup(state.tempname, facts);
  } else {
    std::string name = state.tempname;
    std::replace(name.begin(), name.end(), '\\', '/');
    found = dir.lookup(name, facts);
  }

  host::Output& out = *state.outputfile;
  if (found) {
    state.tempsize = facts.size;
    state.areasize += facts.size;
    state.totalsize += facts.size;
    ++state.areafiles;
    ++state.totalfiles;
    state.filedate = host::local_date(facts.mtime);
    write_name_column(state, out);
    write_size_and_date(out, state.tempsize, state.filedate);
    displaydesc(state, out, description);
    return;
  }
  ++state.missingfiles;
  if (state.offline) write_offline_entry(state, out, description);
  if (state.report_active()) {
    state.lastblank = false;
    write_offline_entry(state, *state.exceptfile, description);
  }
}

void other_line(driver::RunState& state) {
  if (!state.allmode) return;
  state.outputfile->line(state.s1);
  if (!state.report_active()) return;
  if (!state.s1.empty()) {
    state.exceptfile->line(state.s1);
    state.lastblank = false;
  } else if (!state.lastblank) {
    state.exceptfile->line(state.s1);
    state.lastblank = true;
  }
}

}  // namespace

void process(driver::RunState& state, std::string path, std::string dir, std::string title) {
  path = state.fs.host_name(path);
  dir = state.fs.host_name(dir);
  if (dir.empty() || dir.back() != '/') dir.push_back('/');

  std::unique_ptr<host::ByteSource> feedfile = state.fs.open_text(path);
  if (!feedfile) {
    ++state.failures;
    state.console.write("Unable to read ");
    state.console.write(path);
    state.console.write("\n");
    if (state.observer) state.observer->area_done(state, path, false, 0, 0);
    return;
  }
  state.console.write("Processing ");
  state.console.write(text::strip(path));
  state.console.write("\n");

  state.areafiles = 0;
  state.areasize = 0;
  state.lastblank = false;
  ++state.areacount;
  const std::uint64_t missing_before = state.missingfiles;

  if (!title.empty()) {
    write_header(state, *state.outputfile, title);
    if (state.report_active()) write_header(state, *state.exceptfile, title);
  }

  std::unique_ptr<host::AreaDirectory> directory = state.fs.open_directory(dir);
  text::LineReader reader(*feedfile);
  while (reader.next(state.s1)) {
    if (is_file_entry(state.s1)) {
      file_entry(state, *directory);
    } else {
      other_line(state);
    }
  }

  if (state.totals) {
    state.outputfile->line("");
    state.outputfile->line("Total of " + std::to_string(state.areafiles) + " files in " +
                           std::to_string(state.areasize) + " bytes");
    state.outputfile->line("");
  }
  if (state.observer) {
    state.observer->area_done(state, path, true, state.areafiles, state.missingfiles - missing_before);
  }
}

}  // namespace talvo::listing
