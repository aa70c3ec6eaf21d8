#include "driver/run.h"

#include "driver/doparam.h"
#include "driver/outputs.h"
#include "driver/run_observer.h"
#include "host/replacing_output.h"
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

// Reads the next configuration line into sline, without its leading blanks.
bool next_line(text::LineReader& reader, RunState& state) {
  if (!reader.next(state.sline)) return false;
  ++state.configline;
  state.sline.erase(0, state.sline.size() - text::delspace(state.sline).size());
  return true;
}

void area_line(RunState& state) {
  state.stitle.assign(text::quoted(state.sline));
  state.sfile = state.fs.full_path(std::string(text::strip(state.sline)));
  state.spath = directory_part(state.sfile);
  listing::process(state, state.sfile, state.spath, state.stitle);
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
  if (configfile) reader.emplace(*configfile);
  bool have_line = reader && next_line(*reader, state);
  if (!have_line) {
    start_failure(state.console, "Configuration file ", state.configfilename, " not available");
    return kExitStartFailure;
  }

  // First pass: parameter lines up to the line that names the listing; the
  // second pass goes on with the line after it.
  for (; have_line; have_line = next_line(*reader, state)) {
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
  while (next_line(*reader, state)) {
    const std::string& line = state.sline;
    if (line.empty()) continue;
    if (text::is_legalfilechar(line.front())) {
      area_line(state);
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
  if (written) written = host::commit_replacements();

  state.console.write("\n");
  state.console.write(banner(state));
  state.console.write("\n\n\n");
  if (!written) return kExitWriteFailure;
  return state.strict && state.failures > 0 ? kExitStrictFailure : kExitOk;
}

}  // namespace talvo::driver
