// Writes that fail (a full device, a pipe whose reader went) are told and the run goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

TEST(FailedWrites, FailedWritesAreToldAndGiveExitCodeTwo) {
  TempDir dir;
  dir.write("A/FILES.BBS", crlf("X.ZIP x\n"));
  struct Case {
    std::string config;
    std::string told;
  };
  for (const Case& c : std::vector<Case>{{"\\dev\\full\nA/FILES.BBS \"A\"\n", "Unable to write \\dev\\full\n"},
                                         {"/O\n/E \\dev\\full\nOUT.TXT\nA/FILES.BBS \"A\"\n",
                                          "Unable to write \\dev\\full\n"}}) {
    dir.write("cfg", c.config);
    RunResult r = run_talvo({"cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, 2) << c.config;
    std::size_t at = r.err.find(c.told);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.told, at + 1), std::string::npos) << "told once: " << r.err;
    EXPECT_NE(r.err.find("\nTALVO "), std::string::npos) << "the run goes on to its end";
  }
}

// A pipe whose reader has gone is a failed write like any other: told once,
// the run goes on to its end, exit code 2. A console nobody reads any more
// does not stop the run.
TEST(FailedWrites, ClosedPipesDoNotEndTheRun) {
  TempDir dir;
  // Far more than a pipe holds (lines are cut at 255 characters, so many
  // lines): the writes fail whenever the reader goes, however fast the run.
  std::string big;
  for (int i = 0; i < 4000; ++i) big += std::string(200, 'x') + "\r\n";
  dir.write("big.txt", big);
  dir.write("A/FILES.BBS", crlf("X.ZIP x\n"));
  // The reader goes away after the listing is open and before anything is
  // written into it. TALVO includes the FIFO "gate" after opening the
  // listing. The reader holds a writer of gate from before TALVO starts, so
  // that TALVO's read of it waits for the reader however the two are
  // scheduled; the reader's second open of gate for writing blocks until
  // TALVO opens gate for reading (the listing is open then). Then the reader
  // closes its end of the pipe and then gate, and TALVO reads on. Once TALVO
  // is over, an open of gate frees a reader that it never met.
  dir.write("stdout.cfg", crlf("C:\\dev\\stdout\n/I gate\n/I big.txt\n"));
  RunResult listing = run_shell(
      "mkfifo gate && exec 4<>gate 5>gate && exec 4<&- && "
      "{ ( exec 5>&-; \"$TALVO\" --drive C=/ stdout.cfg 2>err.txt; echo $? > code.txt; : <>gate ) | "
      "  { exec 6>gate; exec <&-; exec 5>&- 6>&-; } & } && exec 5>&- && wait; cat err.txt",
      dir.path());
  EXPECT_EQ(dir.read("code.txt"), "2\n");
  EXPECT_NE(listing.out.find("Unable to write C:\\dev\\stdout\n"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("\nTALVO "), std::string::npos) << "the run goes on to its end";

  std::string many_lines;
  for (int i = 0; i < 20000; ++i) many_lines += "/T\r\n";
  dir.write("console.cfg", "OUT.TXT\r\n" + many_lines + "A/FILES.BBS \"A\"\r\n");
  run_shell("( \"$TALVO\" console.cfg 2>&1 >/dev/null; echo $? > code.txt ) | true", dir.path());
  EXPECT_EQ(dir.read("code.txt"), "0\n");
  EXPECT_NE(dir.read("OUT.TXT").find("   A\r\n"), std::string::npos);
}

}  // namespace
}  // namespace talvo::testing
