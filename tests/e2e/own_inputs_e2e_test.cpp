// Runs the built talvo binary where an output would write into what the run
// reads: a descriptor the caller opened on the configuration, a list, an
// include or an area file; a link whose target is named like a list.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/area_dat_writer.h"
#include "support/e2e.h"
#include "text/join.h"

namespace talvo::testing {
namespace {

TEST(OwnInputs, AFileThatAStreamOutputWritesIsNeverRead) {
  struct Case {
    const char* what;
    std::string config;  // after the listing-file line
    std::string file;    // the file that descriptor 3 appends to
    std::string told;    // the quiet line after "cfg"
  };
  const std::vector<Case> cases = {
      {"a list", "a/FILES.BBS \"A\"\n", "a/FILES.BBS", ":2: Refusing to read @/a/FILES.BBS: an output of this run writes it"},
      {"an include", "a/FILES.BBS \"A\"\n/I INC.TXT\n", "INC.TXT",
       ":3: Refusing to read INC.TXT: an output of this run writes it"},
      {"an area file", "/B AREA.DAT\n", "AREA.DAT", ":2: Refusing to read AREA.DAT: an output of this run writes it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("a/FILES.BBS", crlf("ONE.ZIP One\n"));
    dir.make_file("a/ONE.ZIP", 1, "2001-01-01 00:00");
    dir.write("INC.TXT", crlf("Included\n"));
    dir.write("AREA.DAT", area_dat({area_fields("A", "a\\", "Area A")}));
    dir.write("cfg", crlf("OUT.TXT\n" + c.config));
    const std::string before = dir.read(c.file);
    RunResult r = run_shell("\"$TALVO\" --quiet --strict --json /dev/fd/3 cfg 3>>" + c.file, dir.path());
    std::string told = c.told;
    if (told.find('@') != std::string::npos) told.replace(told.find('@'), 1, dir.path());
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(r.err, "cfg" + told + "\n");
    // The feed went where the caller sent it; nothing of it was read back.
    EXPECT_TRUE(dir.read(c.file).starts_with(before));
    EXPECT_EQ(dir.read("OUT.TXT").find("\"files\""), std::string::npos);
  }
}

TEST(OwnInputs, AStreamOutputOnTheConfigurationIsRefused) {
  struct Case {
    const char* command;  // after "$TALVO --quiet"
    const char* told;
  };
  const Case cases[] = {
      {" --json /dev/stdout cfg >>cfg", "cfg: Refusing to write /dev/stdout: the run reads it\n"},
      {" --json /dev/fd/3 cfg 3>>cfg", "cfg: Refusing to write /dev/fd/3: the run reads it\n"},
      {" --json /proc/self/fd/3 cfg 3>>cfg", "cfg: Refusing to write /proc/self/fd/3: the run reads it\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    dir.write("a/FILES.BBS", crlf("ONE.ZIP One\n"));
    const std::string config = crlf("OUT.TXT\na/FILES.BBS \"A\"\n");
    dir.write("cfg", config);
    RunResult r = run_shell(std::string("\"$TALVO\" --quiet") + c.command, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("cfg"), config);
    EXPECT_FALSE(dir.exists("OUT.TXT"));
  }
}

// A link that the rules follow is refused by where it leads: ALL.TXT ->
// b/FILES.BBS would make a list, or replace one.
TEST(OwnInputs, ALinkToAListIsRefusedAsTheListsNameIs) {
  struct Case {
    bool list_there;
    const char* told;
  };
  const Case cases[] = {
      {false, "cfg:1: Refusing to create ALL.TXT: a FILES.BBS or AREA.DAT is never created\n"},
      {true, "cfg:1: Refusing to replace ALL.TXT: a FILES.BBS or AREA.DAT is never replaced\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    TempDir dir;
    dir.write("a/FILES.BBS", crlf("ONE.ZIP One\n"));
    dir.mkdir("b");
    if (c.list_there) dir.write("b/FILES.BBS", "kept");
    ASSERT_EQ(symlink("b/FILES.BBS", (dir / "ALL.TXT").c_str()), 0);
    dir.write("cfg", crlf("ALL.TXT\na/FILES.BBS \"A\"\n"));
    RunResult r = run_talvo({"--quiet", "--strict", "cfg"}, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_EQ(entries(dir / "b"), c.list_there ? std::vector<std::string>{"FILES.BBS"} : std::vector<std::string>{});
    if (c.list_there) {
      EXPECT_EQ(dir.read("b/FILES.BBS"), "kept");
    }
    RunResult check = run_talvo({"--check", "cfg"}, dir.path());
    const std::string told = c.told;
    EXPECT_NE((check.out + check.err).find("cfg:1: warning: " + told.substr(7)), std::string::npos)
        << check.out << check.err;
  }
}

}  // namespace
}  // namespace talvo::testing
