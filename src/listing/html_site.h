#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/output.h"
#include "host/output_notice.h"
#include "host/spool.h"
#include "listing/catalogue.h"
#include "listing/presentation.h"
#include "listing/text_conversion.h"

// The catalogue as a site of pages that a browser opens at any size of
// catalogue: an index of the areas, and each area's files on pages of at
// most kEntriesPerPage entries, each page self-contained as the single page
// is (html_writer.h).
namespace talvo::listing {

inline constexpr std::uint64_t kEntriesPerPage = 2000;
inline constexpr std::string_view kSiteIndex = "index.html";

// The name of page part (from 1) of area (its position, from 1):
// "area-3.html", then "area-3-2.html", "area-3-3.html", ...
std::string site_page_name(std::uint64_t area, std::uint64_t part);

// True for a name that site_page_name gives: the only files of a site's
// directory, besides the index, that a run may remove.
bool is_site_page_name(std::string_view name);

// Opens the page of that name in the site's directory; null when it cannot
// be made (told by whoever opens it).
using OpenSitePage = std::function<std::unique_ptr<host::Output>(const std::string& name)>;

// Writes index: the title, the run's totals, a list of the areas with their
// counts of files and new files, each linked to its first page, and the
// lines copied between the areas where they stand. Each area's pages are
// opened through open_page as its entries come, and written out as each one
// is full or its area ends; they are kept open (not yet in place) until the
// writer is destroyed. The index is written out in close(). A page that
// cannot be opened fails the writer: close() gives false.
std::unique_ptr<CatalogueWriter> make_html_site_writer(std::unique_ptr<host::Output> index, OpenSitePage open_page,
                                                       TextConversion text, Presentation shown, std::int64_t made_at,
                                                       host::OutputNotices& notices, host::Spools& spools);

}  // namespace talvo::listing
