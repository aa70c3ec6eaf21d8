#pragma once
#include <cstdint>
#include <vector>

#include "text/code_page.h"
#include "host/local_date.h"
#include "listing/download_links.h"
#include "listing/styles.h"
#include "text/dates.h"

namespace talvo::listing {

// How the catalogue is laid out and what it shows: one value for the run,
// changed only by the configuration's parameter lines and read by everything
// that lays out or selects.
struct Settings {
  // Layout.
  std::int16_t width = 80;
  std::int16_t namesize = 12;
  NameStyle filestyle = NameStyle::dos;
  DescriptionStyle desc = DescriptionStyle::long_line;
  bool allmode = false;
  bool centertitles = false;
  bool offline = false;
  bool totals = false;
  // The listing writes an entry's continuation lines under it, laid out in
  // the description style, instead of leaving them out (or copying them as
  // they stand with allmode).
  bool full_descriptions = false;
  // The order of the listing's dates; a wider one moves the descriptions right.
  text::DateFormat date_format = text::DateFormat::dd_mm_yy;
  // The listing and the report are written in UTF-8 (--utf8, --codepage
  // UTF-8): text read as UTF-8 goes in as it is, its lengths in the layout
  // counting columns on the screen, and text in the code page is converted
  // after its layout. Else text read as UTF-8 is turned into the code page
  // ('?' for what it lacks) before its layout.
  bool utf8_text = false;
  // The run's code page, for that; null: code page 437.
  const text::CodePage* code_page = nullptr;
  // Where found files can be downloaded from (--url), for the page and the
  // feed; none without.
  std::vector<DownloadLink> download_links;

  // The exception report takes events while this is on (and it exists).
  bool except = false;

  // New-files selection (--since, --days): when on, only files last written
  // on or after the local date since are shown, and only the areas that show
  // one; totals count what is shown.
  bool selectnew = false;
  host::DateTime since;  // year, month and day
};

// The columns between a listing entry's name and its description: the size
// in 9, a blank, the date and two blanks (20 with the two-digit year).
inline int fixed_block_width(const Settings& settings) { return 12 + text::date_width(settings.date_format); }

}  // namespace talvo::listing
