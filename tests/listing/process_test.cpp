/*
 * Runs process over a FILES.BBS held in memory and compares the listing, the report and the totals
 * with exact expected values. A test adds the list and the sized, dated files it names, changes
 * the settings, then calls process, which must come last because the settings steer it. The output
 * is read back as staged, without closing the run. Tests that loop over a table of cases build a
 * fresh run for each, so neither text nor totals carry over.
 */
#include "listing/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "support/listing_run.h"
#include "support/e2e.h"
#include "support/memory_file_system.h"

namespace talvo::listing {
namespace {

using testing::crlf;
using testing::MemoryFileSystem;
using testing::utc;

// googletest builds a new fixture for each test, so r starts afresh. fs and settings are
// references into r and must stay declared after it, since members are initialised in declaration
// order.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ; the dates expected below are UTC days.
    tzset();
    r.open_listing("OUT");
  }
  void open_report() { r.open_report("EXC"); }
  std::string listing() { return fs.staged("OUT"); }
  std::string report() { return fs.staged("EXC"); }

  testing::ListingRun r;
  MemoryFileSystem& fs = r.fs;
  Settings& settings = r.settings;
};

// The three leading spaces and the title are centred together, not the rule: with 80 columns, (80
// - 3 - 9) / 2 gives the indent of 34. The blank line that ends the header carries the indent too.
TEST_F(ProcessTest, CentredHeader) {
  fs.add("/A/FILES.BBS", "");
  settings.centertitles = true;
  r.process("/A/FILES.BBS", "/A/", "Utilities");
  const std::string c(34, ' ');
  EXPECT_EQ(listing(), crlf("\n\n" + c + "---------------\n" + c + "   Utilities\n" + c + "---------------\n" + c + "\n"));
}

TEST_F(ProcessTest, HeaderRulesAndIndentLimits) {
  struct Case {
    std::size_t title_length;
    std::int16_t width;
    std::size_t rule;
    std::size_t indent;
  };
  // The rule is six longer than the title and stops at 80: 9 gives 15, while 75 would give 81. The
  // indent is half of what the width leaves beside three spaces and the title, so 75 gives 1 and
  // 76 rounds down to 0. It stays within 0 and 80: width 254 would give 121, and a title of 200 a
  // negative number.
  for (const Case& c : std::vector<Case>{{75, 80, 80, 1}, {76, 80, 80, 0}, {9, 254, 15, 80}, {200, 80, 80, 0}}) {
    testing::ListingRun local;
    local.open_listing("OUT");
    local.settings.centertitles = true;
    local.settings.width = c.width;
    local.fs.add("/A/FILES.BBS", "");
    local.process("/A/FILES.BBS", "/A", std::string(c.title_length, 'T'));
    const std::string indent(c.indent, ' ');
    EXPECT_EQ(local.fs.staged("OUT"), crlf("\n\n" + indent + std::string(c.rule, '-') + "\n" + indent + "   " +
                                         std::string(c.title_length, 'T') + "\n" + indent +
                                         std::string(c.rule, '-') + "\n" + indent + "\n"))
        << c.title_length << " at width " << c.width;
  }
}

// Names are cut to eight and three characters before the lookup, so the files are added under
// their cut names. Text after a semicolon is dropped, and lines that are no entry vanish because
// allmode is left alone. A size fills nine columns; one of ten digits pushes the rest of its line
// one column right.
TEST_F(ProcessTest, EntriesNamesAndOtherLines) {
  fs.add("/A/FILES.BBS", crlf("verylongname.text  lower case, DOS style cut\n"
                              "ARCHIVE.TAR.GZ two dots\n"
                              "NOEXT a name without a dot is no entry\n"
                              "|not an entry\n"
                              "NOTE.TXT;comment only\n"
                              "BIG.ISO    ; note\n"
                              "OLD.ZIP \n"));
  fs.add_sized("/A/verylong.tex", 10, utc(2001, 1, 5));
  fs.add_sized("/A/ARCHIVE.TAR", 1234567890, utc(2000, 2, 29));
  fs.add_sized("/A/NOTE.TXT", 0, utc(1980, 1, 1));
  fs.add_sized("/A/BIG.ISO", 5000000000, utc(2107, 12, 31));
  settings.offline = true;
  r.process("/A/FILES.BBS", "/A/", "");
  EXPECT_EQ(listing(), crlf("verylong.tex       10 05-01-01  lower case, DOS style cut\n"
                            "ARCHIVE.TAR 1234567890 29-02-00  two dots\n"
                            "NOTE.TXT            0 01-01-80  \n"
                            "BIG.ISO     5000000000 31-12-07  \n"
                            "OLD.ZIP                Offline  \n"));
  // The sum needs more than 32 bits; the empty file and the missing one add nothing.
  EXPECT_EQ(r.totals.bytes, 1234567890 + 5000000000 + 10);
}

// The column holds the first twelve characters of the name. The size and date appear only if the
// lookup used the whole name, as no file exists under the cut one.
TEST_F(ProcessTest, LongNamesAreCutInTheColumnButLookedUpWhole) {
  fs.add("/A/FILES.BBS", crlf("a-very-long-file-name.tar.gz  gzip\n"));
  fs.add_sized("/A/a-very-long-file-name.tar.gz", 42, utc(2024, 6, 1));
  settings.filestyle = NameStyle::as_written;
  r.process("/A/FILES.BBS", "/A/", "");
  EXPECT_EQ(listing(), crlf("a-very-long-       42 01-06-24  gzip\n"));
}

// Three empty lines become one in the report but stay three in the listing. A line of spaces is
// not empty: it is copied, and it parts the empty lines around it into separate runs. The missing
// file reaches the report even though offline entries are off in the listing.
TEST_F(ProcessTest, AllmodeCopiesOtherLinesAndCollapsesBlankRunsInTheReport) {
  fs.add("/A/FILES.BBS", crlf("Header text\n\n\n\nMISSING.ZIP gone\n\n   \n\nlast\n"));
  settings.allmode = true;
  open_report();
  r.process("/A/FILES.BBS", "/A/", "");
  EXPECT_EQ(listing(), crlf("Header text\n\n\n\n\n   \n\nlast\n"));
  EXPECT_EQ(report(), crlf("Header text\n\n"
                           "MISSING.ZIP            Offline  gone\n"
                           "\n   \n\nlast\n"));
}

TEST_F(ProcessTest, ReportOnlyWhileActive) {
  fs.add("/A/FILES.BBS", crlf("GONE.ZIP x\n"));
  r.writers.open_report(fs.create("EXC", r.notices));  // created, but switched off
  r.process("/A/FILES.BBS", "/A/", "T");
  EXPECT_EQ(report(), "");
  EXPECT_EQ(listing(), crlf("\n\n-------\n   T\n-------\n\n"));
}

// An empty title yields no header, but the totals are still written for a list without entries.
TEST_F(ProcessTest, EmptyAreaWithTotals) {
  fs.add("/A/FILES.BBS", "");
  settings.totals = true;
  r.process("/A/FILES.BBS", "/A/", "");
  EXPECT_EQ(listing(), crlf("\nTotal of 0 files in 0 bytes\n\n"));
}

// Missing files shown as offline entries are counted apart (the page's
// header tells them): only while offline entries are on, and never in a
// new-files listing, which shows no missing file; every missing file counts
// as missing whatever is shown.
TEST(ProcessTotals, OfflineEntriesAreCountedWhereTheyAreShown) {
  struct Case {
    bool offline;
    bool selectnew;
    std::uint64_t shown_offline;
  };
  for (const Case& c : std::vector<Case>{{true, false, 2}, {false, false, 0}, {true, true, 0}}) {
    SCOPED_TRACE(std::string(c.offline ? "offline on" : "offline off") + (c.selectnew ? ", new files" : ""));
    testing::ListingRun r;
    r.open_listing("OUT");
    r.fs.add("/A/FILES.BBS", crlf("ONE.ZIP one\nGONE.ZIP gone\nTWO.ZIP two\nLOST.ZIP lost\n"));
    r.fs.add_sized("/A/ONE.ZIP", 1, utc(2020, 1, 1));
    r.fs.add_sized("/A/TWO.ZIP", 2, utc(2021, 1, 1));
    r.settings.offline = c.offline;
    r.settings.selectnew = c.selectnew;
    // The date lies before both files, so the new-files case keeps them and the file count is 2 in
    // each case.
    r.settings.since.year = 2000;
    r.settings.since.month = 1;
    r.settings.since.day = 1;
    r.process("/A/FILES.BBS", "/A/", "A");
    EXPECT_EQ(r.totals.offline, c.shown_offline);
    EXPECT_EQ(r.totals.missing, 2u);
    EXPECT_EQ(r.totals.files, 2u);
    EXPECT_EQ(r.totals.areas, 1u);
  }
}

}  // namespace
}  // namespace talvo::listing
