// A FILES.BBS that is a FIFO.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// A FILES.BBS that is a FIFO is read to its writer's end, however slow the
// writer, and one with no writer reads as an empty list.
TEST(FifoLists, AreReadToTheWritersEnd) {
  TempDir dir;
  dir.mkdir("A");
  dir.mkdir("B");
  ASSERT_EQ(mkfifo((dir / "A/FILES.BBS").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir / "B/FILES.BBS").c_str(), 0644), 0);
  dir.write("cfg", "/O\nOUT.TXT\nA/FILES.BBS \"A\"\nB/FILES.BBS \"B\"\n");
  // The writer holds the FIFO open before the run starts, so that the run
  // never finds it without a writer (which reads as an empty list), and has
  // written the first line. Its second open blocks until the run opens the
  // list for reading, so the second line comes only after the run has begun
  // to read: however quick the run, it has to wait for the writer. Once the
  // run is over, an open of the FIFO frees a writer that it never met.
  RunResult r = run_shell(
      "exec 3<>A/FILES.BBS 4>A/FILES.BBS && printf 'ONE.ZIP first\\r\\n' >&4 && exec 3<&-; "
      "(exec 5>A/FILES.BBS; printf 'TWO.ZIP second\\r\\n' >&5) & "
      "exec 4>&-; timeout 20 \"$TALVO\" cfg; code=$?; : <>A/FILES.BBS; wait; exit $code",
      dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("\n\n-------\n   A\n-------\n\n"
                                      "ONE.ZIP                Offline  first\n"
                                      "TWO.ZIP                Offline  second\n"
                                      "\n\n-------\n   B\n-------\n\n\n\n"));
}

}  // namespace
}  // namespace talvo::testing
