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

// The date and time in UTC of a time in seconds since the epoch, for any year.
DateTime utc_date(std::int64_t seconds);

}  // namespace talvo::host
