/*
 * Feeds configuration texts to the driver through a console and a file system held in memory, then
 * compares the exit code, the console text and the files written with exact expected values. Each
 * test builds a ConfigRun, adds the lists and sized files it needs or makes an output fail, and
 * calls go() once before it reads any result. The console and the files live in that fixture, so
 * every case starts from an empty state.
 */
#include "driver/run.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/console_report.h"
#include "driver/run_context.h"
#include "support/e2e.h"
#include "support/memory_file_system.h"

namespace talvo::driver {
namespace {

using testing::crlf;
using testing::kUsage;
using testing::MemoryConsole;
using testing::MemoryFileSystem;

struct ConfigRun {
  // With add false, CFG is absent from the file system, which differs from a CFG that exists and
  // is empty.
  explicit ConfigRun(std::string config_text, bool add = true) {
    if (add) fs.add("CFG", std::move(config_text));
  }
  // The run as run() carries it out, its settings kept for the test to see.
  int go(std::optional<std::string> config = "CFG") {
    request.config = std::move(config);
    // Without a configuration the call goes through run() itself, and settings keeps its default
    // value.
    if (!request.config) return run(console, fs, request);
    ConsoleReport report(console);
    CreatingOpener opener(fs);
    Run whole(fs, request, report, opener);
    int code = carry_out(whole);
    // whole is local to this call, so its settings are copied out before it goes.
    settings = whole.catalogue.settings;
    return code;
  }
  // The console without the closing banner.
  std::string console_body() const {
    std::string text = console.text();
    // The last match is taken, and the cut falls before its newline: "a\n\nTALVO ..." gives "a\n".
    std::size_t banner = text.rfind("\nTALVO ");
    return banner == std::string::npos ? text : text.substr(0, banner);
  }
  MemoryConsole console;
  MemoryFileSystem fs;
  RunRequest request;
  listing::Settings settings;  // as the run left them
};

TEST(Run, UsageWithoutArgument) {
  ConfigRun r("");
  EXPECT_EQ(r.go(std::nullopt), kExitStartFailure);
  EXPECT_EQ(r.console.text(), kUsage);
}

TEST(Run, ConfigurationNotAvailable) {
  // The second content starts with Ctrl-Z, which ends the text, so it counts as empty although /T
  // follows.
  for (const std::string& content : {std::string(""), std::string("\x1a/T\r\n")}) {
    ConfigRun r(content);
    EXPECT_EQ(r.go(), kExitStartFailure);
    EXPECT_EQ(r.console.text(), "\n\nConfiguration file CFG not available\n\n");
  }
  ConfigRun missing("", false);
  EXPECT_EQ(missing.go(), kExitStartFailure);
  EXPECT_EQ(missing.console.text(), "\n\nConfiguration file CFG not available\n\n");
}

TEST(Run, ListingCannotBeCreated) {
  ConfigRun r(crlf("/E REPORT\nLIST.TXT\n"));
  r.fs.refuse_create("LIST.TXT");
  EXPECT_EQ(r.go(), kExitStartFailure);
  EXPECT_EQ(r.console.text(), "\nCreating exception report REPORT\n\nUnable to create output file LIST.TXT\n\n");
}

TEST(Run, TwoPassesInOrder) {
  ConfigRun r(crlf("; comment\n"
             "   /W 72\n"
             "\n"
             "     \n"
             "/\"before the listing\"\n"
             "\\LISTS\\ALL.TXT ignored words\n"
             "/T\n"
             "/\"literal\"\n"
             "..\\FILES.BBS \"skipped\"\n"
             "; FILES.BBS \"comment\"\n"
             "a/FILES.BBS ; \"Area A\"\n"
             "/E REP\n"
             "b/FILES.BBS\n"
             "MISSING/FILES.BBS \"Gone\"\n"));
  r.fs.add("a/FILES.BBS", crlf("X.ZIP one\n"));
  r.fs.add_sized("a/X.ZIP", 5, 0);
  r.fs.add("b/FILES.BBS", "");
  // The request asks for 80 and the configuration for 72; the configuration's value must win.
  r.request.settings.width = 80;
  EXPECT_EQ(r.go(), kExitOk);
  EXPECT_EQ(r.settings.width, 72);
  EXPECT_EQ(r.console_body(),
            "\nFile width: 72\nCreating file list \\LISTS\\ALL.TXT\nFile totals: On\n"
            "Line 9: skipped: an area line cannot begin with \\ or .; write C:\\... instead\nProcessing a/FILES.BBS\n"
            "Creating exception report REP\nProcessing b/FILES.BBS\nUnable to read MISSING/FILES.BBS\n");
  // The literal line ahead of the listing's name is absent here, and the list that could not be
  // read adds no totals.
  EXPECT_EQ(r.fs.written("\\LISTS\\ALL.TXT"),
            crlf("literal\n"
                 "\n\n------------\n   Area A\n------------\n\n"
                 "X.ZIP               5 01-01-70  one\n"
                 "\nTotal of 1 files in 5 bytes\n\n"
                 "\nTotal of 0 files in 0 bytes\n\n"
                 "\nGrand total of 1 files in 5 bytes\n\n"
                 "\n\n"));
  EXPECT_EQ(r.fs.written("REP"), crlf("\n\n"));
}

TEST(Run, ConfigurationWithoutListingLineWritesToStandardOutput) {
  ConfigRun r(crlf("/T\n; only settings\n/\"not written\"\n"));
  EXPECT_EQ(r.go(), kExitOk);
  EXPECT_EQ(r.console_body(), "\nFile totals: On\nCreating file list \n");
  EXPECT_EQ(r.fs.written(""), crlf("\nGrand total of 0 files in 0 bytes\n\n\n\n"));
}

TEST(Run, GrandTotalAtTheEndOnlyWhenDue) {
  struct Case {
    std::string config;
    int grand_totals;
  };
  // Each /S writes a grand total at once, and /T alone leaves one for the end. /T followed by /S
  // therefore gives one, not two.
  for (const Case& c : std::vector<Case>{{"OUT\n/T\n/S\n", 1}, {"OUT\n/S\n/S\n", 2}, {"OUT\n", 0}, {"OUT\n/T\n", 1}}) {
    ConfigRun r(crlf(c.config));
    EXPECT_EQ(r.go(), kExitOk);
    const std::string& out = r.fs.written("OUT");
    int count = 0;
    for (std::size_t at = out.find("Grand total"); at != std::string::npos; at = out.find("Grand total", at + 1)) ++count;
    EXPECT_EQ(count, c.grand_totals) << c.config;
  }
}

TEST(Run, ReportSwitchedOffGetsNoClosingLines) {
  // The last /E has no name and switches the report off, so REP keeps "on" but lacks the two
  // closing blank lines.
  ConfigRun r(crlf("/E REP\nOUT\n/\"on\"\n/E\n"));
  EXPECT_EQ(r.go(), kExitOk);
  EXPECT_EQ(r.fs.written("REP"), crlf("on\n"));
}

TEST(Run, FailedWriteGivesExitCodeTwo) {
  ConfigRun r(crlf("OUT\n/\"x\"\n"));
  r.fs.fail_writes("OUT");
  EXPECT_EQ(r.go(), kExitWriteFailure);
  EXPECT_NE(r.console.text().find("Unable to write OUT\n"), std::string::npos);
}

TEST(Run, ClosingBannerSumsUpTheRun) {
  ConfigRun r(crlf("OUT\na/FILES.BBS\n"));
  r.fs.add("a/FILES.BBS", crlf("X.ZIP\nY.ZIP\n"));
  // Y.ZIP is listed but gets no file, which makes it the one missing file in the banner.
  r.fs.add_sized("a/X.ZIP", 7, 0);
  EXPECT_EQ(r.go(), kExitOk);
  const std::string& text = r.console.text();
  EXPECT_EQ(text.substr(text.rfind("\nTALVO ")),
            "\nTALVO " TALVO_VERSION ": 1 areas, 1 files, 7 bytes listed, 1 files missing\n\n\n");
}

}  // namespace
}  // namespace talvo::driver
