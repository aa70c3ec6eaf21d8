// A run puts its outputs in place only through the file system's commit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/run.h"
#include "support/e2e.h"
#include "support/memory_file_system.h"

namespace talvo::driver {
namespace {

using testing::crlf;
using testing::MemoryConsole;
using testing::MemoryFileSystem;

// A second run over the files of a first one that succeeded: when its
// outputs cannot be put in place, it ends with exit code 2, the first run's
// listing and report stay, and the console tells why for each, before the
// closing banner.
TEST(RunCommit, OutputsNotPutInPlaceKeepTheOldFilesAndGiveExitCodeTwo) {
  struct Case {
    std::string failing;  // the output that cannot go in place; empty: none
    int exit_code;
    std::string told;
  };
  const std::vector<Case> cases = {
      {"", kExitOk, ""},
      {"LIST", kExitWriteFailure,
       "Unable to replace LIST: No space left on device\n"
       "Unable to replace REP: another file of this run could not be replaced\n"},
      {"REP", kExitWriteFailure,
       "Unable to replace REP: No space left on device\n"
       "Unable to replace LIST: another file of this run could not be replaced\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing.empty() ? "all put in place" : c.failing + " cannot be put in place");
    MemoryConsole console;
    MemoryFileSystem fs;
    fs.add("CFG", crlf("/E REP\nLIST\na/FILES.BBS\n"));
    fs.add("a/FILES.BBS", crlf("OLD.ZIP first run\n"));
    fs.add_sized("a/OLD.ZIP", 5, 0);
    RunRequest request;
    request.config = "CFG";
    ASSERT_EQ(run(console, fs, request), kExitOk) << console.text();
    const std::string old_listing = fs.written("LIST");
    const std::string old_report = fs.written("REP");
    ASSERT_NE(old_listing.find("OLD.ZIP"), std::string::npos);

    fs.add("a/FILES.BBS", crlf("NEW.ZIP second run\nGONE.ZIP gone\n"));
    fs.add_sized("a/NEW.ZIP", 7, 0);
    if (!c.failing.empty()) fs.fail_commit(c.failing);
    console.clear();
    EXPECT_EQ(run(console, fs, request), c.exit_code);
    ASSERT_NE(fs.staged("LIST").find("NEW.ZIP"), std::string::npos) << "the second run wrote its listing";
    ASSERT_NE(fs.staged("REP").find("GONE.ZIP"), std::string::npos) << "and its report";
    const bool replaced = c.failing.empty();
    EXPECT_EQ(fs.written("LIST"), replaced ? fs.staged("LIST") : old_listing);
    EXPECT_EQ(fs.written("REP"), replaced ? fs.staged("REP") : old_report);
    const std::string& text = console.text();
    EXPECT_EQ(text.substr(0, text.rfind("\nTALVO ")),
              "\nCreating exception report REP\nCreating file list LIST\nProcessing a/FILES.BBS\n" + c.told);
  }
}

// A copy in place that failed once begun says whether the old contents came
// back, in the same line as the reason.
TEST(RunCommit, AFailedCopyInPlaceTellsWhetherTheOldContentsCameBack) {
  using Kind = host::OutputNotice::Kind;
  struct Case {
    host::OutputNotice told;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{Kind::copy_undone, {}, "No space left on device"},
       "Unable to replace LIST: No space left on device; its old contents were written back\n"},
      {{Kind::copy_broken, {}, "No space left on device", "Input/output error"},
       "Unable to replace LIST: No space left on device; writing its old contents back failed too: "
       "Input/output error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryConsole console;
    MemoryFileSystem fs;
    fs.add("CFG", crlf("/E REP\nLIST\na/FILES.BBS\n"));
    fs.add("a/FILES.BBS", crlf("ONE.ZIP one\n"));
    fs.fail_commit("LIST", c.told);
    RunRequest request;
    request.config = "CFG";
    EXPECT_EQ(run(console, fs, request), kExitWriteFailure);
    const std::string& text = console.text();
    EXPECT_EQ(text.substr(0, text.rfind("\nTALVO ")),
              "\nCreating exception report REP\nCreating file list LIST\nProcessing a/FILES.BBS\n" + c.line +
                  "Unable to replace REP: another file of this run could not be replaced\n");
  }
}

// Under --quiet, each output not put in place is told with the line that
// created it, though the run has left its last line by then.
TEST(RunCommit, QuietTellsEachOutputNotPutInPlaceAtItsOwnLine) {
  struct Case {
    std::string failing;
    std::string told;
  };
  for (const Case& c : std::vector<Case>{
           {"", ""},
           {"LIST",
            "CFG:2: Unable to replace LIST: No space left on device\n"
            "CFG:1: Unable to replace REP: another file of this run could not be replaced\n"},
           {"REP",
            "CFG:1: Unable to replace REP: No space left on device\n"
            "CFG:2: Unable to replace LIST: another file of this run could not be replaced\n"},
       }) {
    SCOPED_TRACE(c.failing.empty() ? "all put in place" : c.failing + " cannot be put in place");
    MemoryConsole console;
    MemoryFileSystem fs;
    fs.add("CFG", crlf("/E REP\nLIST\na/FILES.BBS\n/\"a last line\"\n"));
    fs.add("a/FILES.BBS", crlf("NEW.ZIP new\n"));
    fs.add_sized("a/NEW.ZIP", 7, 0);
    if (!c.failing.empty()) fs.fail_commit(c.failing);
    RunRequest request;
    request.config = "CFG";
    request.quiet = true;
    EXPECT_EQ(run(console, fs, request), c.failing.empty() ? kExitOk : kExitWriteFailure);
    EXPECT_EQ(console.text(), c.told);
  }
}

}  // namespace
}  // namespace talvo::driver
