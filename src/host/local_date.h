#pragma once
#include <cstdint>

namespace talvo::host {

struct DateTime {
  std::int64_t Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Min = 0;
  int Sec = 0;
};

// The local date and time (the host's TZ rules) of a time in seconds since the
// epoch, for any year.
DateTime local_date(std::int64_t seconds);

// The proleptic Gregorian calendar, days counted from 1970-01-01: the count of
// a date, and the date of a count (at midnight).
std::int64_t days_from_civil(std::int64_t year, int month, int day);
DateTime civil_from_days(std::int64_t days);

// The date and time in UTC of a time in seconds since the epoch.
DateTime utc_date(std::int64_t seconds);

// The local date days before the local date of seconds (at midnight): the
// first day of "the last days days", as --days and --new-days count them.
DateTime days_before(std::int64_t seconds, std::int64_t days);

// Whether date's day (Year, Month, Day) is from's or a later one.
bool on_or_after(const DateTime& date, const DateTime& from);

}  // namespace talvo::host
