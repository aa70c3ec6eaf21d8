#include "host/local_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace talvo::host {
namespace {

TEST(LocalDate, AnyYear) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    std::int64_t seconds;
    std::int64_t year;
    int month;
    int day;
  };
  const std::vector<Case> cases = {
      {0, 1970, 1, 1},
      {762998400, 1994, 3, 7},
      {951782400, 2000, 2, 29},
      {-2208988800, 1900, 1, 1},
      {5680281600, 2150, 1, 1},
      // Past what the C library's 32-bit year field can hold.
      {67768036191676800, 2147485548, 1, 1},
      {-67768040609740800, -2147481748, 1, 1},
  };
  for (const Case& c : cases) {
    DateTime d = local_date(c.seconds);
    EXPECT_EQ(d.year, c.year) << c.seconds;
    EXPECT_EQ(d.month, c.month) << c.seconds;
    EXPECT_EQ(d.day, c.day) << c.seconds;
  }
}

TEST(LocalDate, FollowsTheTimeZone) {
  setenv("TZ", "CET-1", 1);
  tzset();
  EXPECT_EQ(local_date(946681200 + 1800).day, 1);  // 1999-12-31 23:30 UTC is Jan 1 in CET
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(local_date(946681200 + 1800).day, 31);
}

// The cached dates are local_date's, to the second, in zones with and
// without transitions, with offsets of half and quarter hours, a transition
// at local midnight and at midnight UTC, a day that a zone skipped, and leap
// seconds counted.
TEST(LocalDates, AgreeWithLocalDateToTheSecond) {
  for (const char* zone : {"UTC", "Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe", "Asia/Kathmandu",
                           "America/Sao_Paulo", "Pacific/Apia", "right/Europe/London",
                           "CET-1CEST,M3.5.0,M10.5.0/3", "GMT0BST,M3.5.0/0,M10.5.0/1"}) {
    setenv("TZ", zone, 1);
    tzset();
    LocalDates dates;
    int differences = 0;
    // 2011 and 2012 (Apia skipped 2011-12-30; Sao Paulo moved its clocks at
    // midnight), in steps that visit every time of day, then a few far times.
    std::vector<std::int64_t> times;
    for (std::int64_t t = 1293840000; t < 1357000000; t += 1031) times.push_back(t);
    for (std::int64_t t : {std::int64_t(0), std::int64_t(-1), std::int64_t(-2208988800), std::int64_t(5680281600),
                           std::int64_t(67768036191676800), std::int64_t(-67768040609740800)}) {
      times.push_back(t);
    }
    // Twice: the first time each day is learnt, the second every answer comes
    // from what was learnt, whatever time of its day taught it.
    for (int pass = 0; pass < 2; ++pass) {
      for (std::int64_t t : times) {
        const DateTime cached = dates.of(t);
        const DateTime direct = local_date(t);
        if (cached.year != direct.year || cached.month != direct.month || cached.day != direct.day ||
            cached.hour != direct.hour || cached.minute != direct.minute || cached.second != direct.second) {
          if (++differences <= 3) ADD_FAILURE() << zone << " at " << t << " (pass " << pass << ")";
        }
      }
    }
    EXPECT_EQ(differences, 0) << zone;
  }
  setenv("TZ", "UTC", 1);
  tzset();
}

}  // namespace
}  // namespace talvo::host
