#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The fixed parts of the web page: its one style sheet and its one script,
// written inline (the page loads nothing from elsewhere) and allowed by their
// hashes in the page's Content-Security-Policy.
namespace talvo::listing::html {

// Reads well from 320 px phones to 1920 px screens, in light and dark, and
// prints without the screen-only parts.
std::string_view page_style();

// Adds the filter box above the areas: typed text hides the file rows whose
// name and description do not hold it (case-insensitive), and the areas left
// with no row; a "New only" switch, where a file is marked new, hides the
// others; "Showing X of Y files" counts what is shown against the header's
// count. The page is complete without it.
std::string_view page_script();

// When a page was made: as its header and the footer's datetime give it
// (1970-01-01T00:00:00Z), and as the footer shows it (1970-01-01 00:00 UTC).
struct MadeTime {
  std::string iso;
  std::string shown;
};
MadeTime made_time(std::int64_t seconds);

// The page from the doctype to the header's totals paragraph, left open:
// title in the tab, heading as the h1. The policy allows the style and the
// script by their hashes; a page without a script has none and allows none.
std::string page_top(std::string_view title, std::string_view heading, std::string_view style,
                     std::string_view script);

// The footer with the time the page was made, the script if any, and the
// end of the document.
std::string page_bottom(const MadeTime& made, std::string_view script);

}  // namespace talvo::listing::html
