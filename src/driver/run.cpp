#include "driver/run.h"

#include <cstring>
#include <memory>
#include <optional>

#include "driver/console_report.h"
#include "driver/parameter_lines.h"
#include "driver/keywords.h"
#include "driver/list_area.h"
#include "driver/quiet_report.h"
#include "driver/run_context.h"
#include "listing/html_site.h"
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
  const listing::TextConversion to_utf8 = utf8_conversion(run.request);
  const listing::Presentation shown = presentation(run.request);
  for (const OutputRow& row : output_rows()) {
    // The listing and the report are made before; the site makes its own.
    if (row.kind == OutputKind::listing || row.kind == OutputKind::report || !row.attach) continue;
    const std::optional<std::string>& name = run.request.outputs[row.kind];
    if (!name) continue;
    std::unique_ptr<host::Output> file = run.open_output(row.kind, *name, false);
    // The command line asked for it: no configuration line caused it.
    run.tell({.what = file ? What::output_created : What::output_failed, .name = *name, .output = row.kind,
              .error = run.fs.last_error()});
    if (!file) return false;
    row.attach(run, std::move(file));
  }
  if (run.request.outputs[OutputKind::site_index]) {
    const std::string& dir = *run.request.outputs[OutputKind::site_index];
    // The directory is opened once, before anything is listed: one that is
    // not there ends the run, told with its reason.
    const std::string index_name = site_file(dir, listing::kSiteIndex);
    int error = 0;
    run.site = run.opener.open_site(dir, error, run);
    std::unique_ptr<host::Output> index =
        run.site ? run.open_site_page(OutputKind::site_index, std::string(listing::kSiteIndex), index_name) : nullptr;
    run.tell({.what = index ? What::output_created : What::output_failed, .name = index_name,
              .reason = error != 0 ? std::strerror(error) : "", .output = OutputKind::site_index});
    if (!index) return false;
    // Only a page that cannot be made is told: a site has many.
    auto open_page = [&run, &dir](const std::string& leaf) {
      const std::string name = site_file(dir, leaf);
      std::unique_ptr<host::Output> page = run.open_site_page(OutputKind::site_page, leaf, name);
      if (page) {
        run.site_pages.insert(leaf);
      } else {
        run.tell({.what = What::output_failed, .name = name, .output = OutputKind::site_page,
                  .error = run.fs.last_error()});
      }
      return page;
    };
    run.outputs.add(listing::make_html_site_writer(std::move(index), open_page, to_utf8, shown, run.request.started,
                                                   run, run.fs));
  }
  return true;
}

// Removes the pages of the site that an earlier run wrote and this one did
// not (its catalogue had more areas or more files); false when one stays
// that could not be removed.
bool remove_stale_pages(Run& run) {
  if (!run.site) return true;
  auto stale = [&run](std::string_view name) {
    return listing::is_site_page_name(name) && !run.site_pages.contains(name);
  };
  return run.site->remove_stale_pages(stale, site_file(*run.request.outputs[OutputKind::site_index], ""), run);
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

std::unique_ptr<host::Output> Run::open_site_page(OutputKind kind, const std::string& leaf, const std::string& name) {
  origins.emplace_back(OutputOrigin{name, 0, std::string()});
  return opener.open_page(*site, kind, leaf, name, *this);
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

// True when a line after the current one is an /E line: then --report
// names what that line makes, else it stands for an /E line of its own.
bool report_line_below(ConfigLines& lines) {
  const std::string* line = nullptr;
  for (std::size_t i = 0; lines.peek(i, line); ++i) {
    const std::string_view unindented_line = unindented(*line);
    if (unindented_line.starts_with('/') && keyword_letter(unindented_line) == 'E') return true;
  }
  return false;
}

// First pass: parameter lines up to the line that names the listing, which
// it leaves current; the second pass goes on with the line after it. False
// when that line holds a quoted title: it is an area line whose listing-file
// line was lost, and the run creates nothing.
bool first_pass(Run& run, ConfigLines& lines) {
  for (bool have_line = true; have_line; have_line = lines.next()) {
    const std::string& line = lines.text();
    if (line.empty() || line.front() == ';') continue;
    if (line.front() != '/') {
      run.listingname.assign(text::first_word(line));
      if (line.find('"') != std::string::npos) {
        run.report({.what = What::listing_titled, .name = run.listingname});
        return false;
      }
      if (run.request.outputs[OutputKind::report] && !run.report_lines && !report_line_below(lines)) {
        command_line_report(run);
      }
      return true;
    }
    apply_parameter_line(run, line);
  }
  return true;
}

// The listing that the listing-file line names, then the extra outputs;
// false when one cannot be created, which ends the run.
bool open_outputs(Run& run) {
  // --output names the listing in place of the line, which still makes it.
  const std::optional<std::string>& output = run.request.outputs[OutputKind::listing];
  const std::string& name = output ? *output : run.listingname;
  std::unique_ptr<host::Output> file = run.open_output(OutputKind::listing, name, true);
  run.report({.what = file ? What::listing_created : What::listing_failed, .name = name, .error = run.fs.last_error()});
  if (!file) return false;
  output_row(OutputKind::listing).attach(run, std::move(file));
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
      apply_parameter_line(run, line);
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
  if (run.settings.totals && !run.summedup) write_grand_total(run);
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
  if (written && run.request.outputs[OutputKind::site_index] && !remove_stale_pages(run)) written = false;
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
    const std::optional<What> refused = configfile ? std::nullopt : refused_input(run.fs.input_refusal(config));
    run.report({.what = refused.value_or(What::config_unavailable), .name = config,
                .error = configfile || refused ? 0 : run.fs.last_error()});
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
  // What befalls the outputs from here on comes of no configuration line.
  run.lines = nullptr;
  const bool written = finish_outputs(run);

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
  QuietReport quiet(console, *request.config, request.mapped_drives);
  CreatingOpener opener(fs, request.text_outputs_utf8_from);
  Run run(fs, request, request.quiet ? static_cast<OutcomeSink&>(quiet) : report, opener);
  return carry_out(run);
}

}  // namespace talvo::driver
