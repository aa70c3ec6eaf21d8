// Values at the edges of what the outputs can hold: totals past 64 bits and
// file dates before year 1, in the listing, the page and the feed.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// A directory on a tmpfs, where files of 8 EiB and dates before year 1 can
// be had; removed with everything in it.
class TmpfsDir {
 public:
  TmpfsDir() {
    char pattern[] = "/dev/shm/talvo-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~TmpfsDir() {
    if (!path_.empty()) run_shell("rm -rf '" + path_ + "'", "/");
  }
  TmpfsDir(const TmpfsDir&) = delete;
  TmpfsDir& operator=(const TmpfsDir&) = delete;
  const std::string& path() const { return path_; }

  // A sparse file of size bytes last written at seconds since the epoch;
  // false where the file system cannot hold it.
  bool make_file(const std::string& name, std::int64_t size, std::int64_t seconds) const {
    std::string full = path_ + "/" + name;
    int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = ftruncate(fd, size) == 0;
    close(fd);
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    struct stat st;
    return ok && utimensat(AT_FDCWD, full.c_str(), times, 0) == 0 && stat(full.c_str(), &st) == 0 &&
           st.st_mtim.tv_sec == seconds;
  }

 private:
  std::string path_;
};

TEST(Extremes, TotalsPast64BitsAndYearsBeforeOneAreWrittenInFull) {
  TmpfsDir big;
  const std::int64_t eight_eib = INT64_MAX;
  // 1 January -5 (proleptic Gregorian), noon UTC.
  const std::int64_t year_minus_five = -62324942400;
  if (big.path().empty() || !big.make_file("BIG1.IMG", eight_eib, 0) ||
      !big.make_file("BIG2.IMG", eight_eib, year_minus_five)) {
    GTEST_SKIP() << "needs a tmpfs at /dev/shm that holds files of 8 EiB and dates before year 1";
  }
  TempDir dir;
  ASSERT_EQ(symlink(big.path().c_str(), (dir / "A").c_str()), 0);
  dir.write("A/FILES.BBS", crlf("BIG1.IMG one\nBIG2.IMG two\n"));
  dir.write("cfg", crlf("/T\nALL.TXT\nA/FILES.BBS \"Big\"\n"));
  RunResult r = run_talvo({"--strict", "--json", "feed.json", "--html", "page.html", "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;

  const std::string sum = "18446744073709551614";
  std::string listing = dir.read("ALL.TXT");
  EXPECT_NE(listing.find("Total of 2 files in " + sum + " bytes"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Grand total of 2 files in " + sum + " bytes"), std::string::npos) << listing;
  EXPECT_NE(r.err.find("2 files, " + sum + " bytes listed"), std::string::npos) << r.err;

  std::string feed = dir.read("feed.json");
  EXPECT_NE(feed.find("\"totals\": {\"files\": 2, \"bytes\": " + sum + "}"), std::string::npos) << feed;
  EXPECT_NE(feed.find("\"bytes\": " + sum + ", \"missing\": 0}"), std::string::npos) << feed;
  EXPECT_NE(feed.find("\"date\": \"-0005-01-01\""), std::string::npos) << feed;
  RunResult check = run_shell(
      "/usr/bin/python3 -c 'import json, sys, jsonschema\n"
      "feed = json.load(open(\"feed.json\", encoding=\"utf-8\"))\n"
      "jsonschema.Draft202012Validator(json.load(open(sys.argv[1]))).validate(feed)\n"
      "assert feed[\"totals\"][\"bytes\"] == 2 * (2**63 - 1)' " TALVO_SOURCE_DIR "/doc/catalogue.schema.json",
      dir.path());
  EXPECT_EQ(check.exit_code, 0) << check.err;

  std::string page = dir.read("page.html");
  EXPECT_NE(page.find("title=\"" + sum + " bytes\">16.0 EiB<"), std::string::npos);
  EXPECT_NE(page.find("-0005-01-01"), std::string::npos);
}

// With four-digit years, a year past 9999 or before 0 is written in full:
// that line moves right, its continuation keeps the indent of the rest.
TEST(Extremes, YearsBeyondFourDigitsAreWrittenInFullAndShiftTheirLine) {
  TmpfsDir far;
  const std::int64_t year_12345 = 327403425600;     // 1 January 12345, noon UTC
  const std::int64_t year_minus_five = -62324942400;  // 1 January -5
  if (far.path().empty() || !far.make_file("FUTURE.ZIP", 10, year_12345) ||
      !far.make_file("PAST.ZIP", 10, year_minus_five)) {
    GTEST_SKIP() << "needs a tmpfs at /dev/shm that holds dates past 9999 and before year 1";
  }
  TempDir dir;
  ASSERT_EQ(symlink(far.path().c_str(), (dir / "A").c_str()), 0);
  dir.write("A/FILES.BBS", crlf("FUTURE.ZIP Disk tools: copy, compare and verify all disks in one pass\nPAST.ZIP old\n"));
  dir.write("cfg", crlf("ALL.TXT\n/D Wrapped\nA/FILES.BBS\n"));
  RunResult r = run_talvo({"--date-format", "YYYY-MM-DD", "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("ALL.TXT"), crlf("FUTURE.ZIP         10 12345-01-01  Disk tools: copy, compare and verify all \n"
                                      "                                  disks in one pass\n"
                                      "PAST.ZIP           10 -0005-01-01  old\n\n\n"));
}

}  // namespace
}  // namespace talvo::testing
