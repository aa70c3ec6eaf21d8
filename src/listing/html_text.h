#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "listing/presentation.h"
#include "listing/totals.h"
#include "text/decimal.h"

// Text that goes into the web page. Everything in it comes from uploaders and
// operators, so it is only ever written as character data: escaped, valid
// UTF-8, with no raw control character.
namespace talvo::listing::html {

// Appends UTF-8 text as HTML character data, fit for element content and for
// quoted attribute values: < > & " ' become references; control characters
// (C0 but the tab, DEL, C1), noncharacters and bytes that are not valid UTF-8
// each become U+FFFD.
void append_text(std::string& out, std::string_view utf8);

// Like append_text, and every http:// or https:// URL in the text becomes a
// link (rel="nofollow noopener"). No other scheme is ever linked.
void append_linked_text(std::string& out, std::string_view utf8);

// For text in a code page that keeps ASCII: when text is all ASCII, appends
// it as append_text (linked: append_linked_text) would and returns true, in
// one pass over it; else appends nothing and returns false, and the text
// needs its conversion to UTF-8 first.
bool append_ascii_text(std::string& out, std::string_view text, bool linked);

// The anchor of an area: its position (from 1) and the letters and digits of
// its title in lower case, runs of anything else as one '-':
// "area-3-games-and-fun". Stable for the same title at the same place.
std::string area_anchor(std::uint64_t position, std::string_view title_utf8);

// "3 files", "1 file".
std::string plural(std::uint64_t n, std::string_view one, std::string_view many);
// "<strong>3</strong> areas".
std::string counted(std::uint64_t n, std::string_view one, std::string_view many);
// "1.8 MiB" with the exact count in its title.
void append_bytes(std::string& out, text::ByteTotal bytes);

// The rest of the header's totals paragraph and the header's end: the
// run's areas, files, bytes and offline files, and made (an ISO time in UTC,
// "2026-12-17T20:32:54Z") as a <time>.
std::string header_totals(const RunTotals& totals, std::string_view made);

// The page's title and heading, escaped: the operator's title (title_utf8,
// its text in UTF-8) or, where shown has none, the default, and the day the
// listing's selection begins.
std::string page_heading(const Presentation& shown, std::string_view title_utf8);

// A byte count as people read it: "512 B", "197.8 KiB", "1.8 MiB", "4.0 GiB".
void append_human_bytes(std::string& out, text::ByteTotal bytes);
// Room for any byte count as people read it: the digits of a total of 128
// bits with its sign, or a value's digits, its tenth and a unit.
inline constexpr std::size_t kMaxHumanBytes = 48;
// The same written at out (room for kMaxHumanBytes characters); returns the end.
char* write_human_bytes(char* out, text::ByteTotal bytes);

}  // namespace talvo::listing::html
