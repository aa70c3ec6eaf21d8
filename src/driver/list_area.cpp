/*
 * Lists one area and reports what became of it, and opens the sources of later areas ahead of
 * their turn. AreasAhead peeks at the coming configuration lines, keeps the sources it opens by
 * line number and gives each up when its line is the current one. list_area takes that source or
 * opens one itself, runs it through listing::process, adds the counts to the totals and then
 * reports the troubles the source met. Both ways of opening must pass the same arguments, or an
 * area would be listed differently according to how it was opened.
 */
#include "driver/list_area.h"

#include <cstring>

#include "driver/config_lines.h"
#include "driver/keywords.h"
#include "host/paths.h"
#include "listing/process.h"
#include "text/helpers.h"

namespace talvo::driver {

namespace {

// Slips that only --check tells (a tab in a name word, a long name cut to a
// missing 8.3 name) are looked for only where they are told: a run lists
// those names as any other.
bool finds_slips(const Run& run) { return !run.outputs.opener.creates(); }

// The current line's own area counts while it is still queued, which leaves room for 3 later ones.
constexpr std::size_t kAreasAhead = 4;
constexpr std::size_t kLinesAhead = 64;

}  // namespace

std::pair<std::string, std::string> area_paths(host::FileSystem& fs, std::string_view line) {
  std::string file = fs.full_path(std::string(text::first_word(line)));
  // A string of its own, so that dir does not depend on file, which is moved out in the next line.
  std::string dir(host::directory_part(file));
  return {std::move(file), std::move(dir)};
}

// The two troubles are independent, and both may be told for one file.
void tell_spool_trouble(Reporter& reporter, const host::RecordTrouble& trouble) {
  if (!trouble.missing_temp_dir.empty()) {
    reporter.report({.what = What::temp_dir_missing, .name = trouble.missing_temp_dir});
  }
  if (trouble.spool_error != 0) {
    reporter.report({.what = What::spool_failed, .name = trouble.spool_dir, .reason = std::strerror(trouble.spool_error)});
  }
}

void list_area(Run& run, listing::InputText title, const std::string& list, const std::string& dir,
               std::unique_ptr<listing::AreaSource> opened) {
  Reporter& reporter = run.reporter;
  Catalogue& catalogue = run.catalogue;
  listing::Outputs& writers = run.outputs.writers;
  const listing::AreaPaths paths = listing::host_paths(run.fs, list, dir);
  std::unique_ptr<listing::AreaSource> source =
      opened ? std::move(opened)
             : listing::AreaSource::open(run.fs, run.request.lookups, paths.list, paths.dir, catalogue.settings.filestyle,
                                         run.request.detection, finds_slips(run));
  // One outcome serves three reports: it is told as unreadable, or as opened and then, with its
  // counts filled in, as listed.
  Outcome outcome;
  outcome.name = paths.list;
  if (!source) {
    const std::optional<What> refused = refused_input(run.fs.input_refusal(paths.list));
    outcome.what = refused.value_or(What::area_unreadable);
    // A refusal has its own kind and no system reason, so the error is 0 and no ": reason" is
    // added to its text. Only a list that was not refused is told with the system's last error.
    outcome.error = refused ? 0 : run.fs.last_error();
    reporter.report(outcome);
    return;
  }
  outcome.what = What::area_opened;
  reporter.report(outcome);
  // The writers' count runs on from area to area, so this area's share is the difference: 5 before
  // and 8 after make 3.
  const std::uint64_t lacking_before = writers.listing_lacking();
  outcome.area = listing::process(catalogue.settings, writers, *source, title, paths.list, catalogue.local_dates);
  const std::uint64_t lacking = writers.listing_lacking() - lacking_before;
  // Added before the read error is looked at: a list that broke off halfway still counts with what
  // was listed of it.
  catalogue.totals.add(outcome.area);
  outcome.what = What::area_listed;
  reporter.report(outcome);
  // A list read whole whose text names no file (only a blurb, or entries
  // written in a shape TALVO does not take) is told; an empty list is not.
  if (source->read_error() == 0 && outcome.area.has_text && !outcome.area.names_a_file) {
    reporter.report({.what = What::list_names_no_file, .name = paths.list});
  }
  if (source->utf8()) reporter.report({.what = What::list_utf8, .name = paths.list, .on = source->marked()});
  if (lacking > 0) {
    reporter.report({.what = What::characters_lacking, .name = paths.list, .keys = run.request.codepage.name(),
                .value = static_cast<std::int64_t>(lacking)});
  }
  for (std::uint64_t at : source->unclosed_quotes()) {
    reporter.report({.what = What::quote_unclosed, .name = paths.list, .value = static_cast<std::int64_t>(at)});
  }
  for (std::uint64_t at : source->names_with_tabs()) {
    reporter.report({.what = What::name_holds_tab, .name = paths.list, .value = static_cast<std::int64_t>(at)});
  }
  for (const listing::AreaSource::LongName& cut : source->long_names_cut()) {
    reporter.report({.what = What::long_name_cut, .name = paths.list, .value = static_cast<std::int64_t>(cut.line),
                .listed = cut.listed, .there = cut.there});
  }
  // The source may count more open quotes than it keeps positions for. The total is told only
  // then; otherwise the single reports above have named each one.
  if (source->unclosed_quote_count() > source->unclosed_quotes().size()) {
    reporter.report({.what = What::quotes_unclosed_count, .name = paths.list,
                .value = static_cast<std::int64_t>(source->unclosed_quote_count())});
  }
  if (source->read_error() != 0) {
    reporter.report({.what = What::read_failed, .name = paths.list, .reason = std::strerror(source->read_error())});
  }
  std::string_view shown_dir = paths.dir;
  // Drops one closing slash for display, "/srv/f/" becoming "/srv/f"; the size test keeps the root
  // "/" from becoming empty.
  if (shown_dir.size() > 1 && shown_dir.back() == '/') shown_dir.remove_suffix(1);
  tell_spool_trouble(reporter, source->trouble());
  if (outcome.area.directory_error != 0) {
    reporter.report({.what = What::directory_unreadable, .name = shown_dir,
                .reason = std::strerror(outcome.area.directory_error)});
  }
  // One report stands for all the failed lookups: the first name with its error, and their number
  // as the value.
  if (outcome.area.unseen != 0) {
    reporter.report({.what = What::lookup_failed, .name = outcome.area.first_unseen, .dir = shown_dir,
                .reason = std::strerror(outcome.area.unseen_error),
                .value = static_cast<std::int64_t>(outcome.area.unseen)});
  }
  if (outcome.area.outside != 0) {
    reporter.report({.what = What::name_outside, .name = outcome.area.first_outside, .dir = shown_dir,
                .value = static_cast<std::int64_t>(outcome.area.outside)});
  }
}

// Opens with the file style in force now, not the one in force at the area's turn. That is why the
// look-ahead may not pass a line that changes the names looked up.
std::unique_ptr<listing::AreaSource> AreasAhead::open(const Run& run, const std::string& list,
                                                      const std::string& dir) {
  const listing::AreaPaths paths = listing::host_paths(run.fs, list, dir);
  return listing::AreaSource::open_ahead(run.fs, run.request.lookups, paths.list, paths.dir,
                                         run.catalogue.settings.filestyle,
                                         run.request.detection, finds_slips(run));
}

std::unique_ptr<listing::AreaSource> AreasAhead::take(const Run& run, ConfigLines& lines, const std::string& list,
                                                      const std::string& dir) {
  if (run.request.lookups == nullptr) return nullptr;
  const std::uint64_t current = lines.number();
  while (!open_.empty() && open_.front().first < current) open_.pop_front();
  // True for the first area and after a look-ahead that stopped early. The queue is empty here,
  // since its lines lie at or before looked_to_ and were dropped above, so appending keeps the
  // order.
  if (looked_to_ < current) {
    open_.emplace_back(current, open(run, list, dir));
    looked_to_ = current;
  }
  for (std::size_t i = 0; i < kLinesAhead && open_.size() < kAreasAhead; ++i) {
    const std::uint64_t number = current + 1 + i;
    const std::string* text = nullptr;
    if (!lines.peek(i, text)) break;
    // Peeking starts at the next line each time, so lines handled by an earlier call come by again
    // and are skipped.
    if (number <= looked_to_) continue;
    std::string_view line = unindented(*text);
    if (!line.empty() && text::may_begin_name(line, lines.utf8())) {
      auto [later_list, later_dir] = area_paths(run.fs, line);
      open_.emplace_back(number, open(run, later_list, later_dir));
    } else if (!line.empty() && line.front() == '/' && !lookups_may_pass(line)) {
      // Leaves before looked_to_ moves on: the blocking line is met again by later calls and holds
      // them up too, until the current line is past it.
      break;
    }
    looked_to_ = number;
  }
  if (open_.empty() || open_.front().first != current) return nullptr;
  // This may be null when opening ahead failed; list_area then opens the list again in its turn
  // and reports the reason.
  std::unique_ptr<listing::AreaSource> mine = std::move(open_.front().second);
  open_.pop_front();
  return mine;
}

}  // namespace talvo::driver
