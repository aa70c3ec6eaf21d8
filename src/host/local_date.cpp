#include "host/local_date.h"

#include <ctime>

namespace talvo::host {

DateTime local_date(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  DateTime d;
  if (localtime_r(&t, &tm) == nullptr) {
    return d;  // beyond what the C library can represent: an all-zero date
  }
  d.Year = static_cast<std::int64_t>(tm.tm_year) + 1900;
  d.Month = tm.tm_mon + 1;
  d.Day = tm.tm_mday;
  d.Hour = tm.tm_hour;
  d.Min = tm.tm_min;
  d.Sec = tm.tm_sec;
  return d;
}

}  // namespace talvo::host
