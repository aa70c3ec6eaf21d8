#include "text/dates.h"

#include "text/decimal.h"

namespace talvo::text {

namespace {

// The last two decimal digits of value, a leading zero and no sign.
char* write_last_two_digits(char* out, std::int64_t value) {
  std::int64_t v = value % 100;
  if (v < 0) v = -v;
  *out++ = static_cast<char>('0' + v / 10);
  *out++ = static_cast<char>('0' + v % 10);
  return out;
}

}  // namespace

std::string nicedate(std::int64_t value) {
  char two[2];
  write_last_two_digits(two, value);
  return std::string(two, sizeof two);
}

// Written for every file of the listing: in place, nothing on the heap.
char* write_dd_mm_yy(char* out, const host::DateTime& date) {
  out = write_last_two_digits(out, date.Day);
  *out++ = '-';
  out = write_last_two_digits(out, date.Month);
  *out++ = '-';
  return write_last_two_digits(out, date.Year);
}

void append_date(std::string& out, const host::DateTime& date) {
  append_decimal(out, date.Year, 4);
  out.push_back('-');
  append_decimal(out, date.Month, 2);
  out.push_back('-');
  append_decimal(out, date.Day, 2);
}

void append_utc_time(std::string& out, std::int64_t seconds) {
  host::DateTime time = host::utc_date(seconds);
  append_date(out, time);
  out.push_back('T');
  append_decimal(out, time.Hour, 2);
  out.push_back(':');
  append_decimal(out, time.Min, 2);
  out.push_back(':');
  append_decimal(out, time.Sec, 2);
  out.push_back('Z');
}

}  // namespace talvo::text
