#include "text/dates.h"

#include "text/decimal.h"

namespace talvo::text {

namespace {

// A day or month: two digits, a leading zero.
char* write_two_digits(char* out, int value) {
  const auto v = static_cast<unsigned>(value) % 100;
  out[0] = kDigitPairs.pairs[2 * v];
  out[1] = kDigitPairs.pairs[2 * v + 1];
  return out + 2;
}

// The last two decimal digits of value, a leading zero and no sign.
char* write_last_two_digits(char* out, std::int64_t value) {
  std::int64_t v = value % 100;
  if (v < 0) v = -v;
  return write_two_digits(out, static_cast<int>(v));
}

}  // namespace

// Written for every file of the listing: in place, nothing on the heap.
char* write_dd_mm_yy(char* out, const host::DateTime& date) {
  out = write_two_digits(out, date.day);
  *out++ = '-';
  out = write_two_digits(out, date.month);
  *out++ = '-';
  return write_last_two_digits(out, date.year);
}

// Written for every file of the listing: in place, nothing on the heap.
char* write_listing_date(char* out, const host::DateTime& date, DateFormat format) {
  switch (format) {
    case DateFormat::dd_mm_yy:
      return write_dd_mm_yy(out, date);
    case DateFormat::mm_dd_yy:
      out = write_two_digits(out, date.month);
      *out++ = '-';
      out = write_two_digits(out, date.day);
      *out++ = '-';
      return write_last_two_digits(out, date.year);
    case DateFormat::yy_mm_dd:
    case DateFormat::yyyy_mm_dd:
      out = format == DateFormat::yy_mm_dd ? write_last_two_digits(out, date.year) : write_decimal(out, date.year, 4);
      *out++ = '-';
      out = write_two_digits(out, date.month);
      *out++ = '-';
      return write_two_digits(out, date.day);
  }
  return out;
}

namespace {

// A field of at least two digits; month, day and time of day are nearly
// always 0 to 99.
char* write_at_least_two_digits(char* out, std::int64_t value) {
  if (value < 0 || value > 99) return write_decimal(out, value, 2);
  return write_two_digits(out, static_cast<int>(value));
}

}  // namespace

// Written for every file of the page and the feed: in place, then one append.
char* write_date(char* out, const host::DateTime& date) {
  if (date.year >= 0 && date.year <= 9999 && date.month >= 0 && date.month <= 99 && date.day >= 0 &&
      date.day <= 99) {
    // Any date of a file: ten characters, two digits at a time.
    out = write_two_digits(out, static_cast<int>(date.year / 100));
    out = write_two_digits(out, static_cast<int>(date.year % 100));
    *out++ = '-';
    out = write_two_digits(out, date.month);
    *out++ = '-';
    return write_two_digits(out, date.day);
  }
  out = write_decimal(out, date.year, 4);
  *out++ = '-';
  out = write_at_least_two_digits(out, date.month);
  *out++ = '-';
  return write_at_least_two_digits(out, date.day);
}

void append_date(std::string& out, const host::DateTime& date) {
  char buffer[kMaxDateLength];
  out.append(buffer, write_date(buffer, date));
}

void append_utc_time(std::string& out, std::int64_t seconds) {
  host::DateTime time = host::utc_date(seconds);
  // The date, 'T', three fields of the time with two ':', and 'Z'.
  char buffer[kMaxDateLength + 1 + 3 * kMaxDecimalLength + 2 + 1];
  char* at = write_date(buffer, time);
  *at++ = 'T';
  at = write_at_least_two_digits(at, time.hour);
  *at++ = ':';
  at = write_at_least_two_digits(at, time.minute);
  *at++ = ':';
  at = write_at_least_two_digits(at, time.second);
  *at++ = 'Z';
  out.append(buffer, at);
}

}  // namespace talvo::text
