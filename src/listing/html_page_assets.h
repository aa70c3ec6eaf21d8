#pragma once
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

}  // namespace talvo::listing::html
