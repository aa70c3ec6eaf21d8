// Listed dates are the local dates of the time zone TALVO runs in.
#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

TEST(TimeZone, DatesFollowTheLocalTimeZone) {
  TempDir dir;
  dir.write("A/FILES.BBS", crlf("X.ZIP x\nOLD.ZIP y\nFAR.ZIP z\n"));
  // Under UTC this stamp falls on 31-12-99; the second run depends on it being within an hour of
  // midnight.
  dir.make_file("A/X.ZIP", 1, "1999-12-31 23:30");
  dir.make_file("A/OLD.ZIP", 1, "1970-01-01 00:00");
  dir.make_file("A/FAR.ZIP", 1, "2150-06-15 12:00");
  dir.write("cfg", "OUT.TXT\nA/FILES.BBS\n");
  ASSERT_EQ(run_talvo({"cfg"}, dir.path(), "UTC").exit_code, 0);
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("X.ZIP               1 31-12-99  x\nOLD.ZIP             1 01-01-70  y\n"
                                      "FAR.ZIP             1 15-06-50  z\n\n\n"));
  // In POSIX notation CET-1 is one hour ahead of UTC, so 23:30 becomes 00:30 on 1 January 2000;
  // the first 35 characters are X.ZIP's whole line.
  ASSERT_EQ(run_talvo({"cfg"}, dir.path(), "CET-1").exit_code, 0);
  EXPECT_EQ(dir.read("OUT.TXT").substr(0, 35), "X.ZIP               1 01-01-00  x\r\n");
}

}  // namespace
}  // namespace talvo::testing
