/*
 * Checks the date writers against tables of dates and expected texts, with years below zero and
 * past 9999 among them. The writers that fill a buffer return the end of what they wrote, so a
 * test builds its string from the buffer and that end, then looks at a '#' placed beyond the
 * allowed room. The writers that append are judged by the whole string they leave. Seconds since
 * the epoch go through the same sort of table, and two further cases get theirs from
 * days_from_civil.
 */
#include "text/dates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace talvo::text {
namespace {

// Sets the calendar date alone; the time of day stays as DateTime's own declaration leaves it.
host::DateTime day(std::int64_t year, int month, int day) {
  host::DateTime date;
  date.year = year, date.month = month, date.day = day;
  return date;
}

// The year's last two digits are taken without its sign, so 12345 ends in 45 and -5 in 05, and the
// text stays eight characters long.
TEST(DdMmYy, EightCharactersWrittenInPlace) {
  struct Case {
    host::DateTime date;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {day(1994, 3, 7), "07-03-94"},
      {day(2000, 12, 31), "31-12-00"},
      {day(12345, 1, 2), "02-01-45"},
      {day(-5, 10, 17), "17-10-05"},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    char* end = write_dd_mm_yy(buffer, c.date);
    EXPECT_EQ(std::string(buffer, end), c.shown);
    EXPECT_EQ(buffer[8], '#');  // nothing written past the date
  }
}

// Each of the operator's formats, at its width; a four-digit year outside 0
// to 9999 is written in full and makes the date wider.
TEST(ListingDates, EachFormatInPlaceAtItsWidth) {
  struct Case {
    host::DateTime date;
    DateFormat format;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {day(1994, 3, 7), DateFormat::dd_mm_yy, "07-03-94"},
      {day(1994, 3, 7), DateFormat::mm_dd_yy, "03-07-94"},
      {day(1994, 3, 7), DateFormat::yy_mm_dd, "94-03-07"},
      {day(1994, 3, 7), DateFormat::yyyy_mm_dd, "1994-03-07"},
      {day(2005, 12, 31), DateFormat::mm_dd_yy, "12-31-05"},
      {day(12345, 1, 2), DateFormat::yy_mm_dd, "45-01-02"},
      {day(7, 1, 2), DateFormat::yyyy_mm_dd, "0007-01-02"},
      {day(9999, 12, 31), DateFormat::yyyy_mm_dd, "9999-12-31"},
      {day(12345, 1, 2), DateFormat::yyyy_mm_dd, "12345-01-02"},
      {day(-5, 10, 17), DateFormat::yyyy_mm_dd, "-0005-10-17"},
      {day(-292277022657, 1, 27), DateFormat::yyyy_mm_dd, "-292277022657-01-27"},
      {day(INT64_MIN, 1, 1), DateFormat::yyyy_mm_dd, "-9223372036854775808-01-01"},
  };
  for (const Case& c : cases) {
    // The longest row is INT64_MIN's: 20 characters of signed year and 6 of month and day, 26 in
    // all. The extra byte holds the guard.
    char buffer[kMaxListingDateLength + 1];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    char* end = write_listing_date(buffer, c.date, c.format);
    EXPECT_EQ(std::string(buffer, end), c.shown);
    EXPECT_EQ(buffer[kMaxListingDateLength], '#');  // nothing written past its room
    if (c.date.year >= 0 && c.date.year <= 9999) {
      EXPECT_EQ(end - buffer, date_width(c.format)) << c.shown;
    }
  }
}

// ISO 8601's years: an optional '-' and at least four digits.
TEST(IsoDates, YearsTakeAtLeastFourDigitsAfterTheirSign) {
  struct Case {
    host::DateTime date;
    std::string iso;
  };
  const std::vector<Case> cases = {
      {day(1994, 3, 7), "1994-03-07"},   {day(12345, 3, 7), "12345-03-07"},
      {day(7, 3, 7), "0007-03-07"},      {day(0, 12, 31), "0000-12-31"},
      {day(-5, 10, 17), "-0005-10-17"},  {day(-44, 3, 7), "-0044-03-07"},
      {day(-12345, 1, 2), "-12345-01-02"},
  };
  for (const Case& c : cases) {
    // The '<' shows that append_date adds to what the string holds instead of replacing it.
    std::string iso = "<";
    append_date(iso, c.date);
    EXPECT_EQ(iso, "<" + c.iso);
  }
}

TEST(UtcTime, SecondsSinceTheEpochAsUtc) {
  struct Case {
    std::int64_t seconds;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {0, "1970-01-01T00:00:00Z"},
      {1797275118, "2026-12-14T19:05:18Z"},
      {951825600, "2000-02-29T12:00:00Z"},
      {-1, "1969-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_utc_time(out, c.seconds);
    EXPECT_EQ(out, c.shown) << c.seconds;
  }
  std::string before_year_zero;
  // 3661 seconds are one hour, one minute and one second, hence 01:01:01. The total is below zero,
  // so the day has to be found by rounding down: rounding toward zero would name the following day
  // and leave a negative time.
  append_utc_time(before_year_zero, host::days_from_civil(-5, 10, 17) * 86400 + 3661);
  EXPECT_EQ(before_year_zero, "-0005-10-17T01:01:01Z");
  std::string long_ago;
  append_utc_time(long_ago, host::days_from_civil(-12345, 1, 2) * 86400);
  EXPECT_EQ(long_ago, "-12345-01-02T00:00:00Z");
}

}  // namespace
}  // namespace talvo::text
