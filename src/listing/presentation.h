#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "host/local_date.h"

namespace talvo::listing {

// The title a page or feed has when the operator gives none.
inline constexpr std::string_view kDefaultTitle = "File catalogue";

// What the page and the feed say of the catalogue as a whole: values of the
// command line, the same for the whole run.
struct Presentation {
  // --title, in UTF-8 (the run converts it, judged like a file); empty:
  // kDefaultTitle.
  std::string title;
  // The new-files selection (--since, --days): only files of this local date
  // on are listed, which the page's title tells.
  std::optional<host::DateTime> listed_since;
  // --new-days: files of this local date on are marked new; none: no marks.
  std::optional<host::DateTime> new_from;

  // Whether a file of this local date gets the mark.
  bool is_new(const host::DateTime& date) const { return new_from && host::on_or_after(date, *new_from); }
};

}  // namespace talvo::listing
