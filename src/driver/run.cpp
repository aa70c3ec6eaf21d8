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
bool open_extra_outputs(host::FileSystem& fs, const RunRequest& request, RunOutputs& outputs, Reporter& reporter) {
  const listing::TextConversion to_utf8 = utf8_conversion(request);
  const listing::Presentation shown = presentation(request);
  for (const OutputRow& row : output_rows()) {
    // The listing and the report are made before; the site makes its own.
    if (row.kind == OutputKind::listing || row.kind == OutputKind::report || !row.attach) continue;
    const std::optional<std::string>& name = request.outputs[row.kind];
    if (!name) continue;
    std::unique_ptr<host::Output> file = outputs.open(row.kind, *name, false, reporter);
    // The command line asked for it: no configuration line caused it.
    reporter.tell({.what = file ? What::output_created : What::output_failed, .name = *name, .output = row.kind,
                   .error = fs.last_error()});
    if (!file) return false;
    row.attach(outputs.writers, request, reporter, fs, std::move(file));
  }
  if (request.outputs[OutputKind::site_index]) {
    const std::string& dir = *request.outputs[OutputKind::site_index];
    // The directory is opened once, before anything is listed: one that is
    // not there ends the run, told with its reason.
    const std::string index_name = site_file(dir, listing::kSiteIndex);
    int error = 0;
    outputs.site = outputs.opener.open_site(dir, error, reporter);
    std::unique_ptr<host::Output> index =
        outputs.site
            ? outputs.open_site_page(OutputKind::site_index, std::string(listing::kSiteIndex), index_name, reporter)
            : nullptr;
    reporter.tell({.what = index ? What::output_created : What::output_failed, .name = index_name,
                   .reason = error != 0 ? std::strerror(error) : "", .output = OutputKind::site_index});
    if (!index) return false;
    // Only a page that cannot be made is told: a site has many.
    auto open_page = [&fs, &outputs, &reporter, &dir](const std::string& leaf) {
      const std::string name = site_file(dir, leaf);
      std::unique_ptr<host::Output> page = outputs.open_site_page(OutputKind::site_page, leaf, name, reporter);
      if (page) {
        outputs.site_pages.insert(leaf);
      } else {
        reporter.tell({.what = What::output_failed, .name = name, .output = OutputKind::site_page,
                       .error = fs.last_error()});
      }
      return page;
    };
    outputs.writers.add(
        listing::make_html_site_writer(std::move(index), open_page, to_utf8, shown, request.started, reporter, fs));
  }
  return true;
}

// Removes the pages of the site that an earlier run wrote and this one did
// not (its catalogue had more areas or more files); false when one stays
// that could not be removed.
bool remove_stale_pages(const RunRequest& request, RunOutputs& outputs, Reporter& reporter) {
  if (!outputs.site) return true;
  auto stale = [&outputs](std::string_view name) {
    return listing::is_site_page_name(name) && !outputs.site_pages.contains(name);
  };
  return outputs.site->remove_stale_pages(stale, site_file(*request.outputs[OutputKind::site_index], ""), reporter);
}

void area_line(Run& run, ConfigLines& lines, AreasAhead& ahead) {
  const std::string& line = lines.text();
  const std::string title(text::quoted(line));
  auto [list, dir] = area_paths(run.fs, line);
  std::unique_ptr<listing::AreaSource> opened = ahead.take(run, lines, list, dir);
  list_area(run, listing::InputText(title, lines.utf8()), list, dir, std::move(opened));
}

// True when an output has been refused so far.
bool refused(const Run& run) { return run.reporter.refusals() > 0 || run.fs.refusals() > 0; }

}  // namespace

std::unique_ptr<host::Output> RunOutputs::open_site_page(OutputKind kind, const std::string& leaf,
                                                         const std::string& name, Reporter& reporter) {
  reporter.asked_for(name, false);
  return opener.open_page(*site, kind, leaf, name, reporter);
}

std::unique_ptr<host::Output> RunOutputs::open(OutputKind kind, const std::string& name, bool by_line,
                                               Reporter& reporter) {
  const Reporter::OutputOrigin& origin = reporter.asked_for(name, by_line);
  return opener.open(kind, name, origin.line, origin.line_text, reporter);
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
      run.outputs.listingname.assign(text::first_word(line));
      if (line.find('"') != std::string::npos) {
        run.reporter.report({.what = What::listing_titled, .name = run.outputs.listingname});
        return false;
      }
      if (run.request.outputs[OutputKind::report] && !run.catalogue.report_lines && !report_line_below(lines)) {
        command_line_report({run.fs, run.request, run.catalogue, run.outputs, run.reporter});
      }
      return true;
    }
    apply_parameter_line(run, line);
  }
  return true;
}

// The listing that the listing-file line names, then the extra outputs;
// false when one cannot be created, which ends the run.
bool open_outputs(host::FileSystem& fs, const RunRequest& request, RunOutputs& outputs, Reporter& reporter) {
  // --output names the listing in place of the line, which still makes it.
  const std::optional<std::string>& output = request.outputs[OutputKind::listing];
  const std::string& name = output ? *output : outputs.listingname;
  std::unique_ptr<host::Output> file = outputs.open(OutputKind::listing, name, true, reporter);
  reporter.report({.what = file ? What::listing_created : What::listing_failed, .name = name,
                   .error = fs.last_error()});
  if (!file) return false;
  output_row(OutputKind::listing).attach(outputs.writers, request, reporter, fs, std::move(file));
  return open_extra_outputs(fs, request, outputs, reporter);
}

// Second pass: area lines and parameter lines, in the order they stand.
void second_pass(Run& run, ConfigLines& lines) {
  AreasAhead ahead;
  while (lines.next()) {
    const std::string& line = lines.text();
    if (line.empty()) continue;
    if (text::may_begin_name(line, lines.utf8())) {
      area_line(run, lines, ahead);
    } else if (line.front() == '/') {
      apply_parameter_line(run, line);
    } else if (line.front() == '\\' || line.front() == '.') {
      // Meant as an area line from the root or the current directory, most
      // likely; skipped, but told.
      run.reporter.report({.what = What::rooted_area_line});
    } else {
      run.reporter.report({.what = What::skipped_line});
    }
  }
}

// Ends every output and, when all went well, puts them in place of the old
// files; false when anything was not written or not put in place.
bool finish_outputs(Run& run) {
  Catalogue& catalogue = run.catalogue;
  listing::Outputs& writers = run.outputs.writers;
  if (catalogue.settings.totals && !catalogue.summedup) write_grand_total(catalogue, writers);
  writers.emit(listing::Audience::every,
               [&](listing::CatalogueWriter& w) { w.run_end(catalogue.settings, catalogue.totals); });
  bool written = writers.close();
  // Only a run whose every write succeeded, that refused no output and that
  // read all it had to read puts its files in place of the old ones;
  // otherwise they are dropped with their outputs and the old stay.
  if (refused(run) || run.reporter.keeping_old() > 0) written = false;
  if (written) written = run.fs.commit_outputs();
  // After the new pages and their index are in place: a visitor never
  // follows a link to a page that is gone.
  if (written && run.request.outputs[OutputKind::site_index] &&
      !remove_stale_pages(run.request, run.outputs, run.reporter)) {
    written = false;
  }
  return written;
}

// Tells a read error that ended the configuration file config early; false
// when there was none.
bool config_read_failed(Reporter& reporter, const std::string& config, const text::LineReader& reader) {
  if (reader.error() == 0) return false;
  reporter.report({.what = What::config_read_failed, .name = config, .reason = std::strerror(reader.error())});
  return true;
}

}  // namespace

int carry_out(Run& run) {
  const std::string& config = *run.request.config;
  Reporter& reporter = run.reporter;
  reporter.report({.what = What::run_started});

  std::unique_ptr<host::ByteSource> configfile = run.fs.open_text(config);
  std::optional<text::LineReader> reader;
  std::optional<ConfigLines> lines;
  if (configfile) {
    reader.emplace(*configfile, run.request.detection);
    lines.emplace(*reader);
  }
  if (!lines || !lines->next()) {
    if (reader && config_read_failed(reporter, config, *reader)) return kExitWriteFailure;
    const std::optional<What> refused = configfile ? std::nullopt : refused_input(run.fs.input_refusal(config));
    reporter.report({.what = refused.value_or(What::config_unavailable), .name = config,
                     .error = configfile || refused ? 0 : run.fs.last_error()});
    return kExitStartFailure;
  }
  // The lines are the run's only while this function holds them: outcomes
  // told later (an output flushed as the run ends) name no line.
  struct LinesInUse {
    Reporter& reporter;
    ~LinesInUse() { reporter.follow(nullptr); }
  } in_use{reporter};
  reporter.follow(&*lines);

  const bool first_pass_done = first_pass(run, *lines);
  // Nothing is created from a configuration read only in part.
  if (config_read_failed(reporter, config, *reader)) return kExitWriteFailure;
  if (!first_pass_done && run.outputs.opener.creates()) return kExitStartFailure;
  // A report refused in the first pass (it would have replaced a file the run
  // must keep) ends the run before anything is created; it was told then.
  if (refused(run)) return kExitStartFailure;
  if (!open_outputs(run.fs, run.request, run.outputs, reporter)) return kExitStartFailure;
  second_pass(run, *lines);
  config_read_failed(reporter, config, *reader);
  tell_spool_trouble(reporter, configfile->trouble());
  // What befalls the outputs from here on comes of no configuration line.
  reporter.follow(nullptr);
  const bool written = finish_outputs(run);

  reporter.report({.what = What::run_done, .totals = run.catalogue.totals});
  if (!written) return kExitWriteFailure;
  return run.request.strict && reporter.failures() > 0 ? kExitStrictFailure : kExitOk;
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
