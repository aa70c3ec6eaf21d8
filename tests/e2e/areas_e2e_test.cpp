// Runs the built talvo binary with area-file lines on a small BBS made in a
// temporary directory, its DOS drive C: mapped onto that directory.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/area_dat_writer.h"
#include "support/e2e.h"

namespace talvo::testing {
namespace {

// Keys are bits counted from bit 8 by letter: A is bit 8, C is bit 10.
constexpr std::uint32_t kKeyA = 1u << 8;
constexpr std::uint32_t kKeyC = 1u << 10;

// Builds on the defaults of area_fields and replaces the two values that decide who may see the
// area: the keys it needs and its privilege level.
AreaFields area(std::string name, std::string filepath, std::string title, std::uint32_t keys,
                std::uint16_t priv) {
  AreaFields a = area_fields(std::move(name), std::move(filepath), std::move(title));
  a.filekeys = keys;
  a.filepriv = priv;
  return a;
}

// C:\BBS\AREA.DAT and the areas it describes. The record paths are written
// in lower case where the tree has upper case, as DOS allowed.
void make_bbs(const TempDir& dir) {
  AreaFields docs = area("DOCS", "C:\\BBS\\DOCS\\", "Documents", 0, 0);
  // This area names its own list file, so the list comes from LISTS while its files are looked up
  // in BBS\DOCS.
  docs.filesbbs = "C:\\LISTS\\DOCS.BBS";
  // The console expectations follow this record order. BROKEN comes first and its directory is not
  // created, which shows that an unreadable list does not stop the areas after it.
  dir.write("BBS/AREA.DAT", area_dat({
                                area("BROKEN", "C:\\BBS\\NOWHERE\\", "Broken area", 0, 0),
                                area("UTIL", "C:\\bbs\\util\\", "Utilities", 0, 0),
                                area("GAMES", "C:\\BBS\\GAMES\\", "Games", kKeyA, 2),
                                area("Gadgets", "C:\\BBS\\GADGETS\\", "Gadgets", 0, 0),
                                area("SECRET", "C:\\BBS\\SECRET\\", "Secret", kKeyC, 0),
                                docs,
                            }));
  dir.write("BBS/UTIL/FILES.BBS", crlf("TOOL.ZIP   A handy tool\n"));
  dir.make_file("BBS/UTIL/TOOL.ZIP", 1000, "1994-03-07 12:00");
  dir.write("BBS/GAMES/FILES.BBS", crlf("CHESS.ZIP  Chess\n"));
  dir.make_file("BBS/GAMES/CHESS.ZIP", 2000, "1995-06-01 12:00");
  dir.write("BBS/GADGETS/FILES.BBS", crlf("GIZMO.ZIP  Gizmo\n"));
  dir.make_file("BBS/GADGETS/GIZMO.ZIP", 3000, "1996-01-02 12:00");
  dir.write("BBS/SECRET/FILES.BBS", crlf("KEY.ZIP    Key\n"));
  dir.make_file("BBS/SECRET/KEY.ZIP", 4000, "1997-01-02 12:00");
  dir.write("LISTS/DOCS.BBS", crlf("README.TXT Read me\n"));
  dir.make_file("BBS/DOCS/README.TXT", 500, "1998-01-02 12:00");
}

// Writes the configuration with CRLF line ends and runs in UTC, so the dates in the listing match
// the times given to make_file. Each call overwrites talvo.cfg.
RunResult run_config(const TempDir& dir, const std::string& config, const std::string& stdin_text = "") {
  dir.write("talvo.cfg", crlf(config));
  return run_talvo({"--drive", "C=" + dir.path(), "talvo.cfg"}, dir.path(), "UTC", stdin_text);
}

// The console lines that area-file lines and the listing of areas give.
std::string area_lines(const std::string& console) {
  std::string out;
  std::istringstream lines(console);
  for (std::string line; std::getline(lines, line);) {
    for (const char* start : {"BBS Area File: ", "Priviledge level ", "Unable to ", "Processing "}) {
      if (line.starts_with(start)) {
        out += line;
        out += '\n';
        // One match is enough; going on could add the same line twice.
        break;
      }
    }
  }
  return out;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // is not replaced again and the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(AreasEndToEnd, SelectsAreasAndTellsTheConsole) {
  struct Case {
    std::string b_lines;
    std::string console;  // "@" stands for the temporary directory
  };
  // In the first case key A opens GAMES, while SECRET needs key C and is passed over without a
  // message. In the second the prefix is shown as GA and does not match the mixed-case name
  // Gadgets. An unknown level drops its line before the area file is announced, whereas a missing
  // area file is announced first. All four runs still end with exit code 0.
  const std::vector<Case> cases = {
      {"/B C:\\BBS\\AREA.DAT a * sysop",
       "BBS Area File: C:\\BBS\\AREA.DAT with keys: A names starting:*\n"
       "Unable to read @/BBS/NOWHERE/files.bbs\n"
       "Processing @/bbs/util/files.bbs\n"
       "Processing @/BBS/GAMES/files.bbs\n"
       "Processing @/BBS/GADGETS/files.bbs\n"
       "Processing @/LISTS/DOCS.BBS\n"},
      {"/B C:\\BBS\\AREA.DAT * ga",
       "BBS Area File: C:\\BBS\\AREA.DAT with keys: * names starting:GA\n"
       "Processing @/BBS/GAMES/files.bbs\n"},
      {"/B C:\\BBS\\AREA.DAT * * twit", "Priviledge level TWIT not recognized\n"},
      {"/B C:\\BBS\\NOAREA.DAT",
       "BBS Area File: C:\\BBS\\NOAREA.DAT with keys:  names starting:\n"
       "Unable to open C:\\BBS\\NOAREA.DAT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b_lines);
    TempDir dir;
    make_bbs(dir);
    RunResult r = run_config(dir, "C:\\OUT.TXT\n" + c.b_lines + "\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The directory differs in each run, so its path is filled in here.
    EXPECT_EQ(area_lines(r.err), replace_all(c.console, "@", dir.path()));
  }
}

TEST(AreasEndToEnd, ListsTheSelectedAreasIntoTheListing) {
  TempDir dir;
  make_bbs(dir);
  // The prefixes U and D pick one area each, and the grand total spans both lines: 1000 + 500 =
  // 1500 bytes.
  RunResult r = run_config(dir, "C:\\OUT.TXT\n/T\n/B C:\\BBS\\AREA.DAT * U\n/B C:\\BBS\\AREA.DAT * D SYSOP\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"),
            crlf("\n\n---------------\n   Utilities\n---------------\n\n"
                 "TOOL.ZIP         1000 07-03-94  A handy tool\n"
                 "\nTotal of 1 files in 1000 bytes\n\n"
                 "\n\n---------------\n   Documents\n---------------\n\n"
                 "README.TXT        500 02-01-98  Read me\n"
                 "\nTotal of 1 files in 500 bytes\n\n"
                 "\nGrand total of 2 files in 1500 bytes\n\n"
                 "\n\n"));
}

TEST(AreasEndToEnd, TwoLinesThatSelectTheSameAreaListItTwice) {
  TempDir dir;
  make_bbs(dir);
  RunResult r = run_config(dir, "C:\\OUT.TXT\n/B C:\\BBS\\AREA.DAT * UTIL\n/B C:\\BBS\\AREA.DAT * UTIL\n/S\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string block = "\n\n---------------\n   Utilities\n---------------\n\n"
                            "TOOL.ZIP         1000 07-03-94  A handy tool\n";
  // A repeated area is counted again as well as listed again: one file of 1000 bytes gives 2 files
  // in 2000 bytes. The total comes from /S, and no second one follows at the end.
  EXPECT_EQ(dir.read("OUT.TXT"), crlf(block + block + "\nGrand total of 2 files in 2000 bytes\n\n\n\n"));
}

TEST(AreasEndToEnd, ALineWithoutAPathReadsTheAreaFileFromTheStandardInput) {
  TempDir dir;
  make_bbs(dir);
  RunResult r = run_config(dir, "C:\\OUT.TXT\n/B\n", dir.read("BBS/AREA.DAT"));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // No keys and level 11: every area with a title that needs no key.
  EXPECT_EQ(area_lines(r.err),
            replace_all("BBS Area File:  with keys:  names starting:\n"
                        "Unable to read @/BBS/NOWHERE/files.bbs\n"
                        "Processing @/bbs/util/files.bbs\n"
                        "Processing @/BBS/GADGETS/files.bbs\n"
                        "Processing @/LISTS/DOCS.BBS\n",
                        "@", dir.path()));
}

TEST(AreasEndToEnd, ThousandsOfAreaFileLinesDoNotRunOutOfFileHandles) {
  TempDir dir;
  make_bbs(dir);
  std::string config = "C:\\OUT.TXT\n";
  const int kLines = 2000;
  for (int i = 0; i < kLines; ++i) config += "/B C:\\BBS\\AREA.DAT * UTIL\n";
  config += "/S\n";
  dir.write("talvo.cfg", crlf(config));
  RunResult r = run_shell("ulimit -n 32 && exec \"$TALVO\" --drive C=" + dir.path() + " talvo.cfg", dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err.substr(0, 2000);
  // An area file that cannot be opened does not change the exit code, so the console is searched
  // too.
  EXPECT_EQ(r.err.find("Unable to"), std::string::npos) << r.err.substr(0, 2000);
  std::string listing = dir.read("OUT.TXT");
  // Each line adds one file of 1000 bytes: 2000 files in 2000000 bytes.
  EXPECT_NE(listing.find("Grand total of " + std::to_string(kLines) + " files in " +
                         std::to_string(kLines * 1000) + " bytes"),
            std::string::npos);
}

}  // namespace
}  // namespace talvo::testing
