#include "driver/run.h"

#include <cstring>
#include <memory>
#include <optional>

#include "driver/console_report.h"
#include "driver/doparam.h"
#include "driver/list_area.h"
#include "driver/quiet_report.h"
#include "driver/run_context.h"
#include "listing/atom_writer.h"
#include "listing/html_site.h"
#include "listing/html_writer.h"
#include "listing/json_writer.h"
#include "text/helpers.h"
#include "text/line_reader.h"

namespace talvo::driver {

namespace {

// The name of a file of the site in its directory dir.
std::string site_file(const std::string& dir, std::string_view leaf) {
  const bool ends_with_separator = !dir.empty() && (dir.back() == '/' || dir.back() == '\\');
  return dir + (ends_with_separator || dir.empty() ? "" : "/") + std::string(leaf);
}

// The extra outputs that the run asks for (the JSON feed, the web page, the
// Atom feed),
// written byte for byte and replaced like the listing; false when one cannot
// be created, which ends the run.
bool open_extra_outputs(Run& run) {
  // Text of the lists comes in the input's code page.
  const listing::TextConversion to_utf8{[page = run.request.codepage](std::string_view text) { return page.to_utf8(text); },
                                       run.request.codepage.keeps_ascii()};
  listing::Presentation shown{.title = run.request.title, .listed_since = {}, .new_from = run.request.new_from};
  if (run.request.settings.selectnew) shown.listed_since = run.request.settings.since;
  struct Extra {
    const std::optional<std::string>& name;
    OutputKind kind;
  };
  for (const Extra& extra : {Extra{run.request.json, OutputKind::feed}, Extra{run.request.html, OutputKind::page},
                             Extra{run.request.atom, OutputKind::atom}}) {
    if (!extra.name) continue;
    std::unique_ptr<host::Output> file = run.open_output(extra.kind, *extra.name, false);
    // The command line asked for it: no configuration line caused it.
    run.tell({.what = file ? What::output_created : What::output_failed, .name = *extra.name, .output = extra.kind});
    if (!file) return false;
    if (extra.kind == OutputKind::feed) {
      run.outputs.add(listing::make_json_writer(std::move(file), to_utf8, shown, run.request.started));
    } else if (extra.kind == OutputKind::atom) {
      // New are the files listed by --since or --days, else those that the
      // page and the feed mark new.
      listing::AtomSettings atom;
      if (!run.request.title.empty()) atom.title = run.request.title;
      atom.since = run.request.settings.selectnew ? std::optional(run.request.settings.since) : run.request.new_from;
      run.outputs.add(listing::make_atom_writer(std::move(file), to_utf8, atom, run.request.started));
    } else {
      run.outputs.add(listing::make_html_writer(std::move(file), to_utf8, shown, run.request.started, run));
    }
  }
  if (run.request.html_dir) {
    const std::string& dir = *run.request.html_dir;
    // The index is made first, so that a directory that is not there ends
    // the run before anything is listed; it goes in place last.
    const std::string index_name = site_file(dir, listing::kSiteIndex);
    std::unique_ptr<host::Output> index = run.open_output(OutputKind::site_index, index_name, false);
    run.tell({.what = index ? What::output_created : What::output_failed, .name = index_name,
              .output = OutputKind::site_index});
    if (!index) return false;
    // Only a page that cannot be made is told: a site has many.
    auto open_page = [&run, &dir](const std::string& leaf) {
      const std::string name = site_file(dir, leaf);
      std::unique_ptr<host::Output> page = run.open_output(OutputKind::site_page, name, false);
      if (page) {
        run.site_pages.insert(leaf);
      } else {
        run.tell({.what = What::output_failed, .name = name, .output = OutputKind::site_page});
      }
      return page;
    };
    run.outputs.add(listing::make_html_site_writer(std::move(index), open_page, to_utf8, shown, run.request.started,
                                                   run));
  }
  return true;
}

// Removes the pages of the site that an earlier run wrote and this one did
// not (its catalogue had more areas or more files), but for a file another
// output of the run was named as; false when one stays.
bool remove_stale_pages(Run& run) {
  const std::string& dir = *run.request.html_dir;
  auto stale = [&run, &dir](std::string_view name) {
    if (!listing::is_site_page_name(name) || run.site_pages.contains(name)) return false;
    const std::string as_output = site_file(dir, name);
    for (const Run::OutputOrigin& origin : run.origins) {
      if (origin.name == as_output) return false;
    }
    return true;
  };
  return run.fs.remove_files(dir, stale, run);
}

void area_line(Run& run, AreasAhead& ahead) {
  const std::string& line = run.lines->text();
  const std::string title(text::quoted(line));
  auto [list, dir] = area_paths(run.fs, line);
  std::unique_ptr<listing::AreaSource> opened = ahead.take(run, *run.lines, list, dir);
  list_area(run, listing::InputText(title, run.lines->utf8()), list, dir, std::move(opened));
}

}  // namespace

void Run::report(Outcome outcome) {
  if (outcome.line == 0) {
    outcome.line = line();
    outcome.line_text = line_text();
  }
  tell(outcome);
}

void Run::tell(const Outcome& outcome) {
  if (is_failure(outcome.what)) ++failures;
  if (keeps_old_outputs(outcome.what)) ++keeping_old;
  sink.take(outcome);
}

void Run::notice(const host::OutputNotice& notice) {
  const Outcome told{.what = What::output_notice,
                     .name = notice.name,
                     .reason = notice.reason,
                     .restore_reason = notice.restore_reason,
                     .notice = notice.kind,
                     .value = static_cast<std::int64_t>(notice.count)};
  if (is_refusal(told)) ++refusals;
  // The output's own line, the last asked for under that name: the notice
  // may come long after that line, as the outputs go in place.
  for (auto origin = origins.rbegin(); origin != origins.rend(); ++origin) {
    if (origin->name != notice.name) continue;
    Outcome at = told;
    at.line = origin->line;
    at.line_text = origin->line_text;
    return tell(at);
  }
  report(told);
}

std::unique_ptr<host::Output> Run::open_output(OutputKind kind, const std::string& name, bool by_line) {
  const OutputOrigin& origin =
      origins.emplace_back(OutputOrigin{name, by_line ? line() : 0, by_line ? std::string(line_text()) : std::string()});
  return opener.open(kind, name, origin.line, origin.line_text, *this);
}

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

namespace {

// First pass: parameter lines up to the line that names the listing, which
// it leaves current; the second pass goes on with the line after it. False
// when that line holds a quoted title: it is an area line whose listing-file
// line was lost, and the run creates nothing.
bool first_pass(Run& run, ConfigLines& lines) {
  for (bool have_line = true; have_line; have_line = lines.next()) {
    const std::string& line = lines.text();
    if (line.empty() || line.front() == ';') continue;
    if (line.front() != '/') {
      run.listingname.assign(text::strip(line));
      if (line.find('"') == std::string::npos) return true;
      run.report({.what = What::listing_titled, .name = run.listingname});
      return false;
    }
    doparam(run, line);
  }
  return true;
}

// The listing that the listing-file line names, then the extra outputs;
// false when one cannot be created, which ends the run.
bool open_outputs(Run& run) {
  std::unique_ptr<host::Output> file = run.open_output(OutputKind::listing, run.listingname, true);
  run.report({.what = file ? What::listing_created : What::listing_failed, .name = run.listingname});
  if (!file) return false;
  run.outputs.open_listing(std::move(file));
  return open_extra_outputs(run);
}

// Second pass: area lines and parameter lines, in the order they stand.
void second_pass(Run& run, ConfigLines& lines) {
  AreasAhead ahead;
  while (lines.next()) {
    const std::string& line = lines.text();
    if (line.empty()) continue;
    if (text::may_begin_name(line, lines.utf8())) {
      area_line(run, ahead);
    } else if (line.front() == '/') {
      doparam(run, line);
    } else if (line.front() == '\\' || line.front() == '.') {
      // Meant as an area line from the root or the current directory, most
      // likely; skipped, but told.
      run.report({.what = What::rooted_area_line});
    } else {
      run.report({.what = What::skipped_line});
    }
  }
}

// Ends every output and, when all went well, puts them in place of the old
// files; false when anything was not written or not put in place.
bool finish_outputs(Run& run) {
  if (run.settings.totals && !run.summedup) sumitup(run);
  run.outputs.emit(listing::Audience::every,
                   [&](listing::CatalogueWriter& w) { w.run_end(run.settings, run.totals); });
  bool written = run.outputs.close();
  // Only a run whose every write succeeded, that refused no output and that
  // read all it had to read puts its files in place of the old ones;
  // otherwise they are dropped with their outputs and the old stay.
  if (run.refused() || run.keeping_old > 0) written = false;
  if (written) written = run.fs.commit_outputs();
  // After the new pages and their index are in place: a visitor never
  // follows a link to a page that is gone.
  if (written && run.request.html_dir && !remove_stale_pages(run)) written = false;
  return written;
}

// Tells a read error that ended the configuration file early; false when
// there was none.
bool config_read_failed(Run& run, const text::LineReader& reader) {
  if (reader.error() == 0) return false;
  run.report({.what = What::config_read_failed, .name = *run.request.config, .reason = std::strerror(reader.error())});
  return true;
}

}  // namespace

int carry_out(Run& run) {
  const std::string& config = *run.request.config;
  run.report({.what = What::run_started});

  std::unique_ptr<host::ByteSource> configfile = run.fs.open_text(config);
  std::optional<text::LineReader> reader;
  std::optional<ConfigLines> lines;
  if (configfile) {
    reader.emplace(*configfile, run.request.detection);
    lines.emplace(*reader);
  }
  if (!lines || !lines->next()) {
    if (reader && config_read_failed(run, *reader)) return kExitWriteFailure;
    run.report({.what = What::config_unavailable, .name = config});
    return kExitStartFailure;
  }
  // The lines are the run's only while this function holds them: outcomes
  // told later (an output flushed as the run ends) name no line.
  struct LinesInUse {
    Run& run;
    ~LinesInUse() { run.lines = nullptr; }
  } in_use{run};
  run.lines = &*lines;

  const bool first_pass_done = first_pass(run, *lines);
  // Nothing is created from a configuration read only in part.
  if (config_read_failed(run, *reader)) return kExitWriteFailure;
  if (!first_pass_done && run.opener.creates()) return kExitStartFailure;
  // A report refused in the first pass (it would have replaced a file the run
  // must keep) ends the run before anything is created; it was told then.
  if (run.refused()) return kExitStartFailure;
  if (!open_outputs(run)) return kExitStartFailure;
  second_pass(run, *lines);
  config_read_failed(run, *reader);
  tell_spool_trouble(run, configfile->trouble());
  const bool written = finish_outputs(run);

  run.lines = nullptr;
  run.report({.what = What::run_done, .totals = run.totals});
  if (!written) return kExitWriteFailure;
  return run.request.strict && run.failures > 0 ? kExitStrictFailure : kExitOk;
}

int run(host::Console& console, host::FileSystem& fs, const RunRequest& request) {
  if (!request.config) {
    write_usage(console);
    return kExitStartFailure;
  }
  ConsoleReport report(console);
  QuietReport quiet(console, *request.config);
  CreatingOpener opener(fs);
  Run run(fs, request, request.quiet ? static_cast<OutcomeSink&>(quiet) : report, opener);
  return carry_out(run);
}

}  // namespace talvo::driver
