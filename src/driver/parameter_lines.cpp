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
void copied_line(Run& run, listing::LineKind kind, std::string_view text, bool utf8, bool opens_file = false) {
  listing::CatalogueLine line;
  line.kind = kind;
  line.text = text;
  line.utf8 = utf8;
  line.opens_file = opens_file;
  run.outputs.emit(listing::Audience::every, [&](listing::CatalogueWriter& w) { w.line(run.settings, line); });
}

void toggle(Run& run, char keyword, bool& setting) {
  setting = !setting;
  run.report({.what = What::switch_toggled, .keyword = keyword, .on = setting});
}

void allmode(Run& run, std::string_view) { toggle(run, 'A', run.settings.allmode); }
void centertitles(Run& run, std::string_view) { toggle(run, 'C', run.settings.centertitles); }
void offline(Run& run, std::string_view) { toggle(run, 'O', run.settings.offline); }
void totals(Run& run, std::string_view) { toggle(run, 'T', run.settings.totals); }

void literal(Run& run, std::string_view ptext) {
  copied_line(run, listing::LineKind::literal, text::quoted(ptext), run.lines != nullptr && run.lines->utf8());
}

void include(Run& run, std::string_view ptext) {
  // "//NAME" names the file right after the slashes; "/I NAME" in its argument.
  const std::string name(ptext.front() == '/' ? text::first_word(ptext.substr(1)) : text::first_word(text::after_first_word(ptext)));
  const char keyword = first_letter(ptext);
  std::unique_ptr<host::ByteSource> file = run.fs.open_text(name);
  const std::optional<What> refused = file ? std::nullopt : refused_input(run.fs.input_refusal(name));
  run.report({.what = file ? What::included : refused.value_or(What::include_failed), .keyword = keyword, .name = name,
              .error = refused ? 0 : run.fs.last_error()});
  if (!file) return;
  text::LineReader reader(*file, run.request.detection);
  std::string line;
  for (bool first = true; reader.next(line); first = false) {
    copied_line(run, listing::LineKind::included, line, reader.utf8(), first);
  }
  if (reader.error() != 0) {
    run.report({.what = What::read_failed, .keyword = keyword, .name = name, .reason = std::strerror(reader.error())});
  }
  tell_spool_trouble(run, file->trouble());
}

void grand_total(Run& run, std::string_view) { write_grand_total(run); }

void description_style(Run& run, std::string_view ptext) {
  const std::string_view word = text::after_first_word(ptext);
  Outcome outcome{.what = What::description_style, .keyword = 'D'};
  switch (first_letter(word)) {
    case 'H': run.settings.desc = listing::DescriptionStyle::hyphenated; outcome.name = "Hyphenated"; break;
    case 'L': run.settings.desc = listing::DescriptionStyle::long_line; outcome.name = "Long"; break;
    case 'T': run.settings.desc = listing::DescriptionStyle::truncated; outcome.name = "Truncated"; break;
    case 'W': run.settings.desc = listing::DescriptionStyle::wrapped; outcome.name = "Wrapped"; break;
    default:
      outcome.what = What::description_unknown;
      outcome.name = text::first_word(word);
  }
  run.report(outcome);
}

void exception_report(Run& run, std::string_view ptext) {
  run.report_lines = true;
  run.settings.except = !run.settings.except;
  if (run.outputs.has_report()) {
    run.report({.what = What::switch_toggled, .keyword = 'E', .on = run.settings.except});
    return;
  }
  // --report names the file of every /E line, but the line still makes it.
  const std::optional<std::string>& chosen = run.request.outputs[OutputKind::report];
  const std::string name = chosen ? *chosen : std::string(text::first_word(text::after_first_word(ptext)));
  std::unique_ptr<host::Output> file = run.open_output(OutputKind::report, name, true);
  const What what = file ? What::report_created : What::report_failed;
  const int error = run.fs.last_error();
  if (file) output_row(OutputKind::report).attach(run, std::move(file));
  run.report({.what = what, .keyword = 'E', .name = name, .error = error});
}

void filename_style(Run& run, std::string_view ptext) {
  const std::string_view word = text::after_first_word(ptext);
  Outcome outcome{.what = What::name_style_unknown, .keyword = 'F'};
  const char style = first_letter(word);
  if (style == 'D') {
    run.settings.filestyle = listing::NameStyle::dos;
    run.settings.namesize = 12;
    outcome.what = What::name_style_dos;
  } else if (style == 'U') {
    run.settings.filestyle = listing::NameStyle::as_written;
    const std::int16_t size = text::first_number(ptext);
    run.settings.namesize = kNameSizes.holds(size) ? size : kNameSizes.otherwise;
    outcome.what = What::name_style_unix;
    outcome.value = run.settings.namesize;
    outcome.requested = size;
  } else {
    // Any other word: both settings stay.
    outcome.name = text::first_word(word);
  }
  run.report(outcome);
}

void listing_width(Run& run, std::string_view ptext) {
  const std::int16_t value = text::first_number(ptext);
  Outcome outcome{.what = What::width_set, .keyword = 'W'};
  outcome.requested = value;
  if (kWidths.holds(value)) {
    run.settings.width = value;
  } else {
    outcome.what = What::width_not_understood;
    run.settings.width = kWidths.otherwise;
  }
  outcome.value = run.settings.width;
  run.report(outcome);
}

// What went wrong reading an area file, once its scan is over.
void tell_trouble(Run& run, const std::string& name, const host::RecordTrouble& trouble) {
  if (trouble.spool_error != 0) {
    run.report({.what = What::spool_failed, .keyword = 'B', .name = trouble.spool_dir,
                .reason = std::strerror(trouble.spool_error)});
  }
  if (trouble.read_error != 0) {
    run.report({.what = What::read_failed, .keyword = 'B', .name = name, .reason = std::strerror(trouble.read_error)});
  }
}

}  // namespace

void command_line_report(Run& run) {
  run.settings.except = true;
  const std::string& name = *run.request.outputs[OutputKind::report];
  std::unique_ptr<host::Output> file = run.open_output(OutputKind::report, name, false);
  const What what = file ? What::report_created : What::report_failed;
  const int error = run.fs.last_error();
  if (file) output_row(OutputKind::report).attach(run, std::move(file));
  // No configuration line asks for it.
  run.tell({.what = what, .keyword = 'E', .name = name, .error = error});
}

void list_area_file(Run& run, std::string_view ptext) {
  const areas::Selection choice = areas::read_selection(std::string(ptext));
  if (!choice.level_known()) {
    run.report({.what = What::privilege_unknown, .keyword = 'B', .name = choice.privilege});
    return;
  }
  run.report({.what = What::areafile_scan, .keyword = 'B', .name = choice.path, .keys = choice.keys,
              .prefix = choice.prefix});

  areas::AreaFileScan scan(choice);
  if (!scan.open(run.fs)) {
    const std::optional<What> refused = refused_input(run.fs.input_refusal(choice.path));
    run.report({.what = refused.value_or(What::areafile_unopened), .keyword = 'B', .name = choice.path,
                .error = refused ? 0 : run.fs.last_error()});
    return;
  }
  // Told as the copy of a stream is made, before its areas are listed.
  if (const std::string missing = scan.trouble().missing_temp_dir; !missing.empty()) {
    run.report({.what = What::temp_dir_missing, .keyword = 'B', .name = missing});
  }
  areas::SelectedArea area;
  for (;;) {
    const areas::ScanStep step = scan.next(area);
    if (step == areas::ScanStep::end) return tell_trouble(run, choice.path, scan.trouble());
    if (step == areas::ScanStep::area) {
      // AREA.DAT holds its texts in the code page.
      list_area(run, listing::InputText(area.title, false), area.filesbbs, area.filepath);
    } else {
      run.report({.what = What::areafile_too_many, .keyword = 'B', .name = choice.path});
    }
  }
}

namespace {

// The keywords. Only those marked as creating no output, listing no areas
// and changing no names let the lookups of later areas run ahead of them.
constexpr Keyword kKeywords[] = {
    // letter, carry_out, writes_catalogue, creates_output, lists_areas, changes_names
    {'"', literal, true, false, false, false},
    {'/', include, true, false, false, false},
    {'I', include, true, false, false, false},
    {'S', grand_total, true, false, false, false},
    {'B', list_area_file, true, false, true, false},
    {'A', allmode, false, false, false, false},
    {'C', centertitles, false, false, false, false},
    {'O', offline, false, false, false, false},
    {'T', totals, false, false, false, false},
    {'D', description_style, false, false, false, false},
    {'E', exception_report, false, true, false, false},
    {'F', filename_style, false, false, false, true},
    {'W', listing_width, false, false, false, false},
};

}  // namespace

const Keyword* find_keyword(char letter) {
  for (const Keyword& keyword : kKeywords) {
    if (keyword.letter == letter) return &keyword;
  }
  return nullptr;
}

char keyword_letter(std::string_view line) { return first_letter(line.substr(line.empty() ? 0 : 1)); }

bool lookups_may_pass(std::string_view line) {
  const Keyword* keyword = find_keyword(keyword_letter(line));
  return keyword != nullptr && !keyword->creates_output && !keyword->lists_areas && !keyword->changes_names;
}

void write_grand_total(Run& run) {
  run.outputs.emit(listing::Audience::every, [&](listing::CatalogueWriter& w) {
    w.grand_total(run.settings, run.totals.files, run.totals.bytes);
  });
  run.summedup = true;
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
  if (letter != '"' && letter != '/' && word.find('/') != std::string_view::npos) {
    run.report({.what = What::host_path_parameter, .keyword = letter, .name = text::first_word(line)});
  }
  Outcome done{.what = What::parameter_done, .keyword = letter, .on = true};
  if (keyword == nullptr) {
    run.report({.what = What::parameter_unknown, .keyword = letter, .name = text::first_word(ptext)});
  } else if (keyword->writes_catalogue && !run.listing_open()) {
    done.on = false;  // nothing to write into yet
  } else {
    keyword->carry_out(run, ptext);
  }
  run.report(done);
}

}  // namespace talvo::driver
