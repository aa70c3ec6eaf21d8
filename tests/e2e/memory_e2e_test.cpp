// The memory a run takes, as the kernel counts it (peak RSS).
#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

// Memory does not grow with the length of a FILES.BBS: one line is held at a
// time. Lists of 10 and of 300,000 lines are listed in about the same memory.
// Measured as the kernel's peak RSS of the run, so the margin holds for this
// C library's allocator and kernel; another may need another margin.
TEST(Memory, PeakRssAsTheKernelAndAllocatorCountItDoesNotGrowWithTheList) {
  TempDir dir;
  auto list_of = [](int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
      text += text::join({"FILE", std::to_string(i), ".ZIP  A description of a file that is not on the disk at all, number "}) +
              std::to_string(i) + "\r\n";
    }
    return text;
  };
  dir.write("small/FILES.BBS", list_of(10));
  dir.write("large/FILES.BBS", list_of(300000));
  dir.write("small.cfg", "/O\n/D W\nOUT.TXT\nsmall/FILES.BBS\n");
  dir.write("large.cfg", "/O\n/D W\nOUT.TXT\nlarge/FILES.BBS\n");
  RunResult small = run_talvo({"small.cfg"}, dir.path());
  RunResult large = run_talvo({"large.cfg"}, dir.path());
  ASSERT_EQ(small.exit_code, 0);
  ASSERT_EQ(large.exit_code, 0);
  EXPECT_GT(dir.read("OUT.TXT").size(), 30u << 20);
  // Kept in memory, the list would take 30 MB more; a sanitizer's shadow
  // memory needs a wider margin than the 2 MiB of a plain build.
  const long margin_kb = kSanitized ? 8192 : 2048;
  EXPECT_LT(large.max_rss_kb, small.max_rss_kb + margin_kb) << small.max_rss_kb << " KiB for 10 lines";
}

}  // namespace
}  // namespace talvo::testing
