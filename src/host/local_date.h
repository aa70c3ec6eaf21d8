#pragma once
#include <climits>
#include <cstdint>
#include <memory>

namespace talvo::host {

struct DateTime {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

inline constexpr std::int64_t kSecondsPerDay = 86400;

// A time in seconds since the epoch as the day it falls in (from 1970-01-01,
// rounded down, so before 1970 too) and the seconds into that day.
struct DayAndSecond {
  std::int64_t day;
  std::int32_t second;  // 0 to 86399
};
inline DayAndSecond split_day(std::int64_t seconds) {
  std::int64_t day = seconds / kSecondsPerDay;
  std::int64_t second = seconds % kSecondsPerDay;
  if (second < 0) {
    second += kSecondsPerDay;
    --day;
  }
  return {day, static_cast<std::int32_t>(second)};
}

// The local date and time (the host's TZ rules) of a time in seconds since the
// epoch, for any year.
DateTime local_date(std::int64_t seconds);

// Local dates of many times, as local_date gives them, with the zone's rules
// asked once per midnight UTC instead of once per time: where the offset is
// the same at the midnights that begin and end a UTC day, and local time
// there is UTC plus that offset, every time of the day is so (no zone has
// two transitions within a day that come back to where they began); a day
// with a transition, or a zone that counts leap seconds, goes the long way.
// Each midnight serves the day before it and the day after it. The zone
// (TZ) must not change while one is in use: one serves one run.
class LocalDates {
 public:
  LocalDates();
  ~LocalDates();
  LocalDates(const LocalDates&) = delete;
  LocalDates& operator=(const LocalDates&) = delete;
  DateTime of(std::int64_t seconds) {
    DateTime d;
    return cached(seconds, d) ? d : learn(seconds);
  }

 private:
  // What is known of one day (days from 1970-01-01), filled in as it is
  // asked for: of its midnight UTC (the zone's offset there, and whether the
  // whole UTC day keeps it), and its calendar date as a local day. Sixteen
  // bytes, so that the days of a run's dates stay in the caches.
  struct Day {
    std::int32_t day = INT32_MIN;
    std::int32_t offset = 0;  // at its midnight UTC
    std::int32_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t mday = 0;
    std::uint8_t known = 0;  // the k... bits below
  };
  static constexpr std::uint8_t kMidnight = 1;  // offset and kPlain are known
  static constexpr std::uint8_t kPlain = 2;     // local time at midnight is UTC plus offset
  static constexpr std::uint8_t kDayKnown = 4;  // kUniform is known
  static constexpr std::uint8_t kUniform = 8;   // the whole UTC day up to the next midnight is UTC plus offset
  static constexpr std::uint8_t kCivil = 16;    // year, month and mday are known
  static constexpr std::int64_t kDaysCached = 16384;  // direct-mapped by day: 44 years
  // Days counted in 32 bits: times of more than two million years from 1970
  // go the long way.
  static constexpr std::int64_t kFar = std::int64_t(1) << 46;

  // The common path, inline: the date of a time whose UTC day is known to
  // keep one offset and whose local day's date is known.
  bool cached(std::int64_t seconds, DateTime& d) const {
    if (!days_ || seconds <= -kFar || seconds >= kFar) return false;
    const DayAndSecond utc = split_day(seconds);
    const std::int64_t utc_day = utc.day;
    const Day& begins = days_[static_cast<std::size_t>(utc_day & (kDaysCached - 1))];
    if (begins.day != utc_day || (begins.known & kUniform) == 0) return false;
    // The local day is the UTC day or one beside it (the offset is less than
    // a day): seconds into it in 32 bits, where arithmetic is cheap.
    std::int32_t rest = utc.second + begins.offset;
    std::int64_t local_day = utc_day;
    if (rest < 0) {
      rest += 86400;
      --local_day;
    } else if (rest >= 86400) {
      rest -= 86400;
      ++local_day;
    }
    const Day& civil = local_day == utc_day ? begins : days_[static_cast<std::size_t>(local_day & (kDaysCached - 1))];
    if (civil.day != local_day || (civil.known & kCivil) == 0) return false;
    d.year = civil.year;
    d.month = civil.month;
    d.day = civil.mday;
    const auto seconds_in_day = static_cast<std::uint32_t>(rest);
    const std::uint32_t minutes = seconds_in_day / 60;
    d.hour = static_cast<int>(minutes / 60);
    d.minute = static_cast<int>(minutes - 60 * (minutes / 60));
    d.second = static_cast<int>(seconds_in_day - 60 * minutes);
    return true;
  }
  // Everything else: learns the days that time needs, or goes the long way.
  DateTime learn(std::int64_t seconds);
  // The slot of a day, emptied when it held another.
  Day& day(std::int64_t number) {
    Day& slot = days_[static_cast<std::size_t>(number & (kDaysCached - 1))];
    if (slot.day != number) slot = Day{static_cast<std::int32_t>(number)};
    return slot;
  }
  // The slot of a UTC day, with its midnight known.
  Day& midnight(std::int64_t utc_day) {
    Day& slot = day(utc_day);
    if ((slot.known & kMidnight) == 0) learn_midnight(slot, utc_day);
    return slot;
  }
  static void learn_midnight(Day& slot, std::int64_t utc_day);
  std::unique_ptr<Day[]> days_;  // made at the first date asked for
};

// The proleptic Gregorian calendar, days counted from 1970-01-01: the count of
// a date, and the date of a count (at midnight).
std::int64_t days_from_civil(std::int64_t year, int month, int day);
DateTime civil_from_days(std::int64_t days);

// The date and time in UTC of a time in seconds since the epoch.
DateTime utc_date(std::int64_t seconds);

// The local date days before the local date of seconds (at midnight): the
// first day of "the last days days", as --days and --new-days count them.
DateTime days_before(std::int64_t seconds, std::int64_t days);

// Whether date's day (year, month, day) is from's or a later one.
bool on_or_after(const DateTime& date, const DateTime& from);

}  // namespace talvo::host
