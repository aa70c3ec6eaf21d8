#pragma once
#include <cstdint>
#include <string>

#include "host/local_date.h"

// Dates and times as TALVO's outputs write them.
namespace talvo::text {

// The last two decimal digits of a date field, with a leading zero.
std::string nicedate(std::int64_t value);

// The listing's form, DD-MM-YY: eight characters written at out, the last
// two digits of each field as nicedate gives them; returns the end.
char* write_dd_mm_yy(char* out, const host::DateTime& date);

// YYYY-MM-DD, the year in ISO 8601's expanded form: at least four digits,
// after a '-' below year 0 ("-0005", "0000", "12345"), so that every reader
// of the page and the feed can take it.
void append_date(std::string& out, const host::DateTime& date);

// A time in seconds since the epoch as UTC, YYYY-MM-DDTHH:MM:SSZ.
void append_utc_time(std::string& out, std::int64_t seconds);

}  // namespace talvo::text
