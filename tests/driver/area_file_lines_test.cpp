#include "areas/area_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "driver/parameter_lines.h"
#include "support/area_dat_writer.h"
#include "support/area_run.h"
#include "support/memory_file_system.h"

namespace talvo::driver {
namespace {

using testing::AreaFields;
using testing::area_fields;
using namespace areas;

// Carries out an area-file line (without its slash) as a run does.
void list_area_file(testing::AreaRun& r, const std::string& line) { apply_parameter_line(r.run, "/" + line); }

// Scans as that line would, to the end; the scan as it is then.
struct ScanResult {
  bool open = false;
  bool too_many = false;
};
ScanResult scan_to_end(host::FileSystem& fs, const std::string& line) {
  AreaFileScan scan(read_selection(line));
  ScanResult result;
  if (!scan.open(fs)) return result;
  SelectedArea area;
  for (ScanStep step; (step = scan.next(area)) != ScanStep::end;) result.too_many |= step == ScanStep::too_many;
  result.open = scan.is_open();
  return result;
}

constexpr std::uint32_t kKeyA = 1u << 8;
constexpr std::uint32_t kKeyB = 1u << 9;
constexpr std::uint32_t kKeyC = 1u << 10;

AreaFields area(std::string name, std::string title, std::uint32_t keys, std::uint16_t priv) {
  AreaFields a = area_fields(name, "/bbs/" + name + "/", std::move(title));
  a.filekeys = keys;
  a.filepriv = priv;
  return a;
}

// The run's own area files, watched: the records read whole, and the files
// still open.
class WatchedFileSystem : public testing::MemoryFileSystem {
 public:
  class Watched : public host::RecordFile {
   public:
    Watched(std::unique_ptr<host::RecordFile> inner, WatchedFileSystem& fs) : inner_(std::move(inner)), fs_(fs) {
      ++fs_.open;
    }
    ~Watched() override { --fs_.open; }
    bool read_at(std::uint64_t offset, char* buffer, std::size_t n) override {
      bool whole = inner_->read_at(offset, buffer, n);
      fs_.records += whole;
      return whole;
    }

   private:
    std::unique_ptr<host::RecordFile> inner_;
    WatchedFileSystem& fs_;
  };
  std::unique_ptr<host::RecordFile> open_binary(const std::string& name) override {
    std::unique_ptr<host::RecordFile> file = MemoryFileSystem::open_binary(name);
    if (!file) return nullptr;
    return std::make_unique<Watched>(std::move(file), *this);
  }
  int open = 0;
  std::size_t records = 0;
};

// A BBS in memory: an area file whose areas each have a FILES.BBS naming one
// file that is there, and a listing to write into.
struct Bbs {
  WatchedFileSystem fs;
  testing::AreaRun r{&fs};
  testing::MemoryConsole& console = r.console;

  explicit Bbs(const std::vector<AreaFields>& areas) {
    fs.add("AREA.DAT", testing::area_dat(areas));
    for (const AreaFields& a : areas) {
      if (!a.filepath.ends_with('/')) continue;
      fs.add(a.filepath + "files.bbs", "ONE.ZIP The one file\r\n");
      fs.add_sized(a.filepath + "ONE.ZIP", 100, 0);
    }
    r.open_listing("OUT");
  }

  // The FILES.BBS lists handed to the area listing, in order.
  std::vector<std::string> processed() const {
    std::vector<std::string> paths;
    std::istringstream lines(console.text());
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("Processing ")) paths.push_back(line.substr(std::strlen("Processing ")));
    }
    return paths;
  }
};

std::string list(const std::string& name) { return "/bbs/" + name + "/files.bbs"; }

const std::vector<AreaFields>& sample_areas() {
  static const std::vector<AreaFields> areas = {
      area("UTIL", "Utilities", 0, 0),
      area("GAMES", "Games", kKeyA, 2),
      area("Gadgets", "Gadgets", 0, 0),
      area("SECRET", "Secret", kKeyC, 0),
      area("SYSOP", "Sysop only", 0, 10),
      area("NOTITLE", "", 0, 0),
      area("HIGH", "Too high for anyone", 0, 12),
      area("AB", "Keys A and B", kKeyA | kKeyB, 0),
  };
  return areas;
}

TEST(AreaSelection, ListsTheAreasThatPassTitleKeyPrivilegeAndNameTests) {
  struct Case {
    std::string line;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases = {
      // Path alone: no keys, any name, level 11.
      {"B AREA.DAT", {list("UTIL"), list("Gadgets"), list("SYSOP")}},
      {"B AREA.DAT * * SYSOP",
       {list("UTIL"), list("GAMES"), list("Gadgets"), list("SECRET"), list("SYSOP"), list("AB")}},
      // Keys: any order, any case; every key the area needs must be given.
      {"B AREA.DAT ab", {list("UTIL"), list("GAMES"), list("Gadgets"), list("SYSOP"), list("AB")}},
      {"B AREA.DAT BAB", {list("UTIL"), list("GAMES"), list("Gadgets"), list("SYSOP"), list("AB")}},
      {"B AREA.DAT a", {list("UTIL"), list("GAMES"), list("Gadgets"), list("SYSOP")}},
      // "*" with other characters is no wildcard.
      {"B AREA.DAT *A", {list("UTIL"), list("GAMES"), list("Gadgets"), list("SYSOP")}},
      // The prefix is upper-cased, the names are not.
      {"B AREA.DAT * ga", {list("GAMES")}},
      {"B AREA.DAT * G", {list("GAMES"), list("Gadgets")}},
      {"B AREA.DAT * UTILS", {}},
      // Privilege: filepriv at most the level.
      {"B AREA.DAT * * lim", {list("UTIL"), list("Gadgets"), list("SECRET"), list("AB")}},
      {"B AREA.DAT * * n", {list("UTIL"), list("GAMES"), list("Gadgets"), list("SECRET"), list("AB")}},
      {"B AREA.DAT * * hidden",
       {list("UTIL"), list("GAMES"), list("Gadgets"), list("SECRET"), list("SYSOP"), list("AB")}},
      // A semicolon ends the words: the "d" behind it would be refused.
      {"B AREA.DAT ;* * d", {list("UTIL"), list("Gadgets"), list("SYSOP")}},
      {"B AREA.DAT * ; d", {list("UTIL"), list("GAMES"), list("Gadgets"), list("SECRET"), list("SYSOP"),
                            list("AB")}},
      // Blanks between the words do not matter; the keyword's own word may be longer.
      {"Bareas   AREA.DAT   *   GA   SYSOP", {list("GAMES")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Bbs bbs(sample_areas());
    list_area_file(bbs.r, c.line);
    EXPECT_EQ(bbs.processed(), c.listed);
    EXPECT_EQ(bbs.fs.records, sample_areas().size()) << "the run's scan read every record";
    EXPECT_EQ(bbs.fs.open, 0);
    bbs.fs.records = 0;
    scan_to_end(bbs.fs, c.line);
    EXPECT_EQ(bbs.fs.records, sample_areas().size()) << "a scan of its own read every record";
  }
}

TEST(AreaSelection, ConsoleLines) {
  struct Case {
    std::string line;
    std::string console;
  };
  const std::vector<Case> cases = {
      {"B AREA.DAT ab ga sysop",
       "BBS Area File: AREA.DAT with keys: AB names starting:GA\nProcessing /bbs/GAMES/files.bbs\n"},
      {"B AREA.DAT", "BBS Area File: AREA.DAT with keys:  names starting:\n"
                     "Processing /bbs/UTIL/files.bbs\n"},
      {"B AREA.DAT * * d", "Priviledge level D not recognized\n"},
      {"B AREA.DAT * * twit", "Priviledge level TWIT not recognized\n"},
      {"B AREA.DAT * * Guest", "Priviledge level GUEST not recognized\n"},
      {"B missing.dat * x", "BBS Area File: missing.dat with keys: * names starting:X\nUnable to open missing.dat\n"},
      // Joined to the keyword, the path belongs to the keyword's word: every
      // word is empty, and the empty name is the standard input.
      {"BAREA.DAT", "BBS Area File:  with keys:  names starting:\nUnable to open \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Bbs bbs({area("UTIL", "Utilities", 0, 0), area("GAMES", "Games", kKeyA, 2)});
    list_area_file(bbs.r, c.line);
    EXPECT_EQ(bbs.console.text(), c.console);
  }
}

TEST(AreaSelection, ListsEachAreaFromItsOwnListDirectoryAndTitle) {
  AreaFields docs = area("DOCS", "Documents", 0, 0);
  docs.filesbbs = "/lists/docs.bbs";
  AreaFields joined = area("JOINED", "Joined", 0, 0);
  joined.filepath = "/bbs/joined";  // no trailing separator
  Bbs bbs({docs, joined, area("UTIL", "Utilities", 0, 0)});
  bbs.fs.add("/lists/docs.bbs", "README.TXT Read me first\r\n");
  bbs.fs.add_sized("/bbs/DOCS/README.TXT", 4321, 0);

  list_area_file(bbs.r, "B AREA.DAT");

  // "files.bbs" follows the directory name directly; that list cannot be read
  // and the scan goes on with the next area.
  EXPECT_EQ(bbs.console.text(),
            "BBS Area File: AREA.DAT with keys:  names starting:\n"
            "Processing /lists/docs.bbs\n"
            "Unable to read /bbs/joinedfiles.bbs\n"
            "Processing /bbs/UTIL/files.bbs\n");
  const std::string& listing = bbs.fs.staged("OUT");
  EXPECT_NE(listing.find("   Documents\r\n"), std::string::npos);
  EXPECT_NE(listing.find("README.TXT       4321 "), std::string::npos);
  EXPECT_NE(listing.find("   Utilities\r\n"), std::string::npos);
  EXPECT_EQ(listing.find("Joined"), std::string::npos);
  EXPECT_EQ(bbs.r.totals.files, 2u);
  EXPECT_EQ(bbs.r.totals.bytes, 4321 + 100);
}

TEST(AreaSelection, EveryLineScansAnewAndClosesTheFileAtTheEnd) {
  Bbs bbs({area("UTIL", "Utilities", 0, 0), area("GAMES", "Games", kKeyA, 0)});
  list_area_file(bbs.r, "B AREA.DAT * UTIL");
  EXPECT_EQ(bbs.fs.open, 0);
  EXPECT_FALSE(scan_to_end(bbs.fs, "B AREA.DAT * UTIL").open);
  bbs.fs.records = 0;
  list_area_file(bbs.r, "B AREA.DAT *");
  EXPECT_EQ(bbs.fs.open, 0);
  EXPECT_EQ(bbs.fs.records, 2u) << "the second line scanned anew from the first record";
  EXPECT_FALSE(scan_to_end(bbs.fs, "B AREA.DAT *").open);
  EXPECT_EQ(bbs.processed(), (std::vector<std::string>{list("UTIL"), list("UTIL"), list("GAMES")}));
  EXPECT_EQ(bbs.r.totals.areas, 3u);
  EXPECT_EQ(bbs.r.totals.files, 3u);
  EXPECT_EQ(read_selection("B AREA.DAT *").path, "AREA.DAT");
  bbs.fs.records = 0;
  scan_to_end(bbs.fs, "B AREA.DAT *");
  EXPECT_EQ(bbs.fs.records, 2u);
}

// An area file that never ends: every read succeeds with a record of 1120
// bytes whose area has no title. Counts reads and whether it is still open.
class EndlessAreaFile : public host::RecordFile {
 public:
  EndlessAreaFile(long& reads, bool& open) : reads_(reads), open_(open) { open_ = true; }
  ~EndlessAreaFile() override { open_ = false; }
  bool read_at(std::uint64_t, char* buffer, std::size_t n) override {
    ++reads_;
    std::memset(buffer, 0, n);
    buffer[4] = static_cast<char>(1120 & 0xFF);
    buffer[5] = static_cast<char>(1120 >> 8);
    return true;
  }

 private:
  long& reads_;
  bool& open_;
};

class EndlessFileSystem : public testing::MemoryFileSystem {
 public:
  std::unique_ptr<host::RecordFile> open_binary(const std::string& name) override {
    ++opens;
    if (name != "ENDLESS.DAT") return MemoryFileSystem::open_binary(name);
    return std::make_unique<EndlessAreaFile>(reads, open);
  }
  int opens = 0;
  long reads = 0;
  bool open = false;
};

TEST(AreaSelection, AScanEndsAfterTheLastRecordThatASixteenBitCountHolds) {
  EndlessFileSystem fs;
  testing::AreaRun r(&fs);
  r.open_listing("OUT");
  list_area_file(r, "B ENDLESS.DAT");
  EXPECT_EQ(fs.reads, 65536) << "one more read tells whether records are left unlisted";
  EXPECT_FALSE(fs.open);
  EndlessFileSystem again;
  const ScanResult scanned = scan_to_end(again, "B ENDLESS.DAT");
  EXPECT_TRUE(scanned.too_many);
  EXPECT_EQ(again.reads, 65536) << "65535 records and the one read that finds more";
  EXPECT_NE(r.console.text().find("Area file ENDLESS.DAT holds more than 65535 areas: only the first 65535 are listed\n"),
            std::string::npos);
}

TEST(AreaSelection, ARefusedPrivilegeOpensNoAreaFile) {
  EndlessFileSystem fs;
  testing::AreaRun r(&fs);
  r.open_listing("OUT");
  list_area_file(r, "B ENDLESS.DAT * * disgrace");
  EXPECT_EQ(fs.opens, 0);
  EXPECT_EQ(r.console.text(), "Priviledge level DISGRACE not recognized\n");
}

}  // namespace
}  // namespace talvo::driver
