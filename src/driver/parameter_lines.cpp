/*
 * Carries out a configuration's parameter lines: the character after the slash picks a row of a
 * constant table, and the type of that row's handler decides how much of the run it is given.
 * Handlers change the shared catalogue settings, write lines through the writers, create the
 * report or list whole areas, and hand what happened to the reporter. Settings take effect from
 * their line on, so the order of the lines matters. A line that goes through apply_parameter_line
 * ends with a parameter_done outcome, whichever branch it took.
 */
#include "driver/parameter_lines.h"

#include <cstring>
#include <memory>
#include <string>

#include "areas/area_scan.h"
#include "driver/keywords.h"
#include "driver/list_area.h"
#include "host/ascii_case.h"
#include "text/helpers.h"
#include "text/line_reader.h"

namespace talvo::driver {

namespace {

// The first character upper-cased; '\0', which names nothing, for an empty word.
char first_letter(std::string_view word) { return word.empty() ? '\0' : host::ascii_upper(word[0]); }

// A literal or included line, for every output.
void copied_line(const CatalogueGrant& run, listing::LineKind kind, std::string_view text, bool utf8,
                 bool opens_file = false) {
  listing::CatalogueLine line;
  line.kind = kind;
  line.text = text;
  line.utf8 = utf8;
  line.opens_file = opens_file;
  const listing::Settings& settings = run.catalogue.settings;
  // The settings go along with the line as they stand now, so a later parameter line does not
  // alter how this one is written.
  run.writers.emit(listing::Audience::every, [&](listing::CatalogueWriter& w) { w.line(settings, line); });
}

void toggle(Reporter& reporter, char keyword, bool& setting) {
  // The line flips the setting and does not set it: two /T lines leave totals as it was before
  // them. The outcome is told after the flip, so on holds the new state.
  setting = !setting;
  reporter.report({.what = What::switch_toggled, .keyword = keyword, .on = setting});
}

void allmode(const SettingGrant& run, std::string_view) { toggle(run.reporter, 'A', run.settings.allmode); }
void centertitles(const SettingGrant& run, std::string_view) { toggle(run.reporter, 'C', run.settings.centertitles); }
void offline(const SettingGrant& run, std::string_view) { toggle(run.reporter, 'O', run.settings.offline); }
void totals(const SettingGrant& run, std::string_view) { toggle(run.reporter, 'T', run.settings.totals); }

void literal(const CatalogueGrant& run, std::string_view ptext) {
  // There may be no configuration lines to ask; the text then counts as not being UTF-8.
  const ConfigLines* lines = run.reporter.lines();
  copied_line(run, listing::LineKind::literal, text::quoted(ptext), lines != nullptr && lines->utf8());
}

void include(const CatalogueGrant& run, std::string_view ptext) {
  // "//NAME" names the file right after the slashes; "/I NAME" in its argument.
  const std::string name(ptext.front() == '/' ? text::first_word(ptext.substr(1)) : text::first_word(text::after_first_word(ptext)));
  // Either '/' or 'I', so that the outcomes below tell which of the two spellings the line used.
  const char keyword = first_letter(ptext);
  std::unique_ptr<host::ByteSource> file = run.fs.open_text(name);
  // The file system is asked for a refusal only after an open that gave no file. A refusal is told
  // as its own kind of outcome with error 0; any other failure is include_failed with the system's
  // errno.
  const std::optional<What> refused = file ? std::nullopt : refused_input(run.fs.input_refusal(name));
  run.reporter.report({.what = file ? What::included : refused.value_or(What::include_failed), .keyword = keyword, .name = name,
              .error = refused ? 0 : run.fs.last_error()});
  if (!file) return;
  text::LineReader reader(*file, run.request.detection);
  std::string line;
  // Only the first line carries opens_file, and an empty file emits no line at all. The encoding
  // is asked of the reader again for each line, not once for the file.
  for (bool first = true; reader.next(line); first = false) {
    copied_line(run, listing::LineKind::included, line, reader.utf8(), first);
  }
  // The loop ends alike at the end of the file and at a failed read, so the error must be looked
  // at here. Lines read before it have already gone to the writers and stay there.
  if (reader.error() != 0) {
    run.reporter.report(
        {.what = What::read_failed, .keyword = keyword, .name = name, .reason = std::strerror(reader.error())});
  }
  tell_spool_trouble(run.reporter, file->trouble());
}

void grand_total(const CatalogueGrant& run, std::string_view) { write_grand_total(run.catalogue, run.writers); }

void description_style(const SettingGrant& run, std::string_view ptext) {
  const std::string_view word = text::after_first_word(ptext);
  Outcome outcome{.what = What::description_style, .keyword = 'D'};
  // Only the first letter of the word counts, in either case: for "/D wide" the word is "wide",
  // its letter 'W', and the style becomes wrapped. An empty word gives '\0' and lands in default,
  // which leaves the style as it was.
  switch (first_letter(word)) {
    case 'H': run.settings.desc = listing::DescriptionStyle::hyphenated; outcome.name = "Hyphenated"; break;
    case 'L': run.settings.desc = listing::DescriptionStyle::long_line; outcome.name = "Long"; break;
    case 'T': run.settings.desc = listing::DescriptionStyle::truncated; outcome.name = "Truncated"; break;
    case 'W': run.settings.desc = listing::DescriptionStyle::wrapped; outcome.name = "Wrapped"; break;
    default:
      outcome.what = What::description_unknown;
      outcome.name = text::first_word(word);
  }
  run.reporter.report(outcome);
}

void exception_report(const OutputGrant& run, std::string_view ptext) {
  listing::Settings& settings = run.catalogue.settings;
  run.catalogue.report_lines = true;
  settings.except = !settings.except;
  // Once a report is open, an /E line is a mere switch: its file word is not read and no second
  // report is created.
  if (run.outputs.writers.has_report()) {
    run.reporter.report({.what = What::switch_toggled, .keyword = 'E', .on = settings.except});
    return;
  }
  // --report names the file of every /E line, but the line still makes it.
  const std::optional<std::string>& chosen = run.request.outputs[OutputKind::report];
  const std::string name = chosen ? *chosen : std::string(text::first_word(text::after_first_word(ptext)));
  std::unique_ptr<host::Output> file = run.outputs.open(OutputKind::report, name, true, run.reporter);
  const What what = file ? What::report_created : What::report_failed;
  // Taken right after the open, before attaching the writer can make the file system do more work
  // and change its last error.
  const int error = run.fs.last_error();
  if (file) output_row(OutputKind::report).attach(run.outputs.writers, run.request, run.reporter, run.fs, std::move(file));
  run.reporter.report({.what = what, .keyword = 'E', .name = name, .error = error});
}

void filename_style(const SettingGrant& run, std::string_view ptext) {
  const std::string_view word = text::after_first_word(ptext);
  Outcome outcome{.what = What::name_style_unknown, .keyword = 'F'};
  const char style = first_letter(word);
  if (style == 'D') {
    run.settings.filestyle = listing::NameStyle::dos;
    // A name in 8.3 form takes at most 8 + 1 + 3 = 12 characters. The size is fixed here, so a
    // number on a DOS line is not read.
    run.settings.namesize = 12;
    outcome.what = What::name_style_dos;
  } else if (style == 'U') {
    run.settings.filestyle = listing::NameStyle::as_written;
    const std::int16_t size = text::first_number(ptext);
    // A size that kNameSizes does not hold is replaced by its fallback, not by the size in force
    // before. The outcome carries both the size used and the one asked for, so a sink can tell
    // when they differ.
    run.settings.namesize = kNameSizes.holds(size) ? size : kNameSizes.otherwise;
    outcome.what = What::name_style_unix;
    outcome.value = run.settings.namesize;
    outcome.requested = size;
  } else {
    // Any other word: both settings stay.
    outcome.name = text::first_word(word);
  }
  run.reporter.report(outcome);
}

void listing_width(const SettingGrant& run, std::string_view ptext) {
  const std::int16_t value = text::first_number(ptext);
  Outcome outcome{.what = What::width_set, .keyword = 'W'};
  outcome.requested = value;
  if (kWidths.holds(value)) {
    run.settings.width = value;
  } else {
    outcome.what = What::width_not_understood;
    // A width out of range does not keep the earlier one: after a valid /W line, a bad one sets
    // the fallback. outcome.value is therefore read back from the settings below, while requested
    // keeps the number from the line.
    run.settings.width = kWidths.otherwise;
  }
  outcome.value = run.settings.width;
  run.reporter.report(outcome);
}

// What went wrong reading an area file, once its scan is over.
void tell_trouble(Reporter& reporter, const std::string& name, const host::RecordTrouble& trouble) {
  // Both troubles can be told for one scan. This one names the directory where the copy was to go,
  // the next one the area file itself.
  if (trouble.spool_error != 0) {
    reporter.report({.what = What::spool_failed, .keyword = 'B', .name = trouble.spool_dir,
                .reason = std::strerror(trouble.spool_error)});
  }
  if (trouble.read_error != 0) {
    reporter.report({.what = What::read_failed, .keyword = 'B', .name = name, .reason = std::strerror(trouble.read_error)});
  }
}

}  // namespace

// Needs a report name in the request, since the optional is dereferenced unchecked; call it only
// when the command line gave one.
void command_line_report(const OutputGrant& run) {
  // Set outright, not flipped as an /E line does it. With the report open, the first /E line after
  // this finds except true and switches it off.
  run.catalogue.settings.except = true;
  const std::string& name = *run.request.outputs[OutputKind::report];
  std::unique_ptr<host::Output> file = run.outputs.open(OutputKind::report, name, false, run.reporter);
  const What what = file ? What::report_created : What::report_failed;
  const int error = run.fs.last_error();
  if (file) output_row(OutputKind::report).attach(run.outputs.writers, run.request, run.reporter, run.fs, std::move(file));
  // No configuration line asks for it.
  run.reporter.tell({.what = what, .keyword = 'E', .name = name, .error = error});
}

void list_area_file(Run& run, std::string_view ptext) {
  Reporter& reporter = run.reporter;
  const areas::Selection choice = areas::read_selection(std::string(ptext));
  // An unknown privilege word ends the line here, before the area file is opened, so no area is
  // listed under a wrong level.
  if (!choice.level_known()) {
    reporter.report({.what = What::privilege_unknown, .keyword = 'B', .name = choice.privilege});
    return;
  }
  // Told before the open, so that a sink sees which file is meant ahead of the failure or the
  // areas that follow.
  reporter.report({.what = What::areafile_scan, .keyword = 'B', .name = choice.path, .keys = choice.keys,
              .prefix = choice.prefix});

  areas::AreaFileScan scan(choice);
  if (!scan.open(run.fs)) {
    const std::optional<What> refused = refused_input(run.fs.input_refusal(choice.path));
    reporter.report({.what = refused.value_or(What::areafile_unopened), .keyword = 'B', .name = choice.path,
                .error = refused ? 0 : run.fs.last_error()});
    return;
  }
  // Told as the copy of a stream is made, before its areas are listed.
  if (const std::string missing = scan.trouble().missing_temp_dir; !missing.empty()) {
    reporter.report({.what = What::temp_dir_missing, .keyword = 'B', .name = missing});
  }
  areas::SelectedArea area;
  for (;;) {
    // Areas are listed one by one as the scan finds them, into the same area object each time.
    // Only the end step leaves the loop: after areafile_too_many the scan is asked again. Trouble
    // is told at the end, when the areas found before it are already listed.
    const areas::ScanStep step = scan.next(area);
    if (step == areas::ScanStep::end) return tell_trouble(reporter, choice.path, scan.trouble());
    if (step == areas::ScanStep::area) {
      // AREA.DAT holds its texts in the code page.
      list_area(run, listing::InputText(area.title, false), area.filesbbs, area.filepath);
    } else {
      reporter.report({.what = What::areafile_too_many, .keyword = 'B', .name = choice.path});
    }
  }
}

namespace {

// The keywords, each carried out with what its handler's kind grants it.
// Only those that create no output, list no areas and change no names let
// the lookups of later areas run ahead of them.
constexpr Keyword kKeywords[] = {
    // letter, carry_out, changes_names
    {'"', Keyword::WritesCatalogue{literal}, false},
    {'/', Keyword::WritesCatalogue{include}, false},
    {'I', Keyword::WritesCatalogue{include}, false},
    {'S', Keyword::WritesCatalogue{grand_total}, false},
    {'B', Keyword::ListsAreas{list_area_file}, false},
    {'A', Keyword::ChangesSetting{allmode}, false},
    {'C', Keyword::ChangesSetting{centertitles}, false},
    {'O', Keyword::ChangesSetting{offline}, false},
    {'T', Keyword::ChangesSetting{totals}, false},
    {'D', Keyword::ChangesSetting{description_style}, false},
    {'E', Keyword::CreatesOutput{exception_report}, false},
    {'F', Keyword::ChangesSetting{filename_style}, true},
    {'W', Keyword::ChangesSetting{listing_width}, false},
};

// Hands a keyword's handler what its kind grants.
struct Grant {
  // std::visit picks the overload below by the handler's type. A new kind of handler in Keyword
  // needs its own overload here, or the visit does not compile.
  Run& run;
  std::string_view ptext;
  void operator()(Keyword::ChangesSetting handler) const {
    // The narrowest grant: settings and reporter only, so these handlers cannot reach the writers
    // or the file system.
    handler({run.catalogue.settings, run.reporter}, ptext);
  }
  void operator()(Keyword::WritesCatalogue handler) const {
    // Gives the writers but not run.outputs, through which new outputs are opened; only the next
    // overload grants that.
    handler({run.fs, run.request, run.catalogue, run.outputs.writers, run.reporter}, ptext);
  }
  void operator()(Keyword::CreatesOutput handler) const {
    handler({run.fs, run.request, run.catalogue, run.outputs, run.reporter}, ptext);
  }
  void operator()(Keyword::ListsAreas handler) const { handler(run, ptext); }
};

}  // namespace

const Keyword* find_keyword(char letter) {
  // The letter must be upper-cased already, as keyword_letter returns it, because the rows are
  // compared exactly. '\0' matches no row and gives null.
  for (const Keyword& keyword : kKeywords) {
    if (keyword.letter == letter) return &keyword;
  }
  return nullptr;
}

// Skips the slash: "/w 80" gives 'W', while "/" and an empty line give '\0'. The test for an empty
// line is needed because substr(1) on an empty view throws.
char keyword_letter(std::string_view line) { return first_letter(line.substr(line.empty() ? 0 : 1)); }

bool lookups_may_pass(std::string_view line) {
  const Keyword* keyword = find_keyword(keyword_letter(line));
  // Of the table's rows, B, E and F hold the lookups back. So does a word that names no keyword.
  // Neither the line's argument nor the state of the run is looked at.
  return keyword != nullptr && !keyword->creates_output() && !keyword->lists_areas() && !keyword->changes_names;
}

void write_grand_total(Catalogue& catalogue, listing::Outputs& writers) {
  writers.emit(listing::Audience::every, [&](listing::CatalogueWriter& w) {
    w.grand_total(catalogue.settings, catalogue.totals.files, catalogue.totals.bytes);
  });
  // Set here and not in the S keyword's handler, so that any other caller of this function records
  // the total as well.
  catalogue.summedup = true;
}

void apply_parameter_line(Run& run, std::string_view line) {
  std::string_view ptext = line.substr(line.empty() ? 0 : 1);
  // A line of the slash alone has no keyword: it is told like any word that
  // names none ("Parameter  not understood") and changes nothing.
  const char letter = keyword_letter(line);
  const Keyword* keyword = find_keyword(letter);
  // "/srv/bbs/ALL.TXT" is the keyword S with the rest of its word ignored:
  // a host path meant as the listing or an area, which the operator must hear of.
  const std::string_view word = text::first_word(ptext);
  // Only the first word is tested, so "/I dir/NAME" passes: its word is just "I". Quoted text and
  // "//NAME" are left out because a slash is ordinary there. This branch does not return, so
  // "/srv/bbs/ALL.TXT" still goes on to be treated as an S line.
  if (letter != '"' && letter != '/' && word.find('/') != std::string_view::npos) {
    run.reporter.report({.what = What::host_path_parameter, .keyword = letter, .name = text::first_word(line)});
  }
  Outcome done{.what = What::parameter_done, .keyword = letter, .on = true};
  if (keyword == nullptr) {
    // An unknown word leaves done.on true; false is kept for a catalogue keyword that comes before
    // the listing is open.
    run.reporter.report({.what = What::parameter_unknown, .keyword = letter, .name = text::first_word(ptext)});
  } else if (keyword->writes_catalogue() && !run.outputs.listing_open()) {
    done.on = false;  // nothing to write into yet
  } else {
    std::visit(Grant{run, ptext}, keyword->carry_out);
  }
  // Must come last, after the outcomes of the handler: --check keeps some warnings of a line until
  // its parameter_done arrives.
  run.reporter.report(done);
}

}  // namespace talvo::driver
