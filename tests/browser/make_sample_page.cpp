// Writes a sample web page from catalogue events, and the list of what it must
// show, for the checks in a real browser and in a validator:
//   make_sample_page PAGE EXPECT [ENTRIES]
// Three areas as a BBS would list them, then one of hostile text: markup and
// script in names, titles, descriptions and included lines, javascript: and
// data: URLs, NULs, control bytes and code page 437 high bytes. With ENTRIES,
// a last area of that many made-up entries, to measure a large page.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/output/outputs.h"
#include "text/utf8_output.h"
#include "driver/console_report.h"
#include "listing/html_writer.h"
#include "support/cp437.h"
#include "support/memory_file_system.h"
#include "text/join.h"

namespace {

using talvo::listing::CatalogueLine;
using talvo::listing::CatalogueWriter;
using talvo::listing::FileEntry;
using talvo::listing::LineKind;

// Notices told on a console as a run tells them, for the failure message.
class ConsoleNotices : public talvo::host::OutputNotices {
 public:
  // Keeps a reference, so the console must outlive this object; main declares it first for that
  // reason.
  explicit ConsoleNotices(talvo::host::Console& console) : console_(console) {}
  void notice(const talvo::host::OutputNotice& notice) override {
    // The line end keeps notices apart when main prints the console's whole text.
    console_.write(talvo::driver::notice_text(notice) + "\n");
  }

 private:
  talvo::host::Console& console_;
};

// Writes the page's bytes unchanged, in binary mode so that line ends are not translated. A failed
// open or write is not reported at once: the stream keeps its error state, and close() tells of it
// at the end.
class FileOutput : public talvo::host::Output {
 public:
  explicit FileOutput(const std::string& path) : file_(path, std::ios::binary) {}
  void write_out(std::string_view bytes) override { file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }
  bool close() override {
    file_.close();
    return !file_.fail();
  }

 private:
  std::ofstream file_;
};

// Sends events to the writer and notes beside them, as tab-separated lines, what the page must
// show. It holds references, so a flag main changes in state counts from the next event on. Events
// of an area go between area() and area_end().
struct Sample {
  talvo::listing::Settings& state;
  CatalogueWriter& writer;
  std::ofstream& expect;
  // These two start again with each area; the counters below run on to the end.
  std::uint64_t area_files = 0;
  std::int64_t area_bytes = 0;
  std::uint64_t total_files = 0;
  std::int64_t total_bytes = 0;
  std::uint64_t areas = 0;
  // Entries expected on the page, offline ones included, whereas total_files counts found files
  // alone.
  std::uint64_t rows = 0;
  std::uint64_t offline = 0;

  // The run's totals, as a run counts what these events show.
  talvo::listing::RunTotals totals() const {
    talvo::listing::RunTotals t;
    t.areas = areas;
    t.files = total_files;
    t.bytes = total_bytes;
    t.offline = offline;
    return t;
  }

  // The title comes twice: as the writer gets it, and as the page must show it in UTF-8.
  void area(std::string_view title, std::string_view shown_title) {
    writer.area_begin(state, title, "/bbs/area/FILES.BBS");
    expect << "area\t" << shown_title << "\n";
    ++areas;
    area_files = 0;
    area_bytes = 0;
  }
  // A negative size stands for a file that is missing from disk. The description is not noted as
  // expected; a caller that wants it checked adds shows().
  void file(std::string_view name, std::string_view shown_name, std::int64_t size, int y, int m, int d,
            std::string_view description) {
    FileEntry entry;
    entry.name = name;
    entry.description = description;
    entry.found = size >= 0;
    entry.size = size < 0 ? 0 : size;
    entry.date.year = y;
    entry.date.month = m;
    entry.date.day = d;
    writer.file_entry(state, entry);
    // A missing file is handed to the writer in either case, but a row is expected for it only
    // while offline files are listed.
    if (entry.found || state.offline) {
      expect << "entry\t" << shown_name << "\n";
      ++rows;
    }
    // Comparing the year is enough because main sets new_from to 1 January 2024; the two must
    // change together.
    if (entry.found && y >= 2024) expect << "new\t" << shown_name << "\n";
    if (!entry.found && state.offline) ++offline;
    // Missing files add to neither files nor bytes. After the first area, with five entries of
    // which one is missing, rows is 5, offline 1, area_files 4 and area_bytes 1692563.
    if (entry.found) {
      ++area_files;
      area_bytes += entry.size;
      ++total_files;
      total_bytes += entry.size;
    }
  }
  // Notes nothing as expected; callers add shows() for text to be checked. For a continuation,
  // text is the whole line and description the part after its margin and mark.
  void line(LineKind kind, std::string_view text, std::string_view description = {}) {
    CatalogueLine line;
    line.kind = kind;
    line.text = text;
    line.description = description;
    writer.line(state, line);
  }
  void shows(std::string_view text) { expect << "text\t" << text << "\n"; }
  void area_end() { writer.area_end(state, area_files, area_bytes); }
  void grand_total() { writer.grand_total(state, total_files, total_bytes); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_sample_page PAGE EXPECT [ENTRIES]\n");
    return 2;
  }
  // Locals are destroyed in reverse order, so the writer made below goes before the spools,
  // notices and console it is given or reports through.
  talvo::testing::MemoryConsole console;
  ConsoleNotices notices{console};
  talvo::host::TempFileSpools spools;
  talvo::listing::Settings state;
  std::ofstream expect(argv[2], std::ios::binary);
  // A title with markup and a letter beyond ASCII (UTF-8, as the run hands
  // --title down); the files of 2024 on are new.
  talvo::listing::Presentation shown;
  shown.title = "The Example BBS \xC3\xA9 <b>&amp;</b>";
  // The markup is expected as plain characters: "&amp;" must show as those five, not as a single
  // ampersand.
  expect << "title\tThe Example BBS \xC3\xA9 <b>&amp;</b>\n";
  shown.new_from = talvo::host::DateTime{.year = 2024, .month = 1, .day = 1};
  // The writer takes over the page's output, so the page is finished through writer->close()
  // below.
  std::unique_ptr<CatalogueWriter> writer =
      talvo::listing::make_html_writer(std::make_unique<FileOutput>(argv[1]), {talvo::testing::cp437_to_utf8}, shown, 1797275118, notices, spools);
  Sample s{state, *writer, expect};

  // These lines come before the first area, and their bytes above 0x7F are code page 437, which
  // the writer must convert.
  s.line(LineKind::included, "  \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  s.line(LineKind::included, "  \xBA  The Example BBS  \xBA   300-33600 bps, 24 hours");
  s.line(LineKind::included, "  \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  s.shows("The Example BBS");

  // Both flags must be set before the areas below: without offline, OLDUTIL.ARJ would not be
  // counted as an expected row.
  state.totals = true;
  state.offline = true;
  s.area("Utilities and Disk Tools", "Utilities and Disk Tools");
  s.file("PKZ204G.EXE", "PKZ204G.EXE", 202574, 1993, 2, 1,
         "PKZIP 2.04g: the archiver everybody uses. Compresses, extracts, tests and lists ZIP archives.");
  s.line(LineKind::continuation, "             | Self-extracting archives too.", "Self-extracting archives too.");
  s.file("LHA255.EXE", "LHA255.EXE", 64812, 1995, 6, 22, "LHA 2.55 archiver for LZH files, see http://www.example.org/lha/?v=2.55&os=dos.");
  s.shows("LHA 2.55 archiver for LZH files, see http://www.example.org/lha/?v=2.55&os=dos.");
  s.file("VIRSCAN.ZIP", "VIRSCAN.ZIP", 1384217, 1994, 11, 30, "Virus scanner, signatures of November 1994 & a memory-resident monitor");
  // Size -1 makes this entry a missing one, with no date either.
  s.file("OLDUTIL.ARJ", "OLDUTIL.ARJ", -1, 0, 0, 0, "Utility collection of 1991 (removed from disk, still on CD-ROM 3)");
  s.file("LONGDESC.ZIP", "LONGDESC.ZIP", 40960, 1996, 1, 20, "A name longer than DOS allows is shown as DOS would keep it");
  s.area_end();

  s.area("Games", "Games");
  s.file("DOOM19S.ZIP", "DOOM19S.ZIP", 2394151, 1994, 12, 10,
         "DOOM shareware 1.9 - episode one, Knee-Deep in the Dead. Needs a 386 and 4 MB RAM.");
  s.file("TETRIS.ZIP", "TETRIS.ZIP", 48211, 1990, 3, 4, "Falling blocks classic with high score table");
  // The literals are split after \xE1 and \xF8 because a hex escape takes in every hex digit that
  // follows: the "e" and the "C" would otherwise become part of it.
  s.file("CAFE.ZIP", "CAFE.ZIP", 77000, 1993, 8, 15, "Caf\x82 M\x81ller's Stra\xE1" "e: a text adventure \xAF\xAF 100% \xF8" "C");
  s.shows("Café Müller's Straße: a text adventure »» 100% °C");
  // Art wider than a phone, with runs of blanks, on one line.
  std::string art;
  // Each round adds 18 characters, 6 of them blanks, so the line is 108 characters wide.
  for (int i = 0; i < 6; ++i) art += "\xDB\xDB\xB2\xB2\xB1\xB1\xB0\xB0    \xC9\xCD\xCD\xBB  ";
  s.file("ARTPACK.ZIP", "ARTPACK.ZIP", 123456, 1996, 7, 1, art);
  std::string art_shown;
  for (int i = 0; i < 6; ++i) art_shown += "██▓▓▒▒░░    ╔══╗  ";
  // Noted under a tag of its own, with its runs of blanks and the two blanks at its end.
  expect << "art\t" << art_shown << "\n";
  s.file("CHESS.ZIP", "CHESS.ZIP", 351092, 1995, 2, 27,
         "Chess program: 12 levels, opening book, analysis mode, replays of famous games from 1851 on");
  s.area_end();

  // Stays on for the rest of the page; the lines of kind other start here.
  state.allmode = true;
  s.area("Documents and Texts", "Documents and Texts");
  s.line(LineKind::other, "========================================================");
  s.line(LineKind::other, "  Texts from the FidoNet archives. Uploads welcome.");
  s.line(LineKind::other, "========================================================");
  s.file("FIDONET.TXT", "FIDONET.TXT", 118003, 1992, 5, 11, "FidoNet technical standards, policy document 4");
  s.file("MODEMS.DOC", "MODEMS.DOC", 95012, 1995, 9, 30, "All about modems: AT commands, S-registers, V.32bis & V.34");
  s.line(LineKind::continuation, "                                   + and the Hayes story",
         "and the Hayes story");
  s.line(LineKind::other, "");
  s.line(LineKind::other, "--- Historical ---");
  s.file("RFC1149.TXT", "RFC1149.TXT", 7321, 1990, 4, 1, "IP over avian carriers (https://www.rfc-editor.org/rfc/rfc1149).");
  s.area_end();

  // Names whose order tells how letters fold (only ASCII, to A-Z, so that
  // '_' comes after 'Z'), names equal but for case, equal sizes and dates,
  // a copied line between entries and offline files out of name order.
  s.area("Names in any case", "Names in any case");
  s.file("readme.1st", "readme.1st", 512, 1997, 5, 5, "Read me first");
  s.file("Zebra.txt", "Zebra.txt", 512, 1996, 1, 1, "Stripes");
  s.line(LineKind::other, "--- older uploads ---");
  s.file("_UNDER.ZIP", "_UNDER.ZIP", 2048, 1996, 1, 1, "A name that begins with an underscore");
  s.file("gone.zip", "gone.zip", -1, 0, 0, 0, "Offline, listed first");
  s.file("aardvark.zip", "aardvark.zip", 512, 1998, 2, 2, "Early in the alphabet");
  // This entry and the next agree in size and date and differ in name only by case.
  s.file("file.zip", "file.zip", 100, 1995, 3, 3, "Small letters");
  s.file("FILE.ZIP", "FILE.ZIP", 100, 1995, 3, 3, "Capitals");
  s.file("ALSO-GONE.ZIP", "ALSO-GONE.ZIP", -1, 0, 0, 0, "Offline, listed last");
  // The one name whose two forms differ: a code page 437 byte goes in, its two UTF-8 bytes are
  // expected.
  s.file("\x90lan.zip", "\xC3\x89lan.zip", 4096, 1999, 9, 9, "A letter past ASCII keeps its place");
  s.area_end();
  // A grand total in mid-run: 19 files so far. The counters are not reset, so the one at the end
  // covers these files again.
  s.grand_total();

  s.area("Hostile <script>alert('title')</script> \"><img src=x onerror=alert(0)>",
         "Hostile <script>alert('title')</script> \"><img src=x onerror=alert(0)>");
  s.line(LineKind::other, "</pre><script>alert('copied line')</script><pre>");
  s.shows("</pre><script>alert('copied line')</script><pre>");
  // ESC[31m is ANSI art's red: the rest of the text in colour, the sequence gone.
  static constexpr char kControls[] = "NUL\0 ESC\x1b[31m BEL\x07 DEL\x7f end";
  // Pairs of a description as given and the text the page must show for it. The control-byte text
  // needs its length spelled out, since a view made from the bare pointer would stop at its NUL;
  // the 1 taken off is the terminator.
  const std::vector<std::pair<std::string_view, std::string_view>> hostile = {
      {"<script>alert(1)</script>", "<script>alert(1)</script>"},
      {"\"><img src=x onerror=alert(2)>", "\"><img src=x onerror=alert(2)>"},
      {"'><svg onload=alert(3)>", "'><svg onload=alert(3)>"},
      {"javascript:alert(4) and JaVaScRiPt:alert(5)", "javascript:alert(4) and JaVaScRiPt:alert(5)"},
      {"data:text/html,<script>alert(6)</script> and vbscript:msgbox(7)", "data:text/html,<script>alert(6)</script> and vbscript:msgbox(7)"},
      {"http://example.com/\"onmouseover=\"alert(8)\" x=\"", "http://example.com/\"onmouseover=\"alert(8)\" x=\""},
      {"https://example.com/<script>alert(9)</script>", "https://example.com/<script>alert(9)</script>"},
      {"</td></tr></table><iframe src=\"//example.com\"></iframe>", "</td></tr></table><iframe src=\"//example.com\"></iframe>"},
      {"<!-- comment --> &lt;already escaped&gt; &amp; ]]>", "<!-- comment --> &lt;already escaped&gt; &amp; ]]>"},
      {std::string_view(kControls, sizeof kControls - 1), "NUL\xEF\xBF\xBD ESC BEL\xEF\xBF\xBD DEL\xEF\xBF\xBD end"},
      {"<style>body{display:none}</style><base href=\"http://example.com/\">", "<style>body{display:none}</style><base href=\"http://example.com/\">"},
  };
  int n = 0;
  for (const auto& [description, shown] : hostile) {
    // Gives EVIL1.ZIP to EVIL11.ZIP. The count goes up here, so the size below uses the same
    // number: 1001 to 1011. Dated 2024, these entries are expected as new too.
    std::string name = talvo::text::join({"EVIL", std::to_string(++n), ".ZIP"});
    s.file(name, name, 1000 + n, 2024, 2, 29, description);
    s.shows(shown);
  }
  s.file("R&D'S<B>.ZIP", "R&D'S<B>.ZIP", 666, 1999, 12, 31, "A name with markup characters");
  s.line(LineKind::continuation, "  | <img src=x onerror=alert(10)>", "<img src=x onerror=alert(10)>");
  s.shows("<img src=x onerror=alert(10)>");
  s.area_end();
  // Comes after area_end(), so it stands outside any area; "&copy;" must show as typed.
  s.line(LineKind::literal, "<script>alert('literal')</script> &copy; \"quoted\"");
  s.shows("<script>alert('literal')</script> &copy; \"quoted\"");

  if (argc == 4) {
    // Text that is no number gives 0, which leaves this area without entries.
    long entries = std::atol(argv[3]);
    s.area("Many files", "Many files");
    for (long i = 0; i < entries; ++i) {
      char name[32];
      // Seven digits keep the name within DOS's 8.3 form for numbers up to 9999999.
      std::snprintf(name, sizeof name, "F%07ld.ZIP", i);
      std::string description = "Made-up file number " + std::to_string(i) +
                                ": a description of a realistic length, with a few more words to filter on";
      // The remainder is taken before 1000 is added, so sizes run from 1000 to 5000999. Years stay
      // within 1990 to 2019, so none is new, and days stop at 28 to suit every month. Entry 31 has
      // size 2147 and date 1991-08-04.
      s.file(name, name, 1000 + i * 37 % 5000000, 1990 + static_cast<int>(i % 30), 1 + static_cast<int>(i % 12),
             1 + static_cast<int>(i % 28), description);
    }
    s.area_end();
  }
  s.grand_total();
  // Must follow the last area, as totals() copies the counters as they stand.
  writer->run_end(state, s.totals());
  expect << "count\t" << s.areas << "\t" << s.rows << "\n";
  expect << "files\t" << s.total_files << "\n";
  // Closed before the check below, so that an error in writing out the last buffered lines is seen
  // by fail().
  expect.close();
  if (!writer->close() || expect.fail()) {
    std::fprintf(stderr, "make_sample_page: writing failed: %s\n", console.text().c_str());
    return 1;
  }
  return 0;
}
