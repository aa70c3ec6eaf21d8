#include "host/posix_file_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/notice_recorder.h"

namespace talvo::testing {
namespace {

// The outputs go in place only through the file system that created them.
TEST(PosixFileSystemCommit, EachFileSystemPutsOnlyItsOwnOutputsInPlace) {
  TempDir dir;
  dir.write("A.TXT", "old a");
  dir.write("B.TXT", "old b");
  NoticeRecorder notices;
  host::PosixFileSystem fs_a{host::DriveMap()};
  host::PosixFileSystem fs_b{host::DriveMap()};
  std::unique_ptr<host::Output> a = fs_a.create(dir / "A.TXT", notices);
  std::unique_ptr<host::Output> b = fs_b.create(dir / "B.TXT", notices);
  ASSERT_TRUE(a && b);
  a->line("new a");
  b->line("new b");
  ASSERT_TRUE(a->close());
  ASSERT_TRUE(b->close());
  EXPECT_EQ(dir.read("A.TXT"), "old a") << "closing alone does not replace";

  ASSERT_TRUE(fs_a.commit_outputs());
  EXPECT_EQ(dir.read("A.TXT"), "new a\r\n");
  EXPECT_EQ(dir.read("B.TXT"), "old b");
  ASSERT_TRUE(fs_b.commit_outputs());
  EXPECT_EQ(dir.read("B.TXT"), "new b\r\n");
  EXPECT_TRUE(fs_a.commit_outputs()) << "nothing left to put in place";
  EXPECT_EQ(dir.read("A.TXT"), "new a\r\n");
  EXPECT_EQ(notices.told, RecordedNotices{});
}

// An output that the run read after creating it is refused at the commit;
// the other output stays as it was too, and both are told: the
// refusal first, as every output is checked before any is put in place.
TEST(PosixFileSystemCommit, AnOutputReadByTheRunKeepsEveryOldFile) {
  TempDir dir;
  dir.write("LIST.TXT", "old listing");
  dir.write("REP.TXT", "old report");
  NoticeRecorder notices;
  host::PosixFileSystem fs{host::DriveMap()};
  std::unique_ptr<host::Output> listing = fs.create(dir / "LIST.TXT", notices);
  std::unique_ptr<host::Output> report = fs.create(dir / "REP.TXT", notices);
  ASSERT_TRUE(listing && report);
  ASSERT_TRUE(fs.open_text(dir / "REP.TXT")) << "an include of the report, say";
  listing->line("new listing");
  report->line("new report");
  ASSERT_TRUE(listing->close());
  ASSERT_TRUE(report->close());

  EXPECT_FALSE(fs.commit_outputs());
  EXPECT_EQ(notices.told, (RecordedNotices{{NoticeKind::refused_input, dir / "REP.TXT"},
                                            {NoticeKind::left_alone, dir / "LIST.TXT"}}));
  EXPECT_EQ(dir.read("LIST.TXT"), "old listing");
  EXPECT_EQ(dir.read("REP.TXT"), "old report");
  listing.reset();
  report.reset();
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"LIST.TXT", "REP.TXT"}));
}

}  // namespace
}  // namespace talvo::testing
