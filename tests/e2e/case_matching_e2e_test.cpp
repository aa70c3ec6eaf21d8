// Listed names are found on disk whatever the letter case of either.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "support/e2e.h"
#include "support/entry_line.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

TEST(CaseMatching, NamesMatchWithoutRegardToCase) {
  TempDir dir;
  dir.write("Bbs/Util/files.bbs", crlf("TOOLS.ZIP tools\nreadme.TXT read me\nNone.zip missing\n"));
  dir.make_file("Bbs/Util/tools.zip", 10, "2020-02-02 10:00");
  dir.make_file("Bbs/Util/ReadMe.txt", 20, "2020-02-03 10:00");
  dir.write("cfg", crlf("/O\nOUT.TXT\nC:\\BBS\\UTIL\\FILES.BBS \"Util\"\n"));
  RunResult r = run_talvo({"--drive", "c=" + dir.path(), "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The listing shows the names as the FILES.BBS wrote them.
  EXPECT_EQ(dir.read("OUT.TXT"), crlf("\n\n----------\n   Util\n----------\n\n"
                                      "TOOLS.ZIP          10 02-02-20  tools\n"
                                      "readme.TXT         20 03-02-20  read me\n"
                                      "None.zip               Offline  missing\n\n\n"));
  EXPECT_NE(r.err.find("Processing " + dir.path() + "/BBS/UTIL/FILES.BBS\n"), std::string::npos) << r.err;
}

// Runs of names in another case than on disk (all upper, all lower or
// mixed there), runs of names as they are, and missing names follow one
// another in an area: each is found as on its own, whichever way the run
// before it was looked up; so in an area where some files have a twin whose
// name differs only in case. On the writer's thread and on the lookup threads.
TEST(CaseMatching, RunsOfEitherCaseAreFoundAlike) {
  TempDir dir;
  std::string config = "/O\r\nOUT.TXT\r\n";
  std::string expected;
  for (const bool with_twins : {false, true}) {
    const std::string area = with_twins ? "B" : "A";
    std::string list;
    int size = 1;
    auto entry = [&](const std::string& listed, const std::string& on_disk, int shown_size) {
      list += listed + " d\r\n";
      if (!on_disk.empty()) dir.make_file(area + "/" + on_disk, size, "2012-12-12 12:00");
      expected += entry_line(listed, shown_size > 0 ? shown_size : -1, "12-12-12", "d");
      ++size;
    };
    auto twins = [&](int n) {
      // Two files that fold alike: the one written so wins, else the first in byte order.
      std::string upper = text::join({"TWIN", std::to_string(n), ".ZIP"});
      std::string lower = text::join({"twin", std::to_string(n), ".zip"});
      dir.make_file(area + "/" + upper, 100 + n, "2012-12-12 12:00");
      dir.make_file(area + "/" + lower, 200 + n, "2012-12-12 12:00");
      for (const auto& [listed, shown] : std::vector<std::pair<std::string, int>>{
               {text::join({"Twin", std::to_string(n), ".Zip"}), 100 + n}, {lower, 200 + n}, {upper, 100 + n}}) {
        list += listed + " d\r\n";
        expected += entry_line(listed, shown, "12-12-12", "d");
      }
    };
    for (int round = 0; round < 30; ++round) {
      const int runs[] = {3, 12, 1, 9, 4};
      for (int k = 0; k < runs[round % 5]; ++k) {
        // Listed in upper case; on disk as listed, in lower case, or (now
        // and then) with only its first letter upper.
        std::string name = text::join({"R", std::to_string(round), "N", std::to_string(k), ".ZIP"});
        std::string on_disk = name;
        if (round % 2 == 0) {
          for (char& c : on_disk) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (k % 4 == 3) on_disk[0] = 'R';
        }
        entry(name, on_disk, size);
        if (k == 1 && round % 3 == 0) entry(text::join({"GONE", std::to_string(round), ".ZIP"}), "", 0);
      }
      if (with_twins && round % 5 == 0) twins(round);
    }
    dir.write(area + "/FILES.BBS", list);
    config += area + "/FILES.BBS\r\n";
  }
  dir.write("cfg", config);
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    RunResult r = run_talvo({"--jobs", jobs, "cfg"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("OUT.TXT"), expected + "\r\n\r\n");
  }
}

}  // namespace
}  // namespace talvo::testing
