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
  EXPECT_NE(r.err.find("Unable to create HTML site index NOPE/index.html: No such file or directory\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Processing"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.exists("OUT.TXT"));
  EXPECT_FALSE(dir.exists("NOPE"));
}

// The site's directory is reached as any output is: through no symbolic
// link that another user owns. The run then writes nothing, and the
// directory the link points at stays as it was.
TEST(Site, ALinkOfAnotherUserToTheDirectoryIsNotFollowed) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: links that belong to another user";
  TempDir dir;
  make_areas(dir, 1);
  dir.mkdir("real");
  dir.mkdir("pub");
  ASSERT_EQ(chown((dir / "pub").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(symlink("../real", (dir / "pub/SITE").c_str()), 0);
  ASSERT_EQ(lchown((dir / "pub/SITE").c_str(), kNobody, kNobody), 0);
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\n"));
  RunResult r = run_talvo({"--html-dir", "pub/SITE", "cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("Refusing to follow pub/SITE: a symbolic link owned by nobody"), std::string::npos) << r.err;
  EXPECT_EQ(entries(dir / "real"), std::vector<std::string>{});
  EXPECT_FALSE(dir.exists("OUT.TXT"));
  EXPECT_EQ(entries(dir / "pub"), std::vector<std::string>{"SITE"});
}

// A page, the index included, is never written through a link, whoever owns
// it: the link is replaced by the page, and what it points at stays as it
// was. Stale pages are looked for in the site's own directory, not where a
// link in it leads.
TEST(Site, ALinkWhereAPageGoesIsReplacedNotFollowed) {
  struct Case {
    std::string what;
    std::string link;    // in SITE
    std::string target;  // what it points at
    bool nobodys;        // the link belongs to nobody
  };
  const std::vector<Case> cases = {
      {"the index, to another directory's index", "index.html", "../other/index.html", false},
      {"a page, to a file outside", "area-1.html", "../victim.html", false},
      {"the index, another user's link", "index.html", "../victim.html", true},
      {"a page, another user's link", "area-1.html", "../victim.html", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.nobodys && !running_as_root()) continue;
    TempDir dir;
    make_areas(dir, 1);
    dir.mkdir("SITE");
    dir.write("victim.html", "someone's own\n");
    for (const char* page : {"index.html", "area-2.html", "area-3.html", "area-4.html", "area-5.html"}) {
      dir.write(std::string("other/") + page, "other site's page\n");
    }
    dir.write("SITE/area-3.html", "stale page\n");
    ASSERT_EQ(symlink(c.target.c_str(), (dir / ("SITE/" + c.link)).c_str()), 0);
    if (c.nobodys) {
      ASSERT_EQ(lchown((dir / ("SITE/" + c.link)).c_str(), kNobody, kNobody), 0);
    }
    dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\n"));
    RunResult r = run_talvo({"--html-dir", "SITE", "cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(lstat((dir / ("SITE/" + c.link)).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link is replaced by the page";
    EXPECT_EQ(dir.read("victim.html"), "someone's own\n");
    for (const std::string& page : entries(dir / "other")) {
      EXPECT_EQ(dir.read("other/" + page), "other site's page\n") << page;
    }
    EXPECT_EQ(entries(dir / "SITE"), (std::vector<std::string>{"area-1.html", "index.html"}));
  }
}

// A stale page goes only when it is exactly what an earlier run wrote: a
// regular file of one link that this run neither read nor wrote. A file of
// the run named like a page (the listing, a feed, the report, the
// configuration and what it includes), whatever path names it, is kept and
// told.
TEST(Site, OnlyAnEarlierRunsOwnStalePagesAreRemoved) {
  struct Case {
    std::string what;
    std::vector<std::string> args;  // before the configuration's name
    std::string config_name;
    std::string config;        // its lines, \n for each line end
    std::string kept;          // in SITE, told as kept
    std::string kept_holds;    // found in the kept file afterwards
  };
  const std::vector<Case> cases = {
      {"the listing", {}, "cfg", "SITE\\area-9.html\nA/FILES.BBS \"A\"\n", "area-9.html", "F1.ZIP"},
      {"the JSON feed", {"--json", "./SITE/area-4.html"}, "cfg", "OUT.TXT\nA/FILES.BBS \"A\"\n", "area-4.html",
       "\"catalogue\""},
      {"the exception report", {}, "cfg", "OUT.TXT\n/E SITE/area-3.html\nA/FILES.BBS \"A\"\n", "area-3.html",
       "GONE.ZIP"},
      {"the configuration", {}, "SITE/area-6.html", "OUT.TXT\nA/FILES.BBS \"A\"\n", "area-6.html", "OUT.TXT"},
      {"an included file", {}, "cfg", "OUT.TXT\n/I SITE/area-5.html\nA/FILES.BBS \"A\"\n", "area-5.html",
       "included text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_areas(dir, 1);
    dir.write("A/FILES.BBS", crlf("F1.ZIP file number 1\nGONE.ZIP not there\n"));
    dir.mkdir("SITE");
    dir.write("SITE/area-5.html", "included text\n");
    dir.write("SITE/area-7.html", "stale page\n");
    dir.write(c.config_name, crlf(c.config));
    std::vector<std::string> args = {"--html-dir", "SITE"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(c.config_name);
    RunResult r = run_talvo(args, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(dir.exists("SITE/" + c.kept)) << r.err;
    EXPECT_NE(dir.read("SITE/" + c.kept).find(c.kept_holds), std::string::npos);
    EXPECT_NE(r.err.find("Keeping the old page SITE/" + c.kept + ": this run reads or writes it\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(dir.exists("SITE/area-7.html")) << "a stale page of TALVO's own goes";
  }
}

// A stale page of more than one link, or another user's in a sticky
// directory, is kept and told, even by root.
TEST(Site, AStalePageOfSeveralLinksOrAnotherUsersInAStickyDirectoryIsKept) {
  TempDir dir;
  make_areas(dir, 1);
  dir.mkdir("SITE");
  dir.write("SITE/area-2.html", "linked\n");
  ASSERT_EQ(link((dir / "SITE/area-2.html").c_str(), (dir / "kept.html").c_str()), 0);
  const bool root = running_as_root();
  if (root) {
    ASSERT_EQ(chmod((dir / "SITE").c_str(), 01777), 0);
    dir.write("SITE/area-3.html", "nobody's page\n");
    ASSERT_EQ(chown((dir / "SITE/area-3.html").c_str(), kNobody, kNobody), 0);
  }
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\n"));
  RunResult r = run_talvo({"--quiet", "--html-dir", "SITE", "cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("cfg: Keeping the old page SITE/area-2.html: it has 2 links\n"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("SITE/area-2.html"), "linked\n");
  if (root) {
    EXPECT_NE(r.err.find("cfg: Keeping the old page SITE/area-3.html: it belongs to nobody\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(dir.read("SITE/area-3.html"), "nobody's page\n");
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

// Each page is staged beside its place until the run puts them all in place
// by rename, holding no descriptor once written: a site of many more pages
// than the run may open descriptors is written all the same, each page a new
// file where one stood before, and nothing of the staging is left.
TEST(Site, MorePagesThanTheRunMayOpenDescriptorsGoInPlaceByRename) {
  TempDir dir;
  std::string config = "OUT.TXT\r\n";
  constexpr int kAreas = 300;
  for (int i = 1; i <= kAreas; ++i) {
    std::string area("A");
    area.append(std::to_string(i));
    dir.write(area + "/FILES.BBS", crlf("X.ZIP x\n"));
    dir.write(area + "/X.ZIP", "x");
    config += area + "/FILES.BBS\r\n";
  }
  dir.write("cfg", config);
  dir.mkdir("SITE");
  std::vector<ino_t> before;
  for (int i = 1; i <= kAreas; i += 37) {
    const std::string page = "SITE/area-" + std::to_string(i) + ".html";
    dir.write(page, "old page\n");
    struct stat st {};
    ASSERT_EQ(stat((dir / page).c_str(), &st), 0);
    before.push_back(st.st_ino);
  }
  RunResult r = run_shell("ulimit -n 64 && \"$TALVO\" --quiet --html-dir SITE cfg", dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(entries(dir / "SITE").size(), kAreas + 1u);
  EXPECT_NE(dir.read("SITE/area-300.html").find("X.ZIP"), std::string::npos);
  for (int i = 1, n = 0; i <= kAreas; i += 37, ++n) {
    const std::string page = "SITE/area-" + std::to_string(i) + ".html";
    struct stat st {};
    ASSERT_EQ(stat((dir / page).c_str(), &st), 0);
    EXPECT_NE(st.st_ino, before[static_cast<std::size_t>(n)]) << page << " was written in place, not renamed";
    EXPECT_NE(dir.read(page).find("X.ZIP"), std::string::npos) << page;
  }
  for (const std::string& name : entries(dir.path())) EXPECT_NE(name.rfind(".talvo-", 0), 0u) << name;
}

// An empty directory name (an unset variable in a cron line) is a slip of
// the command line; a directory that is not there, or that the user may not
// write, is told with its reason before anything is written.
TEST(Site, ADirectoryThatCannotServeEndsTheRunWithItsReason) {
  struct Case {
    std::string what;
    std::string command;  // after "$TALVO"
    std::string told;
  };
  const std::vector<Case> cases = {
      {"an empty name", " --html-dir '' cfg",
       "talvo: --html-dir wants a directory, not an empty name\nTry 'talvo --help' for more information.\n"},
      {"no such directory", " --html-dir NOPE cfg",
       "Unable to create HTML site index NOPE/index.html: No such file or directory"},
      {"a file, not a directory", " --html-dir cfg cfg", "Unable to create HTML site index cfg/index.html: Not a directory"},
      {"a directory the user may not write", " --html-dir RO cfg",
       "Unable to create HTML site index RO/index.html: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool as_nobody = c.what.find("may not write") != std::string::npos;
    if (as_nobody && !running_as_root()) continue;
    TempDir dir;
    make_areas(dir, 1);
    dir.mkdir("RO");
    dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\n"));
    if (as_nobody) {
      ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(chmod((dir / "RO").c_str(), 0555), 0);
    }
    RunResult r = run_shell((as_nobody ? kAsNobody : std::string()) + "\"$TALVO\"" + c.command, dir.path());
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Processing"), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("OUT.TXT"));
    EXPECT_FALSE(dir.exists("index.html"));
    EXPECT_EQ(entries(dir / "RO"), std::vector<std::string>{});
  }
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

// --check tells of a link where a page goes, which a run replaces by the
// page, and follows it no more than the run does.
TEST(Site, CheckTellsALinkWhereAPageGoes) {
  TempDir dir;
  make_areas(dir, 1);
  dir.mkdir("SITE");
  dir.write("victim.html", "someone's own\n");
  ASSERT_EQ(symlink("../victim.html", (dir / "SITE/area-1.html").c_str()), 0);
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\n"));
  RunResult r = run_talvo({"--check", "--html-dir", "SITE", "cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("cfg: warning: HTML site page SITE/area-1.html is a symbolic link: the page takes its place\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Refusing"), std::string::npos) << r.err;
  EXPECT_EQ(dir.read("victim.html"), "someone's own\n");
}

// Where the file system takes a page's name for a file of another letter
// case (a case-folding directory), that page is refused and nothing is put
// in place; elsewhere such a file is no page and is left alone.
TEST(Site, APageThatTheFileSystemTakesForAnotherCasesFileIsRefused) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: mounts a case-folding file system in a namespace of its own";
  TempDir dir;
  make_areas(dir, 1);
  dir.write("cfg", crlf("OUT.TXT\nA/FILES.BBS \"A\"\n"));
  dir.mkdir("mnt");
  dir.write("fold.sh",
            "truncate -s 8M fold.img && mkfs.ext4 -q -O casefold fold.img 2>/dev/null || exit 77\n"
            "mount -o loop fold.img mnt 2>/dev/null || exit 77\n"
            "mkdir mnt/SITE && chattr +F mnt/SITE 2>/dev/null || { umount mnt; exit 77; }\n"
            "echo 'not a page' > mnt/SITE/AREA-1.HTML\n"
            "\"$TALVO\" --html-dir mnt/SITE cfg; echo \"exit $?\"\n"
            "ls mnt/SITE; cat mnt/SITE/AREA-1.HTML\n"
            "umount mnt\n");
  RunResult r = run_shell("PATH=$PATH:/usr/sbin:/sbin unshare -m sh fold.sh", dir.path());
  if (r.exit_code == 77) GTEST_SKIP() << "no case-folding file system could be made here";
  EXPECT_NE(r.out.find("exit 2\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.err.find("Refusing to replace mnt/SITE/area-1.html: this file system takes it for AREA-1.HTML, a file "
                       "of another letter case\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("not a page\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("index.html"), std::string::npos) << "nothing is put in place: " << r.out;
  EXPECT_FALSE(dir.exists("OUT.TXT"));
}

}  // namespace
}  // namespace talvo::testing
