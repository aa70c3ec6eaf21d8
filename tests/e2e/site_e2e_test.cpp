// The site of --html-dir, from the built talvo binary: its pages, how an
// area is split, what becomes of the files already in its directory, and a
// run that fails or meets a planted link.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

constexpr unsigned kNobody = 65534;
const std::string kAsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Area A with files F1.ZIP ... Fn.ZIP of 100 bytes each, area B with one.
void make_areas(const TempDir& dir, int files_in_a) {
  std::string list;
  for (int i = 1; i <= files_in_a; ++i) {
    std::string name("F");
    name.append(std::to_string(i)).append(".ZIP");
    list += name + " file number " + std::to_string(i) + "\r\n";
    dir.write("A/" + name, std::string(100, 'x'));
  }
  dir.write("A/FILES.BBS", list);
  dir.write("B/FILES.BBS", crlf("ONLY.ZIP the one file\n"));
  dir.write("B/ONLY.ZIP", "1234");
}

// Every file of the directory with its contents.
std::map<std::string, std::string> contents_of(const TempDir& dir, const std::string& sub) {
  std::map<std::string, std::string> all;
  for (const std::string& name : entries(dir / sub)) all[name] = dir.read(sub + "/" + name);
  return all;
}

// 2,000 entries make one page, 2,001 two; the index counts each area's
// files and links its first page, and each page counts its own rows.
TEST(Site, AnAreaGoesOnPagesOfTwoThousandEntries) {
  struct Case {
    int files;
    std::vector<std::string> pages;
  };
  for (const Case& c : {Case{2000, {"area-1.html", "area-2.html", "index.html"}},
                        Case{2001, {"area-1-2.html", "area-1.html", "area-2.html", "index.html"}}}) {
    SCOPED_TRACE(c.files);
    TempDir dir;
    make_areas(dir, c.files);
    dir.mkdir("SITE");
    dir.write("cfg", crlf("OUT.TXT\n/\"Welcome to the <BBS>\nA/FILES.BBS \"Area A\"\nB/FILES.BBS \"Area B\"\n"));
    RunResult r = run_talvo({"--html-dir", "SITE", "--title", "Test BBS", "cfg"}, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("Creating HTML site index SITE/index.html\n"), std::string::npos) << r.err;
    EXPECT_EQ(entries(dir / "SITE"), c.pages);
    const std::string index = dir.read("SITE/index.html");
    EXPECT_NE(index.find("<h1>Test BBS</h1>"), std::string::npos);
    EXPECT_NE(index.find("<strong>" + std::to_string(c.files + 1) + "</strong> files"), std::string::npos);
    EXPECT_NE(index.find("Welcome to the &lt;BBS&gt;"), std::string::npos);
    EXPECT_NE(index.find("<a href=\"area-1.html\">Area A</a> <span class=\"count\">" + std::to_string(c.files) +
                         " files</span>"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("<a href=\"area-2.html\">Area B</a> <span class=\"count\">1 file</span>"), std::string::npos);
    const std::string first = dir.read("SITE/area-1.html");
    EXPECT_EQ(count(first, "<tr class=\"entry"), 2000u);
    EXPECT_NE(first.find("<main data-files=\"2000\">"), std::string::npos);
    EXPECT_EQ(count(first, "F2000.ZIP"), 1u);
    EXPECT_EQ(first.find("F2001.ZIP"), std::string::npos);
    EXPECT_EQ(count(dir.read("SITE/area-2.html"), "<tr class=\"entry"), 1u);
    if (c.files == 2001) {
      const std::string second = dir.read("SITE/area-1-2.html");
      EXPECT_EQ(count(second, "<tr class=\"entry"), 1u);
      EXPECT_NE(second.find("F2001.ZIP"), std::string::npos);
      EXPECT_NE(first.find("<a href=\"area-1-2.html\" rel=\"next\">"), std::string::npos);
      EXPECT_NE(second.find("<a href=\"area-1.html\" rel=\"prev\">"), std::string::npos);
    }
    // The single page is not asked for, and the listing is as ever.
    EXPECT_FALSE(dir.exists("SITE/../page.html"));
    EXPECT_TRUE(dir.exists("OUT.TXT"));
  }
}

// A smaller catalogue leaves fewer pages: those of the earlier run go, after
// the new ones are in place; what the run does not write stays, whatever its
// name. Both outputs may be asked for at once, the single page even in the
// site's directory.
TEST(Site, PagesOfAnEarlierLargerCatalogueAreRemovedAndNothingElse) {
  TempDir dir;
  make_areas(dir, 3);
  dir.mkdir("SITE");
  for (const char* old : {"area-1-2.html", "area-3.html", "area-12-4.html", "index.html"}) {
    dir.write(std::string("SITE/") + old, "old page\n");
  }
  const std::vector<std::string> foreign = {"area-notes.html", "area-01.html", "area-1-1.html", "Area-5.html",
                                            "style.css", "area-4.html.bak"};
  for (const std::string& name : foreign) dir.write("SITE/" + name, "not TALVO's\n");
  dir.mkdir("SITE/area-6.html");
  dir.write("elsewhere.html", "kept\n");
  ASSERT_EQ(symlink("../elsewhere.html", (dir / "SITE/area-7.html").c_str()), 0);
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\nB/FILES.BBS \"B\"\n"));
  dir.write("SITE/area-9.html", "old page, the single page now\n");
  RunResult r = run_talvo({"--html-dir", "SITE/", "--html", "SITE/area-9.html", "cfg"}, dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> expected = {"Area-5.html",     "area-01.html", "area-1-1.html", "area-1.html",
                                       "area-2.html",     "area-4.html.bak", "area-6.html", "area-7.html",
                                       "area-9.html",     "area-notes.html", "index.html",  "style.css"};
  EXPECT_EQ(entries(dir / "SITE"), expected);
  for (const std::string& name : foreign) EXPECT_EQ(dir.read("SITE/" + name), "not TALVO's\n") << name;
  EXPECT_EQ(dir.read("elsewhere.html"), "kept\n");
  EXPECT_NE(dir.read("SITE/index.html"), "old page\n");
  // The single page, named like a page of the site, is no stale page.
  EXPECT_NE(dir.read("SITE/area-9.html").find("F3.ZIP"), std::string::npos);
}

// A run that fails puts nothing in place and removes nothing: the old site
// stays as it was, with no temporary file left in its directory.
TEST(Site, AFailedRunLeavesTheOldSiteAsItWas) {
  TempDir dir;
  make_areas(dir, 2001);
  dir.mkdir("SITE");
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\nB/FILES.BBS \"B\"\n"));
  ASSERT_EQ(run_talvo({"--html-dir", "SITE", "cfg"}, dir.path()).exit_code, 0);
  const std::map<std::string, std::string> before = contents_of(dir, "SITE");
  ASSERT_EQ(before.size(), 4u);
  // Smaller, and refused a report at its last line: a run that writes nothing.
  dir.write("cfg", crlf("OUT.TXT\nB/FILES.BBS \"B\"\n/E B/FILES.BBS\n"));
  RunResult r = run_talvo({"--html-dir", "SITE", "cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(contents_of(dir, "SITE"), before);
}

// The directory must be there: a run without it creates nothing at all.
TEST(Site, AMissingDirectoryEndsTheRunBeforeAnythingIsWritten) {
  TempDir dir;
  make_areas(dir, 1);
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\n"));
  RunResult r = run_talvo({"--html-dir", "NOPE", "cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Unable to create HTML site index NOPE/index.html\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Processing"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.exists("OUT.TXT"));
  EXPECT_FALSE(dir.exists("NOPE"));
}

// The site's directory and its pages are reached as any output is: through
// no symbolic link that another user owns. The run then writes nothing, and
// the file the link points at stays as it was.
TEST(Site, ALinkOfAnotherUserIsNotFollowed) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: links that belong to another user";
  struct Case {
    std::string what;
    std::string link;    // made in pub, owned by nobody
    std::string target;  // what it points at
    std::string site;
    int exit_code;
  };
  for (const Case& c : {Case{"the directory", "pub/SITE", "../real", "pub/SITE", 1},
                        Case{"the index", "pub/index.html", "../victim.html", "pub", 1},
                        Case{"a page", "pub/area-1.html", "../victim.html", "pub", 2}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_areas(dir, 1);
    dir.mkdir("real");
    dir.mkdir("pub");
    ASSERT_EQ(chown((dir / "pub").c_str(), kNobody, kNobody), 0);
    dir.write("victim.html", "root's own\n");
    ASSERT_EQ(symlink(c.target.c_str(), (dir / c.link).c_str()), 0);
    ASSERT_EQ(lchown((dir / c.link).c_str(), kNobody, kNobody), 0);
    dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\n"));
    RunResult r = run_talvo({"--html-dir", c.site, "cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find("a symbolic link owned by nobody"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("victim.html"), "root's own\n");
    EXPECT_EQ(entries(dir / "real"), std::vector<std::string>{});
    EXPECT_FALSE(dir.exists("OUT.TXT"));
    std::vector<std::string> left = entries(dir / "pub");
    EXPECT_EQ(left, std::vector<std::string>{c.link.substr(4)});
  }
}

// Run as an unprivileged user, a page that user may not remove (another's,
// in a sticky directory) is told and fails the run; the new site is in
// place all the same.
TEST(Site, AStalePageThatMayNotBeRemovedIsTold) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: a file of another user, and a run as nobody";
  TempDir dir;
  make_areas(dir, 1);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  dir.mkdir("SITE");
  ASSERT_EQ(chmod((dir / "SITE").c_str(), 01777), 0);
  dir.write("SITE/area-5.html", "root's old page\n");
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\n"));
  ASSERT_EQ(chmod((dir / "cfg").c_str(), 0644), 0);
  ASSERT_EQ(chmod((dir / "A").c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir / "B").c_str(), 0755), 0);
  RunResult r = run_shell(kAsNobody + "\"$TALVO\" --html-dir SITE cfg", dir.path());
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find("Unable to remove the old page SITE/area-5.html: Operation not permitted\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.read("SITE/area-5.html"), "root's old page\n");
  EXPECT_NE(dir.read("SITE/index.html").find("area-1.html"), std::string::npos);
  EXPECT_NE(dir.read("SITE/area-1.html").find("F1.ZIP"), std::string::npos);
}

// Each page is kept, staged, until the run puts them all in place: a site
// of more pages than the descriptors that a run starts with allow is
// written all the same.
TEST(Site, MorePagesThanTheSoftDescriptorLimitAllows) {
  TempDir dir;
  std::string config = "OUT.TXT\r\n";
  for (int i = 1; i <= 150; ++i) {
    std::string area("A");
    area.append(std::to_string(i));
    dir.write(area + "/FILES.BBS", crlf("X.ZIP x\n"));
    dir.write(area + "/X.ZIP", "x");
    config += area + "/FILES.BBS\r\n";
  }
  dir.write("cfg", config);
  dir.mkdir("SITE");
  RunResult r = run_shell("ulimit -Sn 128 && \"$TALVO\" --quiet --html-dir SITE cfg", dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(entries(dir / "SITE").size(), 151u);
  EXPECT_TRUE(dir.exists("SITE/area-150.html"));
}

// --check judges the site's index and each page as a run would make them,
// and writes nothing.
TEST(Site, CheckTellsTheSiteAndWritesNothing) {
  TempDir dir;
  make_areas(dir, 2001);
  dir.mkdir("SITE");
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\n"));
  RunResult r = run_talvo({"--check", "--html-dir", "SITE", "cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"index.html", "area-1.html", "area-1-2.html"}) {
    EXPECT_NE(r.err.find(std::string("/SITE/") + name + ", a new file"), std::string::npos) << name << r.err;
  }
  EXPECT_EQ(entries(dir / "SITE"), std::vector<std::string>{});
  RunResult missing = run_talvo({"--check", "--html-dir", "NOPE", "cfg"}, dir.path());
  EXPECT_EQ(missing.exit_code, 1);
  // Told once for the site, with its pages, not once a page.
  EXPECT_NE(missing.err.find("cfg: warning: HTML site directory NOPE (" + dir.path() +
                             "/NOPE): No such file or directory; its index and 2 pages cannot be created\n"),
            std::string::npos)
      << missing.err;
  EXPECT_EQ(missing.err.find("HTML site page"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace talvo::testing
