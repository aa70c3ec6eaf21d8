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
    EXPECT_EQ(d.Year, c.year) << c.seconds;
    EXPECT_EQ(d.Month, c.month) << c.seconds;
    EXPECT_EQ(d.Day, c.day) << c.seconds;
  }
}

TEST(LocalDate, FollowsTheTimeZone) {
  setenv("TZ", "CET-1", 1);
  tzset();
  EXPECT_EQ(local_date(946681200 + 1800).Day, 1);  // 1999-12-31 23:30 UTC is Jan 1 in CET
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(local_date(946681200 + 1800).Day, 31);
}

}  // namespace
}  // namespace talvo::host
