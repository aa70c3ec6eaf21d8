// No run destroys an operator's file: nothing the run reads is replaced, a
// replaced file keeps its owner, group, links and attributes, a failed or
// stopped run leaves every old file whole, no planted link is followed, and
// memory stays bounded. Cases where permissions matter run as unprivileged
// users (setpriv), since the tests themselves run as root; run as anyone
// else, those cases are skipped.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/area_dat_writer.h"
#include "text/join.h"
#include "support/e2e.h"

namespace talvo::testing {
namespace {

const std::string kOldListing = "old listing\r\n";
const std::string kOldReport = "old report\r\n";
const std::string kNewListing = "ONE.ZIP             1 01-01-01  one\r\n\r\n\r\n";
const std::string kNewReport = "GONE.ZIP               Offline  gone\r\n\r\n\r\n";

constexpr unsigned kNobody = 65534;
constexpr unsigned kShared = 4242;  // a group such as "bbs"

// The command prefix that runs what follows as uid and gid, with only the
// supplementary groups given.
std::string as_user(unsigned uid, unsigned gid, const std::string& groups = "") {
  return text::join({"setpriv --reuid=", std::to_string(uid), " --regid="}) + std::to_string(gid) +
         (groups.empty() ? std::string(" --clear-groups ") : " --groups=" + groups + " ");
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// 200 KB of text to include: more than a small file-size limit allows.
std::string big_text() {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += std::string(98, 'x') + "\r\n";
  return text;
}

// A tree reachable by every user: one area with a file present and one
// missing, the old listing and report, the configuration.
void make_tree(const TempDir& dir, const std::string& config) {
  chmod(dir.path().c_str(), 0755);
  dir.write("A/FILES.BBS", "ONE.ZIP one\r\nGONE.ZIP gone\r\n");
  dir.make_file("A/ONE.ZIP", 1, "2001-01-01 00:00");
  dir.write("OUT.TXT", kOldListing);
  dir.write("REP.TXT", kOldReport);
  dir.write("cfg", config);
}

// Temporary files left anywhere in the tree.
std::vector<std::string> temporary_files(const std::string& dir) {
  std::vector<std::string> found;
  for (const std::string& name : entries(dir)) {
    std::string path = dir + "/" + name;
    if (name.rfind(".talvo-", 0) == 0) found.push_back(path);
    struct stat st = stat_of(path);
    if (S_ISDIR(st.st_mode)) {
      for (const std::string& inner : temporary_files(path)) found.push_back(inner);
    }
  }
  return found;
}

TEST(Safety, NothingTheRunReadsIsReplaced) {
  struct Case {
    std::string what;
    std::function<void(const TempDir&)> setup;
    std::string config;
    int exit_code;
    std::vector<std::string> told;
    std::string kept;  // the file that must stay byte for byte
  };
  const std::string never = ": a FILES.BBS or AREA.DAT is never replaced\n";
  const std::string reads = ": the run reads it\n";
  auto nothing = [](const TempDir&) {};
  const std::vector<Case> cases = {
      {"a configuration that forgot its listing line", nothing, "/W 79\r\nA\\FILES.BBS\r\n", 1,
       {"Refusing to replace A\\FILES.BBS" + never, "\nUnable to create output file A\\FILES.BBS\n\n"}, "A/FILES.BBS"},
      {"an absolute host path on the listing line, taken for a parameter line", nothing,
       "/W 79\r\n/srv/bbs/ALLFILES.TXT\r\nA\\FILES.BBS \"Utilities\"\r\n", 1,
       {"Line 2: /srv/bbs/ALLFILES.TXT is read as the parameter /S, not as a host path; write C:/srv/bbs/ALLFILES.TXT "
        "or a relative path\n",
        "Refusing to create A\\FILES.BBS: the listing-file line (line 3) holds a quoted title, as an area line does\n"},
       "A/FILES.BBS"},
      {"a FILES.BBS named in another letter case", nothing, "a/files.bbs\r\nA/FILES.BBS\r\n", 1,
       {"Refusing to replace a/files.bbs" + never}, "A/FILES.BBS"},
      {"an AREA.DAT as the report", [](const TempDir& d) { d.write("AREA.DAT", "areas"); },
       "/E area.dat\r\nOUT.TXT\r\nA/FILES.BBS\r\n", 1,
       {"Refusing to replace area.dat" + never, "Unable to create exception report area.dat\n"}, "AREA.DAT"},
      {"the configuration file as the report", nothing, "/E cfg\r\nOUT.TXT\r\nA/FILES.BBS\r\n", 1,
       {"Refusing to replace cfg" + reads, "Unable to create exception report cfg\n"}, "cfg"},
      {"the configuration file through a symbolic link",
       [](const TempDir& d) { ASSERT_EQ(symlink("cfg", (d / "LINK.TXT").c_str()), 0); },
       "/E REP.TXT\r\nLINK.TXT\r\nA/FILES.BBS\r\n", 1,
       {"Refusing to replace LINK.TXT" + reads, "\nUnable to create output file LINK.TXT\n\n"}, "cfg"},
      {"a listed FILES.BBS through a hard link, as a report of the second pass",
       [](const TempDir& d) { ASSERT_EQ(link((d / "A/FILES.BBS").c_str(), (d / "HARD.TXT").c_str()), 0); },
       "OUT.TXT\r\nA/FILES.BBS\r\n/E HARD.TXT\r\n", 2,
       {"Refusing to replace HARD.TXT" + reads, "Unable to create exception report HARD.TXT\n"}, "A/FILES.BBS"},
      {"a listing included after it was created, in another letter case", nothing,
       "/E REP.TXT\r\nOUT.TXT\r\nA/FILES.BBS\r\n/I out.txt\r\n", 2,
       {"Refusing to replace OUT.TXT" + reads,
        "Unable to replace REP.TXT: another file of this run could not be replaced\n"},
       "OUT.TXT"},
      {"an area file read before the report names it",
       [](const TempDir& d) { d.write("AREAS.BIN", area_record(area_fields("ONE", "A/", "One"))); },
       "OUT.TXT\r\n/B AREAS.BIN\r\n/E areas.bin\r\n", 2, {"Refusing to replace areas.bin" + reads}, "AREAS.BIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_tree(dir, c.config);
    c.setup(dir);
    const std::string before = dir.read(c.kept);
    RunResult r = run_talvo({"cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    for (const std::string& piece : c.told) EXPECT_NE(r.err.find(piece), std::string::npos) << piece << "\n" << r.err;
    EXPECT_EQ(dir.read(c.kept), before);
    EXPECT_EQ(dir.read("OUT.TXT"), kOldListing);
    EXPECT_EQ(dir.read("REP.TXT"), kOldReport);
    EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
  }
}

// The page and the feed are outputs like the listing, and no two outputs of
// a run share a file: the one put in place last would take the other's place.
TEST(Safety, NoTwoOutputsShareAFileAndThePageAndFeedKeepTheInputs) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string config;
    std::string told;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"the report named like the listing", {"cfg"}, "/E out.txt\r\nOUT.TXT\r\nA/FILES.BBS\r\n",
       "Refusing to replace OUT.TXT: another output of this run writes it\n", "OUT.TXT"},
      {"the page named like the listing", {"--html", "OUT.TXT", "cfg"}, "OUT.TXT\r\nA/FILES.BBS\r\n",
       "Refusing to replace OUT.TXT: another output of this run writes it\n", "OUT.TXT"},
      {"the feed named like the report", {"--json", "REP.TXT", "cfg"}, "/E REP.TXT\r\nOUT.TXT\r\nA/FILES.BBS\r\n",
       "Refusing to replace REP.TXT: another output of this run writes it\n", "REP.TXT"},
      {"the feed named like the configuration", {"--json", "cfg", "cfg"}, "OUT.TXT\r\nA/FILES.BBS\r\n",
       "Refusing to replace cfg: the run reads it\n", "cfg"},
      {"the Atom feed named like the listing", {"--atom", "out.txt", "cfg"}, "OUT.TXT\r\nA/FILES.BBS\r\n",
       "Refusing to replace out.txt: another output of this run writes it\n", "OUT.TXT"},
      {"the Atom feed named like the configuration", {"--atom", "cfg", "cfg"}, "OUT.TXT\r\nA/FILES.BBS\r\n",
       "Refusing to replace cfg: the run reads it\n", "cfg"},
      {"the page named like a FILES.BBS", {"--html", "a/files.bbs", "cfg"}, "OUT.TXT\r\nA/FILES.BBS\r\n",
       "Refusing to replace a/files.bbs: a FILES.BBS or AREA.DAT is never replaced\n", "A/FILES.BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_tree(dir, c.config);
    const std::string before = dir.read(c.kept);
    RunResult r = run_talvo(c.args, dir.path());
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_EQ(dir.read(c.kept), before);
    EXPECT_EQ(dir.read("OUT.TXT"), kOldListing);
    EXPECT_EQ(dir.read("REP.TXT"), kOldReport);
    EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
  }
}

// A replaced listing is the same file as before, with its owner, group,
// links and attributes, whoever runs TALVO; the report beside it is replaced
// in the same run.
TEST(Safety, AReplacedListingKeepsOwnerGroupLinksAndAttributes) {
  struct Case {
    std::string what;
    std::function<void(const TempDir&)> setup;  // makes LISTS/OUT.TXT
    std::string user;                            // command prefix; empty: root
    bool same_inode;
  };
  auto owned = [](const TempDir& d, const std::string& rel, unsigned uid, unsigned gid, mode_t mode) {
    ASSERT_EQ(chown((d / rel).c_str(), uid, gid), 0);
    ASSERT_EQ(chmod((d / rel).c_str(), mode), 0);
  };
  const std::vector<Case> cases = {
      {"a directory the user may not write",
       [&](const TempDir& d) {
         d.write("LISTS/OUT.TXT", kOldListing);
         owned(d, "LISTS/OUT.TXT", kNobody, kNobody, 0644);
       },
       as_user(kNobody, kNobody), true},
      {"a group-shared listing replaced by another member of the group",
       [&](const TempDir& d) {
         d.write("LISTS/OUT.TXT", kOldListing);
         owned(d, "LISTS", 0, kShared, 0775);
         owned(d, "LISTS/OUT.TXT", 1000, kShared, 0664);
       },
       as_user(1001, 1001, std::to_string(kShared)), true},
      {"another user's listing in a sticky directory",
       [&](const TempDir& d) {
         d.write("LISTS/OUT.TXT", kOldListing);
         owned(d, "LISTS", 0, 0, 01777);
         owned(d, "LISTS/OUT.TXT", 1000, 1000, 0666);
       },
       as_user(1001, 1001), true},
      {"a listing with a second hard link",
       [](const TempDir& d) {
         d.write("LISTS/OUT.TXT", kOldListing);
         ASSERT_EQ(link((d / "LISTS/OUT.TXT").c_str(), (d / "LISTS/OTHER.TXT").c_str()), 0);
       },
       "", true},
      {"a listing with an extended attribute",
       [](const TempDir& d) {
         d.write("LISTS/OUT.TXT", kOldListing);
         ASSERT_EQ(setxattr((d / "LISTS/OUT.TXT").c_str(), "user.talvo", "kept", 4, 0), 0);
       },
       "", true},
      {"the user's own listing in the user's own directory: renamed",
       [&](const TempDir& d) {
         d.write("LISTS/OUT.TXT", kOldListing);
         owned(d, "LISTS", 1000, 1000, 0755);
         owned(d, "LISTS/OUT.TXT", 1000, 1000, 0640);
       },
       as_user(1000, 1000), false},
  };
  std::string not_run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only root gives files to other users and runs TALVO as them.
    if (!c.user.empty() && !running_as_root()) {
      not_run.append(not_run.empty() ? "" : "; ").append(c.what);
      continue;
    }
    TempDir dir;
    make_tree(dir, "/E R/REP.TXT\r\nLISTS/OUT.TXT\r\nA/FILES.BBS\r\n");
    dir.write("R/REP.TXT", kOldReport);
    ASSERT_EQ(chmod((dir / "R").c_str(), 0777), 0);
    ASSERT_EQ(chmod((dir / "R/REP.TXT").c_str(), 0666), 0);
    c.setup(dir);
    const struct stat before = stat_of(dir / "LISTS/OUT.TXT");
    RunResult r = run_shell(c.user + "\"$TALVO\" cfg", dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("Unable"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("LISTS/OUT.TXT"), kNewListing);
    EXPECT_EQ(dir.read("R/REP.TXT"), kNewReport);
    const struct stat after = stat_of(dir / "LISTS/OUT.TXT");
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (c.same_inode) {
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
    if (before.st_nlink == 2) {
      EXPECT_EQ(dir.read("LISTS/OTHER.TXT"), kNewListing);
    }
    char value[16] = {};
    ssize_t had = getxattr((dir / "LISTS/OUT.TXT").c_str(), "user.talvo", value, sizeof value);
    if (c.what.find("attribute") != std::string::npos) {
      EXPECT_EQ(std::string(value, had > 0 ? static_cast<std::size_t>(had) : 0), "kept");
    }
    EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
  }
  if (!not_run.empty()) GTEST_SKIP() << "needs root: runs TALVO as other users; not run: " << not_run;
}

// A listing that must be written in place (no temporary file can be made
// beside it) and one renamed into place both survive a failed run whole.
TEST(Safety, AFailedRunLeavesEveryOldFileWhole) {
  struct Case {
    std::string what;
    bool in_place;  // LISTS is root's, the listing nobody's, the run nobody's
    std::string command;
    std::string config;
    std::string told;
  };
  const std::string listing_and_report = "/E R/REP.TXT\r\nLISTS/OUT.TXT\r\nA/FILES.BBS\r\n/I BIG.TXT\r\n";
  const std::vector<Case> cases = {
      {"a listing in place, the report's writes fail", true, as_user(kNobody, kNobody) + "\"$TALVO\" cfg",
       "/E /dev/full\r\nLISTS/OUT.TXT\r\nA/FILES.BBS\r\n/I BIG.TXT\r\n", "Unable to write /dev/full\n"},
      {"a listing in place beyond the file-size limit", true,
       "ulimit -f 64 && " + as_user(kNobody, kNobody) + "\"$TALVO\" cfg", listing_and_report,
       "Unable to write LISTS/OUT.TXT\n"},
      {"a renamed listing beyond the file-size limit", false, "ulimit -f 64 && \"$TALVO\" cfg", listing_and_report,
       "Unable to write LISTS/OUT.TXT\n"},
  };
  std::string not_run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.in_place && !running_as_root()) {
      not_run.append(not_run.empty() ? "" : "; ").append(c.what);
      continue;
    }
    TempDir dir;
    make_tree(dir, c.config);
    dir.write("BIG.TXT", big_text());
    dir.write("LISTS/OUT.TXT", kOldListing);
    dir.write("R/REP.TXT", kOldReport);
    ASSERT_EQ(chmod((dir / "R").c_str(), 0777), 0);
    ASSERT_EQ(chmod((dir / "R/REP.TXT").c_str(), 0666), 0);
    if (c.in_place) {
      ASSERT_EQ(chown((dir / "LISTS/OUT.TXT").c_str(), kNobody, kNobody), 0);
    }
    RunResult r = run_shell(c.command, dir.path());
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("LISTS/OUT.TXT"), kOldListing);
    EXPECT_EQ(dir.read("R/REP.TXT"), kOldReport);
    EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
  }
  if (!not_run.empty()) {
    GTEST_SKIP() << "needs root: gives the listing to nobody and runs TALVO as nobody; not run: " << not_run;
  }
}

TEST(Safety, AStoppedRunLeavesAListingWrittenInPlaceWhole) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: gives the listing to nobody and runs TALVO as nobody";
  for (int sig : {SIGINT, SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    make_tree(dir, "/E R/REP.TXT\r\nLISTS/OUT.TXT\r\nA/FILES.BBS\r\n/I BIG.TXT\r\n/I\r\nA/FILES.BBS\r\n");
    dir.write("BIG.TXT", big_text());
    dir.write("LISTS/OUT.TXT", kOldListing);
    dir.write("R/REP.TXT", kOldReport);
    ASSERT_EQ(chmod((dir / "R").c_str(), 0777), 0);
    ASSERT_EQ(chown((dir / "R/REP.TXT").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown((dir / "LISTS/OUT.TXT").c_str(), kNobody, kNobody), 0);
    std::string console;
    int status = run_and_stop(dir.path(), as_user(kNobody, kNobody) + "\"$TALVO\" cfg", sig, "Including \n", console);
    ASSERT_NE(console.find("Including BIG.TXT\n"), std::string::npos) << console;
    ASSERT_TRUE(WIFSIGNALED(status)) << console;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(dir.read("LISTS/OUT.TXT"), kOldListing);
    EXPECT_EQ(dir.read("R/REP.TXT"), kOldReport);
    EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
  }
}

// A link on the way to an output is followed only when it belongs to the
// user running TALVO or to root, wherever it stands: in the BBS account's own
// directory, in a sticky one, as a directory on the way. Anyone else's link
// is refused, and nothing is written.
TEST(Safety, OnlyLinksOfTheRunningUserOrRootAreFollowed) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: links that belong to other users";
  struct Case {
    std::string what;
    std::string config;
    unsigned link_owner;
    std::string user;  // command prefix; empty: root
    int exit_code;
    std::string told;
  };
  const std::string only = "; only links of the running user or root are followed\n";
  const std::vector<Case> cases = {
      {"the listing through another user's link in that user's directory", "lists\\L.TXT\r\nA/FILES.BBS\r\n",
       kNobody, "", 1, "Refusing to follow lists\\L.TXT: a symbolic link owned by nobody" + only},
      {"a report named before the listing", "/E lists\\L.TXT\r\nOUT.TXT\r\nA/FILES.BBS\r\n", kNobody, "", 1,
       "Refusing to follow lists\\L.TXT: a symbolic link owned by nobody" + only},
      {"a report named after the listing", "OUT.TXT\r\n/E lists\\L.TXT\r\nA/FILES.BBS\r\n", kNobody, "", 2,
       "Refusing to follow lists\\L.TXT: a symbolic link owned by nobody" + only},
      {"a directory link on the way", "lists\\D\\VICTIM.TXT\r\nA/FILES.BBS\r\n", kNobody, "", 1,
       "Refusing to follow lists\\D\\VICTIM.TXT: a symbolic link owned by nobody" + only},
      {"a link in a sticky directory", "sticky\\L.TXT\r\nA/FILES.BBS\r\n", kNobody, "", 1,
       "Refusing to follow sticky\\L.TXT: a symbolic link owned by nobody" + only},
      {"a link of a user without a name", "lists\\l.txt\r\nA/FILES.BBS\r\n", 4321, "", 1,
       "Refusing to follow lists\\l.txt: a symbolic link owned by 4321" + only},
      {"root's own link", "lists\\L.TXT\r\nA/FILES.BBS\r\n", 0, "", 0, "Creating file list"},
      {"root's own directory link", "lists\\D\\VICTIM.TXT\r\nA/FILES.BBS\r\n", 0, "", 0, "Creating file list"},
      {"the running user's own link", "lists\\L.TXT\r\nA/FILES.BBS\r\n", kNobody, as_user(kNobody, kNobody), 0,
       "Creating file list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_tree(dir, c.config);
    dir.write("VICTIM.TXT", "root's own file\r\n");
    ASSERT_EQ(chmod((dir / "VICTIM.TXT").c_str(), 0666), 0);
    dir.mkdir("lists");
    ASSERT_EQ(chown((dir / "lists").c_str(), kNobody, kNobody), 0);
    dir.mkdir("sticky");
    ASSERT_EQ(chmod((dir / "sticky").c_str(), 01777), 0);
    for (const char* link : {"lists/L.TXT", "sticky/L.TXT"}) {
      ASSERT_EQ(symlink("../VICTIM.TXT", (dir / link).c_str()), 0);
      ASSERT_EQ(lchown((dir / link).c_str(), c.link_owner, c.link_owner), 0);
    }
    ASSERT_EQ(symlink("..", (dir / "lists/D").c_str()), 0);
    ASSERT_EQ(lchown((dir / "lists/D").c_str(), c.link_owner, c.link_owner), 0);
    RunResult r = run_shell(c.user + "\"$TALVO\" cfg", dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_TRUE(S_ISLNK(stat_of(dir / "lists/L.TXT").st_mode));
    const bool through_link = c.config.find("\\L.TXT\r\nA") != std::string::npos ||
                              c.config.find("VICTIM") != std::string::npos;
    EXPECT_EQ(dir.read("VICTIM.TXT"), c.exit_code == 0 && through_link ? kNewListing : "root's own file\r\n");
    EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
  }
}

// The directory opened on the way to the listing is the one it goes into at
// the end: a link swapped in for it while the run waits on its standard
// input is not followed, whoever owns it.
TEST(Safety, ALinkSwappedInDuringTheRunIsNotFollowed) {
  TempDir dir;
  make_tree(dir, "lists\\ALL.TXT\r\nA/FILES.BBS\r\n/I\r\n");
  dir.mkdir("lists");
  dir.mkdir("elsewhere");
  // The run's console comes through a FIFO, read up to its include of the
  // standard input, which the script holds open until lists is swapped.
  dir.write("swap.sh",
            "mkfifo in console\n"
            "\"$TALVO\" cfg <in 2>console & pid=$!\n"
            "exec 3>in 4<console\n"
            "while IFS= read -r line <&4; do case \"$line\" in Including*) break;; esac; done\n"
            "mv lists lists.old && ln -s elsewhere lists\n"
            "exec 3>&-\n"
            "cat <&4 >rest.txt\n"
            "wait $pid; echo \"exit $?\"\n");
  RunResult r = run_shell("sh swap.sh", dir.path());
  EXPECT_NE(r.out.find("exit 0\n"), std::string::npos) << r.out << r.err << dir.read("rest.txt");
  EXPECT_EQ(dir.read("lists.old/ALL.TXT"), kNewListing);
  EXPECT_EQ(entries(dir / "elsewhere"), std::vector<std::string>{});
  EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
}

// A file of several links written in place writes every one of them: where
// a user other than the running one and root can write the directory that
// holds the name, that user may have linked someone else's file there, and
// the run refuses it, unless the file belongs to that directory's owner.
TEST(Safety, AFileOfSeveralLinksInADirectoryOthersCanWriteIsNotWrittenInPlace) {
  if (!running_as_root()) GTEST_SKIP() << "needs root: directories and files of other users";
  struct Case {
    std::string what;
    unsigned dir_owner, dir_group;
    mode_t dir_mode;
    unsigned file_owner;
    std::string told;  // empty: written
  };
  const std::string in_place = "Refusing to write lists\\ALL.TXT in place: a file of 2 links in a directory that ";
  const std::vector<Case> cases = {
      {"root's file linked into nobody's directory", kNobody, kNobody, 0755, 0, in_place + "nobody can write\n"},
      // Its owner can make it writable again at will.
      {"root's file linked into nobody's directory made read-only", kNobody, kNobody, 0555, 0,
       in_place + "nobody can write\n"},
      {"root's file in a directory its group can write", 0, kShared, 0775, 0,
       in_place + "the group " + std::to_string(kShared) + " can write\n"},
      {"another user's file in a directory everyone can write", 0, 0, 01777, 1000, in_place + "any user can write\n"},
      {"the directory owner's own file", kNobody, kNobody, 0755, kNobody, ""},
      {"root's file in root's directory", 0, 0, 0755, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_tree(dir, "lists\\ALL.TXT\r\nA/FILES.BBS\r\n");
    dir.write("SECRET.TXT", "kept\r\n");
    ASSERT_EQ(chown((dir / "SECRET.TXT").c_str(), c.file_owner, c.file_owner), 0);
    dir.mkdir("lists");
    ASSERT_EQ(link((dir / "SECRET.TXT").c_str(), (dir / "lists/ALL.TXT").c_str()), 0);
    ASSERT_EQ(chown((dir / "lists").c_str(), c.dir_owner, c.dir_group), 0);
    ASSERT_EQ(chmod((dir / "lists").c_str(), c.dir_mode), 0);
    RunResult r = run_talvo({"cfg"}, dir.path());
    if (c.told.empty()) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      EXPECT_EQ(dir.read("SECRET.TXT"), kNewListing);
    } else {
      EXPECT_EQ(r.exit_code, 1) << r.err;
      EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
      EXPECT_EQ(dir.read("SECRET.TXT"), "kept\r\n");
    }
    EXPECT_EQ(temporary_files(dir.path()), std::vector<std::string>{});
  }
}

// The directory of a new listing or report is matched without regard to
// case, as every other path is; the file is made in it under the name as
// written.
TEST(Safety, NewOutputsGoInADirectoryMatchedWithoutRegardToCase) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string config;
    std::string listing;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"relative names", {"cfg"}, "/E lists\\missing.txt\r\nlists\\ALLFILES.TXT\r\nA/FILES.BBS\r\n",
       "LISTS/ALLFILES.TXT", "LISTS/missing.txt"},
      {"a drive letter", {"--drive", "C=."}, "/E C:\\LISTS\\MISSING.TXT\r\nC:\\Lists\\AllFiles.txt\r\nA/FILES.BBS\r\n",
       "LISTS/AllFiles.txt", "LISTS/MISSING.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    make_tree(dir, c.config);
    dir.mkdir("LISTS");
    std::vector<std::string> args = c.args;
    if (args.size() == 2) {
      args[1] = "C=" + dir.path();
      args.push_back("cfg");
    }
    RunResult r = run_talvo(args, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read(c.listing), kNewListing);
    EXPECT_EQ(dir.read(c.report), kNewReport);
    EXPECT_EQ(entries(dir / "LISTS").size(), 2u);
  }
}

// A directory whose entries cannot be read (searchable only, or no
// descriptor left to read it) still finds every file named as it is on disk.
TEST(Safety, ADirectoryThatCannotBeReadHidesNoFile) {
  struct Case {
    std::string what;
    mode_t area_mode;
    std::string command;
    bool as_nobody;  // root reads any directory
  };
  const std::vector<Case> cases = {
      {"searchable, not readable", 0711, as_user(kNobody, kNobody) + "\"$TALVO\" cfg", true},
      {"no descriptor left to read it", 0755, "ulimit -n 8 && \"$TALVO\" cfg", false},
  };
  std::string not_run;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.as_nobody && !running_as_root()) {
      not_run.append(not_run.empty() ? "" : "; ").append(c.what);
      continue;
    }
    // With no descriptor left, a sanitizer's runtime cannot check memory and
    // reports a finding of its own; the other builds run this case.
    if (kSanitized && c.command.starts_with("ulimit -n")) continue;
    TempDir dir;
    make_tree(dir, "/O\r\nL/OUT.TXT\r\nA/FILES.BBS\r\n");
    dir.mkdir("L");
    ASSERT_EQ(chmod((dir / "L").c_str(), 0777), 0);
    dir.write("A/FILES.BBS", "GONE.ZIP gone\r\nONE.ZIP one\r\nGONE.ZIP again\r\nONE.ZIP found again\r\n");
    ASSERT_EQ(chmod((dir / "A").c_str(), c.area_mode), 0);
    RunResult r = run_shell(c.command, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(dir.read("L/OUT.TXT"),
              "GONE.ZIP               Offline  gone\r\n"
              "ONE.ZIP             1 01-01-01  one\r\n"
              "GONE.ZIP               Offline  again\r\n"
              "ONE.ZIP             1 01-01-01  found again\r\n\r\n\r\n");
  }
  if (!not_run.empty()) GTEST_SKIP() << "needs root: runs TALVO as nobody; not run: " << not_run;
}

// One record of an area with no title: read, counted, never listed.
std::string untitled_record() { return area_record(area_fields("NONE", "A/", "")); }

TEST(Safety, AnAreaFileOnTheStandardInputTakesNoMoreMemoryAsItGrows) {
  auto peak_kb = [](std::size_t records) {
    TempDir dir;
    make_tree(dir, "OUT.TXT\r\n/B\r\n");
    {
      std::ofstream out(dir / "STREAM.DAT", std::ios::binary);
      const std::string record = untitled_record();
      for (std::size_t i = 0; i < records; ++i) out << record;
    }
    RunResult r = run_shell("cat STREAM.DAT | \"$TALVO\" cfg", dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.max_rss_kb;
  };
  long small = peak_kb(1);
  long large = peak_kb(40000);  // 44.8 MB
  // Kept in memory, the stream would take 44.8 MB more; the margin leaves
  // room for a sanitizer's allocator.
  EXPECT_LT(large, small + 16384) << small << " KiB for one record";
}

// Records overlap when structlen is small: 16 bytes apart, each read 1120
// bytes long, so a file of about a megabyte holds 65,535 records or more.
std::string overlapping_records(std::size_t records) {
  std::string piece(16, '\0');
  piece[4] = 16;
  std::string data;
  for (std::size_t i = 0; i < records + 70; ++i) data += piece;
  return data.substr(0, (records - 1) * 16 + 1120);
}

TEST(Safety, MoreAreasThanTheScanReachesAreTold) {
  const std::string told = "Area file AREA.DAT holds more than 65535 areas: only the first 65535 are listed\n";
  for (std::size_t records : {65535u, 65536u}) {
    SCOPED_TRACE(records);
    TempDir dir;
    make_tree(dir, "OUT.TXT\r\n/B AREA.DAT\r\n");
    dir.write("AREA.DAT", overlapping_records(records));
    RunResult r = run_talvo({"cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find(told) != std::string::npos, records > 65535) << r.err;
  }
}

}  // namespace
}  // namespace talvo::testing
