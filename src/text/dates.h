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

// How a YYYY-MM-DD date writes its year. Years from 0 to 9999 take four
// digits and later ones all they need in both forms; they differ below 0.
enum class YearForm {
  iso,        // ISO 8601's expanded form: a '-' and at least four digits, "-0005"
  feed,       // the plain number, "-5": the feed's file dates keep the form its readers have seen, for now
  feed_made,  // four characters at least, the sign among them, "-005": the feed's time of making, as ever
};

// YYYY-MM-DD.
void append_date(std::string& out, const host::DateTime& date, YearForm year_form);

// A time in seconds since the epoch as UTC, YYYY-MM-DDTHH:MM:SSZ.
void append_utc_time(std::string& out, std::int64_t seconds, YearForm year_form);

}  // namespace talvo::text
