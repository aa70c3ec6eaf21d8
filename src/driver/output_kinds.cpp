#include "driver/output_kinds.h"

#include <utility>

#include "driver/run.h"
#include "listing/atom_writer.h"
#include "listing/html_writer.h"
#include "listing/json_writer.h"

namespace talvo::driver {

listing::TextConversion utf8_conversion(const RunRequest& request) {
  // Text of the lists comes in the input's code page.
  return {[page = request.codepage](std::string_view text) { return page.to_utf8(text); },
          request.codepage.keeps_ascii()};
}

listing::Presentation presentation(const RunRequest& request) {
  listing::Presentation shown{.title = request.title, .listed_since = {}, .new_from = request.new_from};
  if (request.settings.selectnew) shown.listed_since = request.settings.since;
  return shown;
}

namespace {

void attach_listing(listing::Outputs& writers, const RunRequest&, host::OutputNotices&, host::Spools&,
                    std::unique_ptr<host::Output> file) {
  writers.open_listing(std::move(file));
}

void attach_report(listing::Outputs& writers, const RunRequest&, host::OutputNotices&, host::Spools&,
                   std::unique_ptr<host::Output> file) {
  writers.open_report(std::move(file));
}

void attach_feed(listing::Outputs& writers, const RunRequest& request, host::OutputNotices&, host::Spools&,
                 std::unique_ptr<host::Output> file) {
  writers.add(listing::make_json_writer(std::move(file), utf8_conversion(request), presentation(request),
                                        request.started));
}

void attach_page(listing::Outputs& writers, const RunRequest& request, host::OutputNotices& notices,
                 host::Spools& spools, std::unique_ptr<host::Output> file) {
  writers.add(listing::make_html_writer(std::move(file), utf8_conversion(request), presentation(request),
                                        request.started, notices, spools));
}

void attach_atom(listing::Outputs& writers, const RunRequest& request, host::OutputNotices&, host::Spools&,
                 std::unique_ptr<host::Output> file) {
  const listing::TextConversion to_utf8 = utf8_conversion(request);
  // New are the files listed by --since or --days, else those that the
  // page and the feed mark new.
  listing::AtomSettings atom;
  if (!request.title.empty()) atom.title = request.title;  // in UTF-8 already
  atom.feed_url = request.feed_url;
  atom.since = request.settings.selectnew ? std::optional(request.settings.since) : request.new_from;
  writers.add(listing::make_atom_writer(std::move(file), to_utf8, atom, request.started));
}

// Columns: kind, option, letter, value, help, name, created, failed,
// creation, attach. --help shows the options in this order, and a run
// makes the outputs of the command line in it.
constexpr OutputRow kOutputRows[] = {
    {OutputKind::listing, "output", 'o', "FILE",
     "write the listing into FILE instead of the file that\n"
     "the listing-file line names (empty: the standard\n"
     "output), e.g. --days 7 -o NEWFILES.TXT\n",
     "listing", "Creating file list ", "Unable to create output file ", Creation::text, attach_listing},
    {OutputKind::report, "report", 0, "FILE",
     "write the exception report into FILE instead of the\n"
     "file that each /E line names; without an /E line, as\n"
     "if one stood just above the listing-file line\n",
     "exception report", "Creating exception report ", "Unable to create exception report ", Creation::text,
     attach_report},
    {OutputKind::feed, "json", 0, "FILE", "also write the catalogue as a JSON feed into FILE\n", "JSON feed",
     "Creating JSON feed ", "Unable to create JSON feed ", Creation::raw, attach_feed},
    {OutputKind::page, "html", 0, "FILE", "also write the catalogue as a web page into FILE\n", "HTML page",
     "Creating HTML page ", "Unable to create HTML page ", Creation::raw, attach_page},
    {OutputKind::atom, "atom", 0, "FILE",
     "also write the new files (--since, --days; else those\n"
     "of the last --new-days) as an Atom feed into FILE\n",
     "Atom feed", "Creating Atom feed ", "Unable to create Atom feed ", Creation::raw, attach_atom},
    // The site's writer makes its index and pages; the index links to the
    // pages, so it goes in place after them.
    {OutputKind::site_index, "html-dir", 0, "DIR",
     "also write the catalogue as a site into the existing\n"
     "directory DIR: index.html and a page per area and\n"
     "2,000 files (area-N.html, area-N-2.html, ...)\n",
     "HTML site index", "Creating HTML site index ", "Unable to create HTML site index ", Creation::raw_last, nullptr},
    {OutputKind::site_page, "", 0, "", "", "HTML site page", "Creating HTML site page ",
     "Unable to create HTML site page ", Creation::raw, nullptr},
};

static_assert(std::size(kOutputRows) == kOutputKinds, "one row for each kind of output");

}  // namespace

std::span<const OutputRow> output_rows() { return kOutputRows; }

const OutputRow& output_row(OutputKind kind) {
  for (const OutputRow& row : kOutputRows) {
    if (row.kind == kind) return row;
  }
  return kOutputRows[0];  // unreachable: every kind has its row
}

}  // namespace talvo::driver
