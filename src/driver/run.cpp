#include "driver/run.h"

#include <deque>
#include <tuple>
#include <utility>

#include "driver/doparam.h"
#include "driver/outputs.h"
#include "driver/run_observer.h"
#include "listing/emit.h"
#include "listing/process.h"
#include "listing/totals.h"
#include "text/helpers.h"
#include "text/line_reader.h"

namespace talvo::driver {

namespace {

void start_failure(host::Console& console, std::string_view first, std::string_view name, std::string_view last) {
  console.write("\n");
  console.write(first);
  console.write(name);
  console.write(last);
  console.write("\n\n");
}

// The directory part of a host path: up to and including its last '/'.
std::string directory_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The configuration file's lines, some of them read ahead of their turn.
struct ConfigLines {
  explicit ConfigLines(text::LineReader& reader_) : reader(reader_) {}
  text::LineReader& reader;
  std::deque<std::string> ahead;  // read, not yet taken, in order
};

// Reads the next configuration line into sline, without its leading blanks.
bool next_line(ConfigLines& lines, RunState& state) {
  if (!lines.ahead.empty()) {
    state.sline.swap(lines.ahead.front());
    lines.ahead.pop_front();
  } else if (!lines.reader.next(state.sline)) {
    return false;
  }
  ++state.configline;
  state.sline.erase(0, state.sline.size() - text::delspace(state.sline).size());
  return true;
}

// The areas of the lines after the current one, opened ahead of their turn
// so that the lookup threads find their files while earlier areas are
// written. A few areas and a few dozen lines at most, so that memory and
// descriptors stay bounded.
struct AreasAhead {
  std::deque<std::pair<std::uint64_t, listing::AreaAheadPtr>> open;  // by configuration line; null: not opened
  std::uint64_t looked_to = 0;                                        // the last line looked at
};
constexpr std::size_t kAreasAhead = 4;
constexpr std::size_t kLinesAhead = 64;

// The listing's path and directory that an area line names.
std::pair<std::string, std::string> area_paths(RunState& state, std::string_view line) {
  std::string file = state.fs.full_path(std::string(text::strip(line)));
  std::string dir = directory_part(file);
  return {std::move(file), std::move(dir)};
}

// Opens ahead the areas of the current line (an area line, its paths in
// sfile and spath) and of the lines after it, up to a parameter line that
// the lookups may not pass.
void open_areas_ahead(RunState& state, ConfigLines& lines, AreasAhead& ahead) {
  if (state.lookups == nullptr) return;
  const std::uint64_t current = state.configline;
  while (!ahead.open.empty() && ahead.open.front().first < current) ahead.open.pop_front();
  if (ahead.looked_to < current) {
    ahead.open.emplace_back(current, listing::look_ahead(state, state.sfile, state.spath));
    ahead.looked_to = current;
  }
  for (std::size_t i = 0; i < kLinesAhead && ahead.open.size() < kAreasAhead; ++i) {
    const std::uint64_t number = current + 1 + i;
    if (i == lines.ahead.size()) {
      lines.ahead.emplace_back();
      if (!lines.reader.next(lines.ahead.back())) {
        lines.ahead.pop_back();
        return;
      }
    }
    if (number <= ahead.looked_to) continue;
    std::string_view line = text::delspace(lines.ahead[i]);
    if (!line.empty() && text::is_legalfilechar(line.front())) {
      auto [file, dir] = area_paths(state, line);
      ahead.open.emplace_back(number, listing::look_ahead(state, file, dir));
    } else if (!line.empty() && line.front() == '/' && !lookups_may_pass(line)) {
      return;
    }
    ahead.looked_to = number;
  }
}

void area_line(RunState& state, ConfigLines& lines, AreasAhead& ahead) {
  state.stitle.assign(text::quoted(state.sline));
  std::tie(state.sfile, state.spath) = area_paths(state, state.sline);
  open_areas_ahead(state, lines, ahead);
  listing::AreaAheadPtr opened;
  if (!ahead.open.empty() && ahead.open.front().first == state.configline) {
    opened = std::move(ahead.open.front().second);
    ahead.open.pop_front();
  }
  listing::process(state, state.sfile, state.spath, state.stitle, std::move(opened));
}

void observe(RunState& state, ConfigLine kind) {
  if (state.observer) state.observer->line_done(state, kind);
}

std::string banner(const RunState& state) {
  return "TALVO " TALVO_VERSION ": " + std::to_string(state.areacount) + " areas, " +
         std::to_string(state.totalfiles) + " files, " + std::to_string(state.totalsize) + " bytes listed, " +
         std::to_string(state.missingfiles) + " files missing";
}

}  // namespace

void write_usage(host::Console& console) {
  console.write(
      "\n"
      "TALVO - Create BBS File Listing from FILES.BBS\n"
      "\n"
      "USAGE:   TALVO {config filespec}\n"
      "\n"
      "WHERE:   {filespec} name of configuration file\n"
      "\n");
}

int run(RunState& state, const std::optional<std::string>& config) {
  if (!config) {
    write_usage(state.console);
    return kExitStartFailure;
  }
  state.configfilename = *config;
  state.console.write("\n");

  std::unique_ptr<host::ByteSource> configfile = state.fs.open_text(state.configfilename);
  std::optional<text::LineReader> reader;
  std::optional<ConfigLines> lines;
  if (configfile) {
    reader.emplace(*configfile);
    lines.emplace(*reader);
  }
  bool have_line = lines && next_line(*lines, state);
  if (!have_line) {
    start_failure(state.console, "Configuration file ", state.configfilename, " not available");
    return kExitStartFailure;
  }

  // First pass: parameter lines up to the line that names the listing; the
  // second pass goes on with the line after it.
  for (; have_line; have_line = next_line(*lines, state)) {
    const std::string& line = state.sline;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() != '/') {
      state.outputfilename.assign(text::strip(line));
      break;
    }
    doparam(state, line);
    observe(state, ConfigLine::parameter);
  }
  // A report refused in the first pass (it would have replaced a file the run
  // must keep) ends the run before anything is created; it was told then.
  if (state.fs.refusals() > 0) return kExitStartFailure;

  state.outputfile = state.fs.create(state.outputfilename, state.console);
  if (!state.outputfile) {
    start_failure(state.console, "Unable to create output file ", state.outputfilename, "");
    return kExitStartFailure;
  }
  state.console.write("Creating file list ");
  state.console.write(state.outputfilename);
  state.console.write("\n");
  if (!open_outputs(state)) return kExitStartFailure;
  observe(state, ConfigLine::listing);

  // Second pass: area lines and parameter lines, in the order they stand.
  AreasAhead ahead;
  while (next_line(*lines, state)) {
    const std::string& line = state.sline;
    if (line.empty()) continue;
    if (text::is_legalfilechar(line.front())) {
      area_line(state, *lines, ahead);
      observe(state, ConfigLine::area);
    } else if (line.front() == '/') {
      doparam(state, line);
      observe(state, ConfigLine::parameter);
    } else {
      observe(state, ConfigLine::skipped);
    }
  }

  if (state.totals && !state.summedup) listing::sumitup(state);
  listing::emit(state, listing::Audience::every, [&](listing::CatalogueWriter& w) { w.run_end(state); });
  bool written = state.outputfile->close();
  if (state.exceptopen && state.exceptfile && !state.exceptfile->close()) written = false;
  for (const std::unique_ptr<listing::CatalogueWriter>& output : state.outputs) {
    if (!output->close()) written = false;
  }
  // Only a run whose every write succeeded, and that refused no output,
  // puts its files in place of the old ones; otherwise they are dropped with
  // their outputs and the old stay.
  if (state.fs.refusals() > 0) written = false;
  if (written) written = state.fs.commit_outputs();

  state.console.write("\n");
  state.console.write(banner(state));
  state.console.write("\n\n\n");
  if (!written) return kExitWriteFailure;
  return state.strict && state.failures > 0 ? kExitStrictFailure : kExitOk;
}

}  // namespace talvo::driver
