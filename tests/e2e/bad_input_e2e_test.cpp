// Hostile and broken inputs, run through the built binary: each has a defined
// result. No run may crash or hang (each child runs under timeout), each tells
// what the design says on the console, ends with its exit code, and keeps the
// area listed before the bad input in the listing. A run that fails leaves
// the previous listing as it was, and no run leaves a temporary file behind.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/area_dat_writer.h"
#include "support/e2e.h"

namespace talvo::testing {
namespace {

using namespace std::string_literals;

// Stands in OUT.TXT before each run, so a failed run can be shown to have left it alone.
const std::string kOldListing = "old listing\r\n";
// The rule is six characters longer than the title: 5 + 6 = 11. The text stops after the size,
// ahead of the date.
const std::string kFirstArea = "\r\n\r\n-----------\r\n   First\r\n-----------\r\n\r\nONE.ZIP             1 ";

// The C++ standard fixes the sequence of mt19937, so one seed gives the same bytes on every
// machine and a failure can be repeated.
std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string repeat(const std::string& piece, std::size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

// An area-file record: an area whose files are those of B/.
std::string area_file(std::uint16_t structlen, std::size_t length, const std::string& title = "Second") {
  // structlen is what the record claims and length is how long it really is; the cases set them
  // apart on purpose.
  AreaFields area = area_fields("SECOND", "B/", title);
  area.structlen = structlen;
  return area_record(area, length);
}

// Looks at the names directly in dir, not in its subdirectories, and returns false when dir cannot
// be opened.
bool has_temporary_file(const std::string& dir) {
  bool found = false;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) found = found || std::string(e->d_name).rfind(".talvo-", 0) == 0;
    closedir(d);
  }
  return found;
}

// A listing line's name column: the name padded to width.
std::string column(const std::string& name, std::size_t width) { return name + std::string(width - name.size(), ' '); }

// Fills the size and date columns of a listed file that is not on the disk. It is 20 characters
// wide, as is "        2 01-01-01  ", so the descriptions stay aligned.
const std::string kOfflineMark = "           Offline  ";

// One row of the table. The rows are filled by position and leave out trailing fields, so a new
// field belongs at the end with a default value.
struct BadInput {
  std::string name;
  std::function<void(const TempDir&)> setup;
  // Lines after "OUT.TXT" and the first area; or, with whole_config, the
  // whole configuration file.
  std::string config;
  int exit_code;
  std::vector<std::string> console;      // pieces the console shows; {dir} is the tree
  std::vector<std::string> listing;      // pieces the listing holds (exit code 0)
  std::vector<std::string> not_listing;  // pieces it must not hold
  bool whole_config = false;
  // A case may replace this to set a limit, map a drive or close standard output. It has to keep
  // timeout, which turns a hang into exit code 124, and a quoted $TALVO if needs_non_root is set.
  std::string command = "timeout 20 \"$TALVO\" cfg";
  bool needs_non_root = false;           // root reads and writes anywhere: run as nobody
};

std::string with_dir(std::string text, const std::string& dir) {
  // The search goes on behind the inserted path, so the path itself is not searched.
  for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at)) {
    text.replace(at, 5, dir);
    at += dir.size();
  }
  return text;
}

void no_setup(const TempDir&) {}

// Builds the whole table before the first run. The setup functions are called after this returns,
// so those that use a local text capture it by value; a reference would dangle.
std::vector<BadInput> cases() {
  const std::string garbage = random_bytes(64 * 1024, 7);
  const std::string megabytes(3 * 1024 * 1024, 'x');
  // A drive mapped deep enough that every path on it is longer than 4096 bytes.
  const std::string long_dir = "/" + repeat("LONGDIRECTORYNAME/", 250) + "END";
  // 250 names of 18 characters with their slash, plus "/" and "END", make 4504 characters. Each
  // name by itself is short, so it is the length of the whole path that fails.
  const std::string long_command = "timeout 20 \"$TALVO\" --drive C=" + long_dir + " cfg";
  // Texts with a NUL carry the s suffix, as a plain literal would end at the first NUL when it
  // becomes a string. Literals such as "\x1a" "B/" are split because B is a hex digit and would
  // otherwise join the escape.
  return {
      {"config of binary garbage", no_setup, garbage, 0, {"Processing {dir}/A/FILES.BBS\n"}, {}, {}},
      {"config with NUL bytes",
       no_setup,
       "B\0/FILES.BBS \"Nul\"\r\n/I INC\0.TXT\r\n/E REP\0.TXT\r\n"s,
       0,
       {"Unable to read {dir}/B\0/FILES.BBS\n"s, "Unable to include INC\0.TXT\n"s,
        "Unable to create exception report REP\0.TXT\n"s},
       {},
       {"Nul"}},
      {"config with Ctrl-Z", [](const TempDir& d) { d.write("B/FILES.BBS", "TWO.ZIP two\r\n"); },
       "\x1a" "B/FILES.BBS \"Never\"\r\n", 0, {}, {}, {"Never"}},
      {"FILES.BBS with garbage, NUL and Ctrl-Z",
       [=](const TempDir& d) {
         // What must be listed stands ahead of the random bytes, as these may hold a Ctrl-Z of
         // their own. NUL\0.ZIP keeps its NUL in the listing and, having no file, is marked
         // Offline.
         d.write("B/FILES.BBS", "TWO.ZIP two\r\nNUL\0.ZIP nul\r\n"s + garbage.substr(0, 4096) + "\r\n\x1a" "AFTER.ZIP never\r\n");
         d.make_file("B/TWO.ZIP", 2, "2001-01-01 00:00");
       },
       "/O\r\n/A\r\nB/FILES.BBS \"Second\"\r\n",
       0,
       {"Processing {dir}/B/FILES.BBS\n"},
       {column("TWO.ZIP", 12) + "        2 01-01-01  two\r\n", column("NUL\0.ZIP"s, 12) + kOfflineMark + "nul\r\n"},
       {"AFTER.ZIP"}},
      {"included file with garbage, NUL and Ctrl-Z",
       [=](const TempDir& d) { d.write("INC.TXT", "inc line\r\n\0zero\r\n"s + garbage.substr(0, 4096) + "\x1ahidden\r\n"); },
       "/I INC.TXT\r\n",
       0,
       {"Including INC.TXT\n"},
       {"inc line\r\n\0zero\r\n"s},
       {"hidden"}},
      {"configuration line of megabytes",
       no_setup,
       "/\"" + megabytes + "\r\n/\"after\"\r\n",
       0,
       {},
       {"\r\n" + std::string(253, 'x') + "\r\nafter\r\n"},
       {std::string(254, 'x')}},
      {"FILES.BBS line of megabytes",
       [=](const TempDir& d) {
         // 255 characters of a line are kept: "TWO.ZIP " takes 8 and leaves 247 of the x. The rest
         // is dropped, so THREE.ZIP is read as a line of its own. In the configuration case above,
         // the two characters /" leave 253.
         d.write("B/FILES.BBS", "TWO.ZIP " + megabytes + "\r\nTHREE.ZIP three\r\n");
         d.make_file("B/TWO.ZIP", 2, "2001-01-01 00:00");
         d.make_file("B/THREE.ZIP", 3, "2001-01-01 00:00");
       },
       "/D L\r\nB/FILES.BBS\r\n",
       0,
       {"Processing {dir}/B/FILES.BBS\n"},
       {column("TWO.ZIP", 12) + "        2 01-01-01  " + std::string(255 - 8, 'x') + "\r\n" + column("THREE.ZIP", 12) +
        "        3 01-01-01  three\r\n"},
       {}},
      {"FILES.BBS that is a directory", [](const TempDir& d) { d.mkdir("B/FILES.BBS"); },
       "B/FILES.BBS \"Second\"\r\n", 0, {"Unable to read {dir}/B/FILES.BBS\n"}, {}, {"Second"}},
      {"FILES.BBS that is a FIFO without a writer",
       [](const TempDir& d) {
         d.mkdir("B");
         // Opening a FIFO for reading normally waits for a writer. Here the run must go on and
         // treat the list as empty, with a heading and no files. A failed ASSERT in a setup leaves
         // just the setup function; the case still runs.
         ASSERT_EQ(mkfifo((d / "B/FILES.BBS").c_str(), 0644), 0);
       },
       "B/FILES.BBS \"Second\"\r\n", 0, {"Processing {dir}/B/FILES.BBS\n"}, {"   Second\r\n"}, {}},
      {"FILES.BBS that is a dangling symlink",
       [](const TempDir& d) {
         d.mkdir("B");
         // The link itself exists but its target does not, so a check that finds the name in the
         // directory is not enough.
         ASSERT_EQ(symlink("NOWHERE", (d / "B/FILES.BBS").c_str()), 0);
       },
       "B/FILES.BBS \"Second\"\r\n", 0, {"Unable to read {dir}/B/FILES.BBS\n"}, {}, {"Second"}},
      {"FILES.BBS that may not be read",
       [](const TempDir& d) {
         d.write("B/FILES.BBS", "TWO.ZIP two\r\n");
         // Root ignores permission bits, hence the true at the end of this row.
         chmod((d / "B/FILES.BBS").c_str(), 0);
       },
       "B/FILES.BBS \"Second\"\r\n", 0, {"Unable to read {dir}/B/FILES.BBS\n"}, {}, {"Second"},
       false, "timeout 20 \"$TALVO\" cfg", true},
      {"FILES.BBS behind a regular file", no_setup, "A/FILES.BBS/FILES.BBS \"Second\"\r\n", 0,
       {"Unable to read {dir}/A/FILES.BBS/FILES.BBS\n"}, {}, {"Second"}},
      {"empty FILES.BBS", [](const TempDir& d) { d.write("B/FILES.BBS", ""); },
       "/T\r\nB/FILES.BBS \"Second\"\r\n", 0, {"Processing {dir}/B/FILES.BBS\n"},
       {"   Second\r\n------------\r\n\r\n\r\nTotal of 0 files in 0 bytes\r\n"}, {}},
      {"listed names with .., blanks, high bytes and backslashes",
       [](const TempDir& d) {
         // Taken as text, ESC\..\..\A\ONE.ZIP leads to A/ONE.ZIP, which exists, yet it must show
         // as Offline. The lines that start with a dot or a high byte and the name with a blank
         // give no entry, while a high byte later in a name is kept.
         d.write("B/FILES.BBS",
                 "ESC\\..\\..\\A\\ONE.ZIP escape\r\n..\\A\\ONE.ZIP dots first\r\nTWO ZIP blank\r\n"
                 "A\x8e.ZIP high\r\n\x8e" "BC.ZIP high first\r\nSUB\\TWO.ZIP backslash\r\n");
         // The backslash in the listed name has to lead to this subdirectory.
         d.make_file("B/SUB/TWO.ZIP", 2, "2001-01-01 00:00");
       },
       "/F U 30\r\n/O\r\nB/FILES.BBS\r\n",
       0,
       {},
       {column("ESC\\..\\..\\A\\ONE.ZIP", 30) + kOfflineMark + "escape\r\n",
        column("A\x8e.ZIP", 30) + kOfflineMark + "high\r\n", column("SUB\\TWO.ZIP", 30) + "        2 01-01-01  backslash\r\n"},
       {"dots first", "blank", "high first"}},
      {"symlink loop in a path",
       [](const TempDir& d) { ASSERT_EQ(symlink("LOOP", (d / "LOOP").c_str()), 0); },
       "LOOP/FILES.BBS \"Second\"\r\n/I LOOP/INC.TXT\r\n/B LOOP/AREA.DAT\r\n",
       0,
       {"Unable to read {dir}/LOOP/FILES.BBS\n", "Unable to include LOOP/INC.TXT\n", "Unable to open LOOP/AREA.DAT\n"},
       {},
       {"Second"}},
      {"AREA.DAT of random bytes", [=](const TempDir& d) { d.write("AREA.DAT", garbage); },
       "/B AREA.DAT * * SYSOP\r\n", 0, {"BBS Area File: AREA.DAT with keys: * names starting:*\n"}, {}, {}},
      {"AREA.DAT with structlen 0: its first record ends the scan",
       [](const TempDir& d) {
         // structlen leads to the next record, and a step of 0 would stay on the same one forever.
         // Third is a sound record right behind the first and must still not be listed.
         d.write("AREA.DAT", area_file(0, 1120) + area_file(1120, 1120, "Third"));
         d.write("B/FILES.BBS", "");
       },
       "/B AREA.DAT\r\n", 0, {"Processing B/files.bbs\n"}, {"   Second\r\n"}, {"Third"}},
      {"AREA.DAT with structlen 1",
       [](const TempDir& d) {
         // A step of 1 lands inside the first record. The case asks for the first area and a
         // normal end, and leaves open what the overlapping reads give.
         d.write("AREA.DAT", area_file(1, 1120) + std::string(40, '\0'));
         d.write("B/FILES.BBS", "");
       },
       "/B AREA.DAT\r\n", 0, {"Processing B/files.bbs\n"}, {"   Second\r\n"}, {}},
      {"AREA.DAT with structlen 65535",
       [](const TempDir& d) {
         // The file has 2240 bytes, so a step of 65535 goes past its end and skips Third.
         d.write("AREA.DAT", area_file(65535, 1120) + area_file(1120, 1120, "Third"));
         d.write("B/FILES.BBS", "");
       },
       "/B AREA.DAT\r\n", 0, {"Processing B/files.bbs\n"}, {"   Second\r\n"}, {"Third"}},
      {"AREA.DAT cut in the middle of its second record",
       [](const TempDir& d) {
         // 600 of the second record's 1120 bytes are left; a partial record must not be listed.
         d.write("AREA.DAT", area_file(1120, 1120) + area_file(1120, 1120, "Third").substr(0, 600));
         d.write("B/FILES.BBS", "");
       },
       "/B AREA.DAT\r\n", 0, {"Processing B/files.bbs\n"}, {"   Second\r\n"}, {"Third"}},
      {"10,000 area-file lines with 64 descriptors",
       [](const TempDir& d) {
         // The expected piece runs from the end of one heading into the start of the next, so
         // 10,000 headings in a row hold it 9,999 times.
         d.write("AREA.DAT", area_file(1120, 1120));
         d.write("B/FILES.BBS", "");
       },
       repeat("/B AREA.DAT\r\n", 10000), 0, {}, {repeat("   Second\r\n------------\r\n\r\n\r\n\r\n------------\r\n", 9999)}, {},
       false, "ulimit -n 64 && timeout 60 \"$TALVO\" cfg"},
      {"10,000 includes with 64 descriptors", [](const TempDir& d) { d.write("INC.TXT", "included\r\n"); },
       repeat("/I INC.TXT\r\n", 10000), 0, {}, {repeat("included\r\n", 10000)}, {},
       false, "ulimit -n 64 && timeout 60 \"$TALVO\" cfg"},
      {"paths longer than 4096 bytes", no_setup,
       "C:\\FILES.BBS \"Second\"\r\n/I C:\\INC.TXT\r\n/B C:\\AREA.DAT\r\n", 0,
       {"Unable to read " + long_dir + "/FILES.BBS\n", "Unable to include C:\\INC.TXT\n",
        "Unable to open C:\\AREA.DAT\n"}, {}, {"Second"}, false, long_command},
      {"listing path longer than 4096 bytes", no_setup, "C:\\OUT.TXT\r\n", 1,
       {"\nUnable to create output file C:\\OUT.TXT\n\n"}, {}, {}, true, long_command},
      {"listing in a directory that does not exist", no_setup, "/E REP.TXT\r\nNODIR/OUT.TXT\r\nA/FILES.BBS\r\n", 1,
       {"Creating exception report REP.TXT\n", "\nUnable to create output file NODIR/OUT.TXT\n\n"}, {}, {}, true},
      {"listing behind a regular file", no_setup, "A/FILES.BBS/OUT.TXT\r\n", 1,
       {"\nUnable to create output file A/FILES.BBS/OUT.TXT\n\n"}, {}, {}, true},
      {"listing in a read-only directory",
       [](const TempDir& d) {
         d.mkdir("RO");
         // Without write permission on the directory no file can be created in it. Root could do
         // so anyway, hence the true at the end of this row.
         chmod((d / "RO").c_str(), 0555);
       },
       "RO/OUT.TXT\r\n", 1, {"\nUnable to create output file RO/OUT.TXT\n\n"}, {}, {}, true,
       "timeout 20 \"$TALVO\" cfg", true},
      {"listing and report that are FIFOs without a reader",
       [](const TempDir& d) {
         // Opening a FIFO for writing normally waits for a reader; both must be refused instead. A
         // refused report lets the run go on, whereas a refused listing ends it with exit code 1.
         ASSERT_EQ(mkfifo((d / "PIPE.TXT").c_str(), 0644), 0);
         ASSERT_EQ(mkfifo((d / "PIPE2.TXT").c_str(), 0644), 0);
       },
       "/E PIPE2.TXT\r\nPIPE.TXT\r\n", 1,
       {"Unable to create exception report PIPE2.TXT\n", "\nUnable to create output file PIPE.TXT\n\n"}, {}, {}, true},
      {"listing on /dev/full", no_setup, "\\dev\\full\r\nA/FILES.BBS \"First\"\r\n", 2,
       {"Processing {dir}/A/FILES.BBS\n", "Unable to write \\dev\\full\n"}, {}, {}, true},
      {"report on /dev/full", no_setup, "/O\r\n/E /dev/full\r\nOUT.TXT\r\nA/FILES.BBS \"First\"\r\n", 2,
       {"Processing {dir}/A/FILES.BBS\n", "Unable to write /dev/full\n"}, {}, {}, true},
      {"standard output closed, listing in a file", no_setup, "", 0, {}, {}, {}, false,
       "timeout 20 \"$TALVO\" cfg >&-"},
      {"standard output closed, listing on it", no_setup, "/T\r\n", 2, {"Unable to write \n"}, {}, {}, true,
       "timeout 20 \"$TALVO\" cfg >&-"},
  };
}

TEST(BadInput, EveryCaseHasItsDefinedResult) {
  for (const BadInput& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("A/FILES.BBS", "ONE.ZIP first area\r\n");
    dir.make_file("A/ONE.ZIP", 1, "2001-01-01 00:00");
    dir.write("OUT.TXT", kOldListing);
    // The setup runs after the first area and the old listing are in place and before the
    // configuration is written.
    c.setup(dir);
    // Unless the case brings a whole configuration, its lines follow the first area, so the bad
    // input comes after something already listed.
    dir.write("cfg", c.whole_config ? c.config : "OUT.TXT\r\nA/FILES.BBS \"First\"\r\n" + c.config);

    // Root reads and writes anywhere: such a case runs as nobody, who owns
    // the old listing.
    std::string command = c.command;
    if (c.needs_non_root && geteuid() == 0) {
      // Mode 0755 lets nobody enter and read the tree but not create files in it; owning OUT.TXT
      // still allows writing to that file.
      ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
      ASSERT_EQ(chown((dir / "OUT.TXT").c_str(), 65534, 65534), 0);
      // A replaced length of 0 makes this an insertion: timeout stays in front and starts setpriv,
      // which starts the program. Clearing the groups takes away root's supplementary ones.
      command.replace(command.find("\"$TALVO\""), 0, "setpriv --reuid=65534 --regid=65534 --clear-groups ");
    }
    RunResult r = run_shell(command, dir.path());
    // timeout exits with 124 when the time is up. The ASSERT ends the test here, so the remaining
    // cases are not run.
    ASSERT_NE(r.exit_code, 124) << "the run hung";
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err.substr(0, 2000);
    for (const std::string& piece : c.console) {
      EXPECT_NE(r.err.find(with_dir(piece, dir.path())), std::string::npos)
          << "console lacks: " << with_dir(piece, dir.path()).substr(0, 300) << "\n" << r.err.substr(0, 2000);
    }
    if (c.exit_code == 0 && !c.whole_config) {
      std::string listing = dir.read("OUT.TXT");
      // Position 0 also shows that the new listing replaced the old text and was not appended to
      // it.
      EXPECT_EQ(listing.find(kFirstArea), 0u) << "the earlier area is kept";
      for (const std::string& piece : c.listing) {
        EXPECT_NE(listing.find(piece), std::string::npos) << "listing lacks: " << piece.substr(0, 300);
      }
      for (const std::string& piece : c.not_listing) {
        EXPECT_EQ(listing.find(piece), std::string::npos) << "listing holds: " << piece.substr(0, 300);
      }
      EXPECT_NE(r.err.find("\nTALVO "), std::string::npos) << "the run reaches its end";
    } else if (c.exit_code != 0) {
      // This holds for a failed report too: with the report on /dev/full the listing goes to
      // OUT.TXT, yet the run ends with 2 and the old text must remain.
      EXPECT_EQ(dir.read("OUT.TXT"), kOldListing) << "a failed run keeps the previous listing";
      // In the NODIR case the console has already announced REP.TXT when the listing fails, so the
      // report must not stay behind.
      EXPECT_FALSE(dir.exists("REP.TXT")) << "a failed run leaves no new report";
    }
    // Checked after successful and failed runs alike.
    EXPECT_FALSE(has_temporary_file(dir.path()));
  }
}

}  // namespace
}  // namespace talvo::testing
