#include "host/local_date.h"

#include <climits>
#include <cstdint>
#include <ctime>
#include <memory>

namespace talvo::host {

namespace {

// The civil date of a day counted from 1970-01-01 (proleptic Gregorian), for
// any count: the days-to-date algorithm on 400-year eras.
void civil_of(std::int64_t z, DateTime& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = yoe + era * 400 + (d.month <= 2 ? 1 : 0);
}

}  // namespace

std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

DateTime civil_from_days(std::int64_t days) {
  DateTime d;
  civil_of(days, d);
  return d;
}

DateTime utc_date(std::int64_t seconds) {
  const DayAndSecond split = split_day(seconds);
  const std::int32_t rest = split.second;
  DateTime d = civil_from_days(split.day);
  d.hour = static_cast<int>(rest / 3600);
  d.minute = static_cast<int>(rest / 60 % 60);
  d.second = static_cast<int>(rest % 60);
  return d;
}

namespace {

// The zone's offset at seconds, when the local time there is UTC plus that
// offset to the second (a zone that counts leap seconds is not).
bool offset_at(std::int64_t seconds, std::int64_t& offset) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return false;
  offset = tm.tm_gmtoff;
  // Counted back into seconds, the local time must come to UTC plus the
  // offset; a leap second (second 60) never does.
  const std::int64_t counted = days_from_civil(static_cast<std::int64_t>(tm.tm_year) + 1900, tm.tm_mon + 1, tm.tm_mday) * 86400 +
                               tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  return tm.tm_sec < 60 && counted == seconds + offset;
}

}  // namespace

LocalDates::LocalDates() = default;
LocalDates::~LocalDates() = default;

void LocalDates::learn_midnight(Day& slot, std::int64_t utc_day) {
  std::int64_t offset = 0;
  // An offset of a day or more is no zone's: such a day goes the long way.
  const bool plain = offset_at(utc_day * 86400, offset) && offset > -86400 && offset < 86400;
  slot.offset = plain ? static_cast<std::int32_t>(offset) : 0;
  slot.known |= kMidnight | (plain ? kPlain : 0);
}

DateTime LocalDates::learn(std::int64_t seconds) {
  if (seconds <= -kFar || seconds >= kFar) return local_date(seconds);
  if (!days_) days_ = std::make_unique<Day[]>(kDaysCached);
  const std::int64_t utc_day = split_day(seconds).day;
  Day& begins = midnight(utc_day);
  if ((begins.known & kDayKnown) == 0) {
    // The next midnight has a slot of its own: this one stays.
    const Day& ends = midnight(utc_day + 1);
    const bool uniform = (begins.known & kPlain) && (ends.known & kPlain) && begins.offset == ends.offset;
    begins.known |= kDayKnown | (uniform ? kUniform : 0);
  }
  if ((begins.known & kUniform) == 0) return local_date(seconds);
  // The calendar date of the local day, worked out once per day as well.
  const std::int64_t local_day = split_day(seconds + begins.offset).day;
  Day& civil = day(local_day);
  if ((civil.known & kCivil) == 0) {
    const DateTime date = civil_from_days(local_day);
    civil.year = static_cast<std::int32_t>(date.year);
    civil.month = static_cast<std::uint8_t>(date.month);
    civil.mday = static_cast<std::uint8_t>(date.day);
    civil.known |= kCivil;
  }
  // Both days are known now (the local day is the UTC day or one beside it,
  // in another slot), so the common path answers.
  DateTime d;
  return cached(seconds, d) ? d : local_date(seconds);
}

DateTime local_date(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // Beyond the years the C library can count (a file system with 64-bit
  // times can hold them): the true date in UTC, since no zone rule reaches
  // that far.
  if (localtime_r(&t, &tm) == nullptr) return utc_date(seconds);
  DateTime d;
  d.year = static_cast<std::int64_t>(tm.tm_year) + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  return d;
}

DateTime days_before(std::int64_t seconds, std::int64_t days) {
  DateTime today = local_date(seconds);
  return civil_from_days(days_from_civil(today.year, today.month, today.day) - days);
}

bool on_or_after(const DateTime& date, const DateTime& from) {
  if (date.year != from.year) return date.year > from.year;
  if (date.month != from.month) return date.month > from.month;
  return date.day >= from.day;
}

}  // namespace talvo::host
