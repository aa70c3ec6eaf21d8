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

namespace talvo::listing {

// Where a page of a site links: hrefs relative to the page, empty for none.
struct PageLinks {
  std::string index;
  std::string previous;
  std::string next;
  std::uint64_t area = 1;  // the area's position in the catalogue, from 1
  std::uint64_t part = 1;  // the page's place among its area's pages, from 1
};

// The catalogue as one self-contained HTML5 page: a header with the run's
// totals and the time the page was made (made_at, seconds since the epoch), a
// table of contents, and a section per area with a table of its files. out
// receives the page's bytes as they are; text turns the input's text (its
// code page) into UTF-8. The body is kept in temporary files while the run
// goes on, since the totals and the contents come first but are known only at
// the end; the page is written out in close(), with the totals that
// run_end() brought. shown gives the page's title and the files marked new.
// Its spools come from spools; one that cannot be made is told to notices.
//
// With links, the page is one page of a site (html_site.h): it shows the
// links to the site's index and to the pages before and after it instead of
// a table of contents. links is read when the page is written out, in
// close(), so that the page after it may be told until then.
std::unique_ptr<CatalogueWriter> make_html_writer(std::unique_ptr<host::Output> out,
                                                  TextConversion text, Presentation shown,
                                                  std::int64_t made_at, host::OutputNotices& notices,
                                                  host::Spools& spools, const PageLinks* links = nullptr);


}  // namespace talvo::listing
