// The command line as GNU tools have it, run through the built binary: each
// command line with its exit code, console and standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

const std::string kTry = "Try 'talvo --help' for more information.\n";

// The console of a run of ok.cfg (or of -x, the same configuration), its
// closing banner cut off.
std::string run_console(const std::string& warnings = "") {
  return warnings + "\nCreating file list OUT.TXT\n";
}

std::string before_banner(const std::string& err) { return err.substr(0, err.find("\nTALVO " TALVO_VERSION ": ")); }

TEST(CommandLine, TableOfCommandLines) {
  TempDir dir;
  dir.write("ok.cfg", crlf("OUT.TXT\n"));
  dir.write("-x", crlf("OUT.TXT\n"));
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // the console up to the closing banner
    std::string out_start;
  };
  const std::string missing_dir = dir / "nowhere";
  const std::vector<Case> cases = {
      {{}, 1, kUsage, ""},
      {{"ok.cfg"}, 0, run_console(), ""},
      {{"--bogus"}, 1, "talvo: unrecognized option '--bogus'\n" + kTry, ""},
      {{"ok.cfg", "--bogus"}, 1, "talvo: unrecognized option '--bogus'\n" + kTry, ""},
      {{"-Q", "ok.cfg"}, 1, "talvo: invalid option -- 'Q'\n" + kTry, ""},
      // A run with nothing to report says nothing under --quiet.
      {{"-q", "ok.cfg"}, 0, "", ""},
      {{"ok.cfg", "B.CFG"}, 1, "talvo: extra operand 'B.CFG'\n" + kTry, ""},
      {{"--drive"}, 1, "talvo: option '--drive' requires an argument\n" + kTry, ""},
      {{"--drive", "C", "ok.cfg"}, 1, "talvo: invalid argument 'C' for '--drive' (expected X=DIR)\n" + kTry, ""},
      {{"--utf8=1", "ok.cfg"}, 1, "talvo: option '--utf8' doesn't allow an argument\n" + kTry, ""},
      {{"--c", "ok.cfg"}, 1, "talvo: option '--c' is ambiguous; possibilities: '--codepage' '--check'\n" + kTry, ""},
      // "--" ends the options: a configuration file may be named -x.
      {{"--", "-x"}, 0, run_console(), ""},
      {{"--utf8", "--", "-x"}, 0, run_console(), ""},
      {{"--", "--help"}, 1, "\n\nConfiguration file --help not available\n\n", ""},
      {{"--help"}, 0, "", "Usage: talvo [OPTION]... CONFIG\n"},
      {{"-h", "--bogus"}, 0, "", "Usage: talvo [OPTION]... CONFIG\n"},
      {{"--version"}, 0, "", "talvo "},
      // A drive whose directory is not there is told; the run goes on.
      {{"--drive", "C=" + missing_dir, "ok.cfg"},
       0,
       run_console("talvo: warning: --drive C=" + missing_dir + ": No such file or directory\n"),
       ""},
      {{"--drive=d=" + dir / "ok.cfg", "ok.cfg"},
       0,
       run_console("talvo: warning: --drive d=" + dir / "ok.cfg" + ": Not a directory\n"),
       ""},
      {{"--drive", "C=" + dir.path(), "ok.cfg"}, 0, run_console(), ""},
  };
  for (const Case& c : cases) {
    RunResult r = run_talvo(c.args, dir.path());
    std::string name;
    for (const std::string& a : c.args) name += "[" + a + "]";
    EXPECT_EQ(r.exit_code, c.code) << name;
    EXPECT_EQ(before_banner(r.err), c.err) << name;
    EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start) << name;
    if (c.out_start.empty()) {
      EXPECT_EQ(r.out, "") << name;
    }
  }
  // Nothing is created by a command line that is refused.
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"-x", "OUT.TXT", "ok.cfg"}));
}

TEST(CommandLine, HelpShowsTheUsageLineThenEveryOption) {
  TempDir dir;
  RunResult r = run_talvo({"--help"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  for (const char* option : {"--help", "--version", "--drive X=DIR", "--utf8", "--codepage NAME", "--strict",
                             "-q, --quiet", "--check"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
  // The rest is in the manual, and --help says where.
  EXPECT_NE(r.out.find("talvo(1)"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace talvo::testing
