#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/output.h"
#include "host/output_notice.h"
#include "listing/catalogue.h"
#include "listing/presentation.h"
#include "listing/text_conversion.h"

namespace talvo::listing {

// The catalogue as one self-contained HTML5 page: a header with the run's
// totals and the time the page was made (made_at, seconds since the epoch), a
// table of contents, and a section per area with a table of its files. out
// receives the page's bytes as they are; text turns the input's text (its
// code page) into UTF-8. The body is kept in temporary files while the run
// goes on, since the totals and the contents come first but are known only at
// the end; the page is written out in close(), with the totals that
// run_end() brought. shown gives the page's title and the files marked new.
// A spool that cannot be made is told to notices.
std::unique_ptr<CatalogueWriter> make_html_writer(std::unique_ptr<host::Output> out,
                                                  TextConversion text, Presentation shown,
                                                  std::int64_t made_at, host::OutputNotices& notices);

}  // namespace talvo::listing
