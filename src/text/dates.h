#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/local_date.h"
#include "text/decimal.h"

// Dates and times as TALVO's outputs write them.
namespace talvo::text {

// The listing's form, DD-MM-YY: eight characters written at out, the last
// two decimal digits of each field, with a leading zero; returns the end.
char* write_dd_mm_yy(char* out, const host::DateTime& date);

// The orders the operator may ask the listing's dates in (--date-format).
enum class DateFormat { dd_mm_yy, mm_dd_yy, yy_mm_dd, yyyy_mm_dd };

// The columns a listing date of that format takes for years 0 to 9999.
// Inline: the description's room is worked out from it for every file.
inline int date_width(DateFormat format) { return format == DateFormat::yyyy_mm_dd ? 10 : 8; }

// Room for any listing date: a 64-bit year in full with its sign, two fields
// of two digits and two '-'.
inline constexpr std::size_t kMaxListingDateLength = kMaxDecimalLength + 6;

// The listing's date in that format, written at out (room for
// kMaxListingDateLength characters); returns the end. Two-digit years are
// the last two digits, with a leading zero; YYYY is the full year with at
// least four digits, after a '-' below year 0, so such a date is wider.
char* write_listing_date(char* out, const host::DateTime& date, DateFormat format);

// Room for any date as write_date writes it: three fields of a 64-bit
// integer at most and two '-'.
inline constexpr std::size_t kMaxDateLength = 3 * kMaxDecimalLength + 2;

// YYYY-MM-DD, the year in ISO 8601's expanded form: at least four digits,
// after a '-' below year 0 ("-0005", "0000", "12345"), so that every reader
// of the page and the feed can take it.
void append_date(std::string& out, const host::DateTime& date);
// The same written at out (room for kMaxDateLength characters); returns the end.
char* write_date(char* out, const host::DateTime& date);

// A time in seconds since the epoch as UTC, YYYY-MM-DDTHH:MM:SSZ.
void append_utc_time(std::string& out, std::int64_t seconds);

}  // namespace talvo::text
