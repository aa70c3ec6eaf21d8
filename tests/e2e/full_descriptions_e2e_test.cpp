// --full-descriptions on a real tree: the continuation lines of an entry,
// indented as FidoNet lists write them or marked with '|' or '+',
// written under the entry in each description style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "text/join.h"

namespace talvo {
namespace {

using testing::crlf;
using testing::TempDir;

// The indent of a continuation with the default layout (name column 12 and
// the 20 columns of size and date).
const std::string I(32, ' ');

// TOOLS.ZIP and NEW.ZIP are there, GONE.ARJ is missing. TOOLS.ZIP goes on
// with an indented line longer than the room of 48 columns, an empty marked
// line, and two marked lines; "Scanned by the sysop" is no continuation.
const std::string kList = crlf(
    "TOOLS.ZIP  Disk tools\n"
    "                                 Copies, compares and verifies floppy disks in a single pass with a log\n"
    "                               |\n"
    "                               | by J. Smith\n"
    "                               +   Shareware\n"
    "Scanned by the sysop\n"
    "GONE.ARJ   Old archive\n"
    "           | still described here\n"
    "NEW.ZIP    New tool\n"
    "                                 with its manual\n");

struct Written {
  testing::RunResult run;
  std::string listing;
  std::string report;
};

Written run_on_list(const std::string& parameters, const std::vector<std::string>& options) {
  TempDir dir;
  dir.write("talvo.cfg", crlf(text::join({parameters, "/E EXCEPT.TXT\nLIST.TXT\nAREA\\FILES.BBS\n"})));
  dir.write("AREA/FILES.BBS", kList);
  dir.make_file("AREA/TOOLS.ZIP", 123456, "1994-03-07 12:00");
  dir.make_file("AREA/NEW.ZIP", 42, "2020-06-01 12:00");
  std::vector<std::string> args = options;
  args.push_back("talvo.cfg");
  Written w;
  w.run = testing::run_talvo(args, dir.path());
  w.listing = dir.read("LIST.TXT");
  w.report = dir.read("EXCEPT.TXT");
  return w;
}

const std::string kTools = "TOOLS.ZIP      123456 07-03-94  Disk tools\n";
const std::string kGone = "GONE.ARJ               Offline  Old archive\n";
const std::string kNew = "NEW.ZIP            42 01-06-20  New tool\n";

TEST(FullDescriptions, EachStyleLaysOutEveryContinuationOnItsOwnLines) {
  struct Case {
    std::string style;
    std::string first_continuation;  // the 70-character line, laid out
  };
  for (const Case& c : std::vector<Case>{
           {"Long", I + "Copies, compares and verifies floppy disks in a single pass with a log\n"},
           {"Hyphenated",
            I + "Copies, compares and verifies floppy disks in a-\n" + I + " single pass with a log\n"},
           {"Truncated", I + "Copies, compares and verifies floppy disks in a \n"},
           {"Wrapped", I + "Copies, compares and verifies floppy disks in a \n" + I + "single pass with a log\n"},
       }) {
    Written w = run_on_list(text::join({"/D ", c.style, "\n/O\n"}), {"--full-descriptions"});
    EXPECT_EQ(w.run.exit_code, 0) << w.run.err;
    // The empty marked line writes nothing; marks and leading blanks go;
    // the offline entry gets its continuation too.
    EXPECT_EQ(w.listing, crlf(text::join({kTools, c.first_continuation, I, "by J. Smith\n", I, "Shareware\n", kGone,
                                          I, "still described here\n", kNew, I, "with its manual\n", "\n\n"})))
        << c.style;
  }
}

TEST(FullDescriptions, WithAllLinesContinuationsAreNotCopiedAgain) {
  Written w = run_on_list("/A\n", {"--full-descriptions"});
  EXPECT_EQ(w.run.exit_code, 0) << w.run.err;
  // GONE.ARJ is not shown (no offline entries), and neither is its continuation.
  EXPECT_EQ(w.listing, crlf(text::join({kTools, I, "Copies, compares and verifies floppy disks in a single pass with a log\n",
                                        I, "by J. Smith\n", I, "Shareware\n", "Scanned by the sysop\n", kNew, I,
                                        "with its manual\n", "\n\n"})));
}

TEST(FullDescriptions, WithoutTheOptionTheListingIsAsBefore) {
  struct Case {
    std::string parameters;
    std::string listing;
  };
  for (const Case& c : std::vector<Case>{
           {"/O\n", text::join({kTools, kGone, kNew, "\n\n"})},
           {"/A\n", text::join({kTools,
                                "                                 Copies, compares and verifies floppy disks in a "
                                "single pass with a log\n",
                                "                               |\n", "                               | by J. Smith\n",
                                "                               +   Shareware\n", "Scanned by the sysop\n",
                                "           | still described here\n", kNew,
                                "                                 with its manual\n", "\n\n"})},
       }) {
    Written w = run_on_list(c.parameters, {});
    EXPECT_EQ(w.run.exit_code, 0) << w.run.err;
    EXPECT_EQ(w.listing, crlf(c.listing)) << c.parameters;
  }
}

TEST(FullDescriptions, TheExceptionReportIsUnchanged) {
  for (const std::string parameters : {"/O\n", "/A\n/D Wrapped\n"}) {
    Written plain = run_on_list(parameters, {});
    Written full = run_on_list(parameters, {"--full-descriptions"});
    EXPECT_NE(plain.report.find("GONE.ARJ"), std::string::npos) << parameters;
    EXPECT_EQ(full.report, plain.report) << parameters;
  }
}

TEST(FullDescriptions, NewFilesShowOnlyTheContinuationsOfTheirEntries) {
  Written w = run_on_list("/A\n", {"--full-descriptions", "--since", "2000-01-01"});
  EXPECT_EQ(w.run.exit_code, 0) << w.run.err;
  EXPECT_EQ(w.listing, crlf(text::join({kNew, I, "with its manual\n", "\n\n"})));
}

}  // namespace
}  // namespace talvo
