#include "text/dates.h"

#include <gtest/gtest.h>

namespace talvo::text {
namespace {

TEST(Nicedate, LastTwoDigits) {
  EXPECT_EQ(nicedate(7), "07");
  EXPECT_EQ(nicedate(12), "12");
  EXPECT_EQ(nicedate(1994), "94");
  EXPECT_EQ(nicedate(2000), "00");
  EXPECT_EQ(nicedate(2005), "05");
  EXPECT_EQ(nicedate(-1), "01");
}

}  // namespace
}  // namespace talvo::text
