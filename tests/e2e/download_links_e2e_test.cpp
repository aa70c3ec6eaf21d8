// --url DIR=URL: the page and the feed link each found file under DIR to URL
// and the rest of its path as it is on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo {
namespace {

using testing::crlf;
using testing::run_talvo;
using testing::RunResult;
using testing::TempDir;

// Builds a tree whose names differ in letter case from the configuration and the list, so a link
// made from the listed spelling would differ from one made from the path on disk.
void make_tree(const TempDir& dir) {
  // /O lists files that are not on disk too, which keeps MISSING.ZIP in the output; the 24-column
  // name field has room for the longest name, SUB\..\..\outside.zip with 21 characters.
  dir.write("talvo.cfg", crlf("/O\n/F Unix 24\nLIST.TXT\nbbs\\util\\FILES.BBS \"Utilities\"\n"));
  dir.write("bbs/Util/FILES.BBS", crlf("pkz204g.exe   Listed in lower case, on disk in upper\n"
                                       "\"My File&1.zip\" A long name\n"
                                       "SUB\\INNER.ZIP  Under the longer DIR\n"
                                       "SUB\\..\\..\\outside.zip  Outside every DIR\n"
                                       "MISSING.ZIP   Not on disk\n"));
  dir.make_file("bbs/Util/PKZ204G.EXE", 10, "2026-12-01 12:00");
  dir.make_file("bbs/Util/My File&1.zip", 20, "2026-12-01 12:00");
  dir.make_file("bbs/Util/sub/inner.zip", 30, "2026-12-01 12:00");
  // This file exists, so its entry goes without a link because of where it lies:
  // bbs/Util/SUB/../../outside.zip comes down to bbs/outside.zip, above both DIRs.
  dir.make_file("bbs/outside.zip", 40, "2026-12-01 12:00");
}

TEST(DownloadLinks, EachFoundFileUnderADirLinksToItsPathOnDisk) {
  TempDir dir;
  make_tree(dir);
  // DIR in another letter case than on disk, and relative: both are matched
  // as the run reaches the files.
  RunResult r = run_talvo({"--url", "BBS/UTIL=https://files.example/dl", "--url", "bbs/util/sub=/sub", "--html",
                           "page.html", "--json", "feed.json", "talvo.cfg"},
                          dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string page = dir.read("page.html");
  const std::string feed = dir.read("feed.json");
  struct Case {
    // The listed name as each output escapes it: & becomes &amp; in the page, and a backslash is
    // doubled in the feed.
    std::string name_html;
    std::string name_json;
    std::string url;  // empty: no link
  };
  for (const Case& c : std::vector<Case>{
           {"pkz204g.exe", "pkz204g.exe", "https://files.example/dl/PKZ204G.EXE"},
           {"My File&amp;1.zip", "My File&1.zip", "https://files.example/dl/My%20File%261.zip"},
           {"SUB\\INNER.ZIP", "SUB\\\\INNER.ZIP", "/sub/inner.zip"},
           {"SUB\\..\\..\\outside.zip", "SUB\\\\..\\\\..\\\\outside.zip", ""},
           {"MISSING.ZIP", "MISSING.ZIP", ""},
       }) {
    const std::string json_name = "{\"kind\": \"file\", \"name\": \"" + c.name_json + "\"";
    const std::size_t at = feed.find(json_name);
    ASSERT_NE(at, std::string::npos) << c.name_json;
    // An item of the feed ends with its line; cutting there keeps the "url" of a later item from
    // counting for this one.
    const std::string item = feed.substr(at, feed.find('\n', at) - at);
    if (c.url.empty()) {
      EXPECT_EQ(page.find("\">" + c.name_html + "</a>"), std::string::npos) << c.name_html;
      // The plain cell has to be there as well, or a row left out altogether would pass for one
      // without a link.
      EXPECT_NE(page.find("<td class=\"name\">" + c.name_html + "</td>"), std::string::npos) << c.name_html;
      EXPECT_EQ(item.find("\"url\""), std::string::npos) << item;
    } else {
      EXPECT_NE(page.find("<td class=\"name\"><a href=\"" + c.url + "\">" + c.name_html + "</a></td>"),
                std::string::npos)
          << c.name_html;
      EXPECT_NE(item.find("\"url\": \"" + c.url + "\""), std::string::npos) << item;
    }
  }
  // The listing knows nothing of links.
  EXPECT_EQ(dir.read("LIST.TXT").find("http"), std::string::npos);
}

// The same tree runs to its end in the test above, so the URL is what stops this run.
TEST(DownloadLinks, AUrlThatIsNoHttpHttpsOrRelativeUrlStopsTheRunBeforeAnythingIsOpened) {
  TempDir dir;
  make_tree(dir);
  RunResult r = run_talvo({"--url", "bbs=javascript:alert(1)", "--html", "page.html", "talvo.cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  // The whole of stderr is compared, so a warning from a run that had begun would fail here too.
  EXPECT_EQ(r.err,
            "talvo: --url wants DIR=URL with an http, https or relative URL, not 'bbs=javascript:alert(1)'\n"
            "Try 'talvo --help' for more information.\n");
  EXPECT_FALSE(dir.exists("page.html"));
  EXPECT_FALSE(dir.exists("LIST.TXT"));
}

}  // namespace
}  // namespace talvo
