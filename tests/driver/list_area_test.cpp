/*
 * Each test lists one area through a run kept in memory and compares the listing, the report, the
 * console text and the totals with exact expectations. The fixture opens the listing before every
 * test, while a report exists only where the test opens one before it processes the area. What was
 * written is read back as staged text under the names OUT and EXC.
 */
#include "driver/list_area.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "driver/parameter_lines.h"
#include "support/area_run.h"
#include "support/e2e.h"
#include "support/memory_file_system.h"

namespace talvo::driver {
namespace {

using listing::Settings;
using testing::crlf;
using testing::MemoryConsole;
using testing::MemoryFileSystem;
using testing::utc;

// An area listed as a run lists it: what the console tells, what is counted.
class ListAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file dates in these tests are UTC days, so the zone is pinned: a conversion to local
    // time then gives the same day on every host.
    setenv("TZ", "UTC", 1);
    tzset();
    r.open_listing("OUT");
  }
  void open_report() { r.open_report("EXC"); }
  std::string listing() { return fs.staged("OUT"); }
  std::string report() { return fs.staged("EXC"); }

  // Must stay the first member, as the references below bind to its parts.
  testing::AreaRun r;
  MemoryConsole& console = r.console;
  MemoryFileSystem& fs = r.fs;
  Settings& settings = r.settings;
};

TEST_F(ListAreaTest, WorkedExample) {
  fs.add("/FILES/UTIL/FILES.BBS",
         crlf("TOOLS.ZIP  Disk tools: copy, compare and verify floppy disks in a single pass with a log\n"
              "LONGFILENAME.TXT Notes on the tools\n"
              "GONE.ARJ   Old archive, no longer on the disk\n"));
  fs.add_sized("/FILES/UTIL/TOOLS.ZIP", 123456, utc(1994, 3, 7));
  // The list says LONGFILENAME.TXT, but the entry is found under the name cut to eight characters,
  // LONGFILE.TXT.
  fs.add_sized("/FILES/UTIL/LONGFILE.TXT", 2048, utc(1993, 12, 25));
  settings.desc = listing::DescriptionStyle::wrapped;
  settings.offline = settings.totals = true;
  open_report();

  r.process("/FILES/UTIL/FILES.BBS", "/FILES/UTIL/", "Utilities");

  // Only files that are there count: 123456 + 2048 = 125504 bytes. GONE.ARJ was never added, so it
  // shows as Offline and adds one to the missing.
  EXPECT_EQ(listing(), crlf("\n\n---------------\n   Utilities\n---------------\n\n"
                            "TOOLS.ZIP      123456 07-03-94  Disk tools: copy, compare and verify floppy \n"
                            "                                disks in a single pass with a log\n"
                            "LONGFILE.TXT     2048 25-12-93  Notes on the tools\n"
                            "GONE.ARJ               Offline  Old archive, no longer on the disk\n"
                            "\nTotal of 2 files in 125504 bytes\n\n"));
  // The report repeats the area's heading but holds only the offline entry, without a total.
  EXPECT_EQ(report(), crlf("\n\n---------------\n   Utilities\n---------------\n\n"
                           "GONE.ARJ               Offline  Old archive, no longer on the disk\n"));
  EXPECT_EQ(console.text(), "Processing /FILES/UTIL/FILES.BBS\n");
  EXPECT_EQ(r.totals.files, 2u);
  EXPECT_EQ(r.totals.bytes, 125504);
  EXPECT_EQ(r.totals.missing, 1u);
}

TEST_F(ListAreaTest, UnreadableFilesBbsIsToldAndSkipped) {
  settings.totals = true;
  // A count from earlier areas, which a failed one must leave alone.
  r.totals.files = 7;
  r.process("/NOPE/FILES.BBS", "/NOPE", "Title");
  EXPECT_EQ(console.text(), "Unable to read /NOPE/FILES.BBS\n");
  EXPECT_EQ(listing(), "");
  EXPECT_EQ(r.totals.files, 7u);
  EXPECT_EQ(r.totals.areas, 0u);
  EXPECT_EQ(r.run.reporter.failures(), 1u);
}

// The flag that the first call sets does not hold back the second total.
TEST_F(ListAreaTest, SumitupWritesEveryTime) {
  r.totals.files = 3;
  r.totals.bytes = 99;
  driver::write_grand_total(r.run.catalogue, r.run.outputs.writers);
  driver::write_grand_total(r.run.catalogue, r.run.outputs.writers);
  EXPECT_TRUE(r.run.catalogue.summedup);
  EXPECT_EQ(listing(), crlf("\nGrand total of 3 files in 99 bytes\n\n\nGrand total of 3 files in 99 bytes\n\n"));
}

}  // namespace
}  // namespace talvo::driver
