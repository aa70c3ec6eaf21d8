// The --utf8 option on a real tree: a listing and an exception report with
// code page 437 names, titles and descriptions, written once as code page 437
// and once as UTF-8.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo {
namespace {

using testing::crlf;
using testing::RunResult;
using testing::TempDir;

// Code points of well-formed UTF-8 (up to four-byte forms); nullopt otherwise.
std::optional<std::size_t> utf8_length(std::string_view text) {
  // Each turn of the loop takes one character: count goes up in the loop header, i by the length
  // of the sequence in the body. "Caf\xC3\xA9" is five bytes and gives 4.
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The high bits of the lead byte give the length: 110 means two bytes, 1110 three, 11110 four.
    // A continuation byte in lead position, such as 0x82, matches none of these and gets 0.
    std::size_t size = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Must come before the inner loop, which reads text[i + k]: a sequence cut off by the end of
    // the text is refused here. A size of 0 has to leave as well, or i would never advance.
    if (size == 0 || i + size > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < size; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
    }
    i += size;
  }
  return count;
}

// The display width of a line: one column per byte in code page 437, one per
// code point in UTF-8.
std::size_t columns(std::string_view text, bool utf8) { return utf8 ? utf8_length(text).value_or(0) : text.size(); }

// The lines of a file whose lines all end with CR LF; a stray CR or LF fails.
std::vector<std::string> crlf_lines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    std::size_t end = file.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "no CR LF after byte " << start;
    // The expectation above only records the failure. Without the break, npos + 2 would wrap round
    // to 1 and the loop would start again near the beginning of the file.
    if (end == std::string::npos) break;
    std::string line = file.substr(start, end - start);
    // The search stopped at the first CR LF pair, so a CR or LF still inside the line is one
    // without its partner.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

const std::string kArea = "M\x81SIK";  // MüSIK

// R[é]SUM[é].TXT, CAF[É].ZIP and PLAIN.TXT are there; GONE.ARJ is missing.
void make_tree(const TempDir& dir) {
  // With /O the missing GONE.ARJ is listed as Offline too, besides going into the report that /E
  // names.
  dir.write("talvo.cfg", crlf("/D Wrapped\n"
                              "/O\n"
                              "/E EXCEPT.TXT\n"
                              "LIST.TXT\n"
                              "M\x81SIK\\FILES.BBS \"\xCD\xCD Men\x9A der M\x81sik \xCD\xCD\"\n"));
  // A hex escape in C++ takes every hex digit that follows. So the e after \x82 is written as
  // \x65, and the literal is split before "ber", where \x81be would otherwise be read as a single
  // escape.
  dir.write(kArea + "/FILES.BBS",
            crlf("R\x82SUM\x82.TXT  \xDA\xC4\xC4 Caf\x82 cr\x8Ame br\x96l\x82\x65 \xC4\xC4\xBF, a description "
                 "long enough to wrap over two lines\n"
                 "CAF\x90.ZIP    \xC9\xCD\xCD\xBB box \xB3 na\x8Bve r\x82sum\x82 \x81" "ber Espa\xA4ol "
                 "\xC8\xCD\xCD\xBC and more words after it\n"
                 "PLAIN.TXT    plain text\n"
                 "GONE.ARJ     Fehlt: \x9A\x94\x81 \xB0\xB1\xB2\n"));
  dir.make_file(kArea + "/R\x82SUM\x82.TXT", 1234, "1994-03-07 12:00");
  dir.make_file(kArea + "/CAF\x90.ZIP", 987654, "2001-01-05 08:30");
  dir.make_file(kArea + "/PLAIN.TXT", 5, "1993-12-25 23:00");
}

// Holds copies of all that a run produced, so that nothing in it depends on the temporary
// directory.
struct Written {
  RunResult run;
  std::string console;  // the run's console, its temporary directory shown as DIR
  std::string listing;
  std::string report;
};

// Each run has a tree of its own, so neither can pick up output that the other left. The files are
// read before dir goes out of scope.
Written run_in_fresh_tree(const std::vector<std::string>& args) {
  TempDir dir;
  make_tree(dir);
  Written w;
  w.run = testing::run_talvo(args, dir.path());
  w.console = w.run.err;
  // The two runs have different directories. Unless both paths become DIR, ConsoleIsNotConverted
  // could not compare the consoles for equality. The search restarts from the beginning after each
  // replacement and ends when the path is gone.
  for (std::size_t at; (at = w.console.find(dir.path())) != std::string::npos;) {
    w.console.replace(at, dir.path().size(), "DIR");
  }
  w.listing = dir.read("LIST.TXT");
  w.report = dir.read("EXCEPT.TXT");
  return w;
}

// GoogleTest calls SetUpTestSuite once, before the first test of the suite, so the program runs
// twice in all and not twice per test. The tests share both results and must only read them.
class Utf8EndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cp437_ = new Written(run_in_fresh_tree({"talvo.cfg"}));
    utf8_ = new Written(run_in_fresh_tree({"--utf8", "talvo.cfg"}));
  }
  static void TearDownTestSuite() {
    delete cp437_;
    delete utf8_;
  }
  static Written* cp437_;
  static Written* utf8_;
};

Written* Utf8EndToEnd::cp437_ = nullptr;
Written* Utf8EndToEnd::utf8_ = nullptr;

TEST_F(Utf8EndToEnd, BothRunsComplete) {
  for (const Written* w : {cp437_, utf8_}) {
    EXPECT_EQ(w->run.exit_code, 0) << w->run.err;
    // PLAIN.TXT is pure ASCII, the same bytes in either encoding, so one search serves both runs.
    EXPECT_NE(w->listing.find("PLAIN.TXT"), std::string::npos) << w->run.err;
  }
}

TEST_F(Utf8EndToEnd, WithoutTheOptionFilesHoldCodePage437Bytes) {
  EXPECT_NE(cp437_->listing.find("R\x82SUM\x82.TXT"), std::string::npos);
  EXPECT_NE(cp437_->listing.find("\xDA\xC4\xC4 Caf\x82 cr\x8Ame"), std::string::npos);
  EXPECT_NE(cp437_->listing.find("   \xCD\xCD Men\x9A der M\x81sik \xCD\xCD"), std::string::npos);
  // The report is searched for the description of GONE.ARJ, the one entry without a file on disk.
  EXPECT_NE(cp437_->report.find("Fehlt: \x9A\x94\x81 \xB0\xB1\xB2"), std::string::npos);
}

TEST_F(Utf8EndToEnd, WithTheOptionNamesTitlesAndDescriptionsAreUtf8) {
  struct Expect {
    // Points into the shared results, which outlive the test body, so no file text is copied.
    const std::string* file;
    std::string text;
  };
  // The title given in talvo.cfg, converted: each 0xCD becomes the three bytes of U+2550, 0x9A
  // becomes C3 9C and 0x81 becomes C3 BC.
  const std::string title = "   \xE2\x95\x90\xE2\x95\x90 Men\xC3\x9C der M\xC3\xBCsik \xE2\x95\x90\xE2\x95\x90";
  for (const Expect& e : std::vector<Expect>{
           // RéSUMé.TXT, CAFÉ.ZIP
           {&utf8_->listing, "R\xC3\xA9SUM\xC3\xA9.TXT"},
           {&utf8_->listing, "CAF\xC3\x89.ZIP"},
           // ┌── Café crème brûlée ──┐
           {&utf8_->listing, "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80 Caf\xC3\xA9 cr\xC3\xA8me"},
           {&utf8_->listing, "br\xC3\xBBl\xC3\xA9\x65 \xE2\x94\x80\xE2\x94\x80\xE2\x94\x90"},
           // ╔══╗ box │ naïve résumé über Español
           {&utf8_->listing, "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97 box \xE2\x94\x82"},
           {&utf8_->listing, "na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 \xC3\xBC" "ber Espa\xC3\xB1ol"},
           // ══ MenÜ der Müsik ══
           {&utf8_->listing, title},
           {&utf8_->report, title},
           // Fehlt: Üöü ░▒▓
           {&utf8_->report, "Fehlt: \xC3\x9C\xC3\xB6\xC3\xBC \xE2\x96\x91\xE2\x96\x92\xE2\x96\x93"},
       }) {
    EXPECT_NE(e.file->find(e.text), std::string::npos) << e.text;
  }
  // The searches above see only their own passages; a code page byte left over anywhere else in
  // the file would show up here.
  EXPECT_TRUE(utf8_length(utf8_->listing).has_value()) << "listing is not well-formed UTF-8";
  EXPECT_TRUE(utf8_length(utf8_->report).has_value()) << "report is not well-formed UTF-8";
}

TEST_F(Utf8EndToEnd, EveryLineKeepsItsWidthAndItsCrLf) {
  // The layout is the same in both encodings: the same lines, each as many
  // characters wide, wrapped at the same places.
  struct Pair {
    const char* what;
    const std::string& cp437;
    const std::string& utf8;
  };
  // Each Pair refers to strings owned by the fixture's results, so the references stay valid
  // throughout the loop.
  for (const Pair& p :
       {Pair{"listing", cp437_->listing, utf8_->listing}, Pair{"report", cp437_->report, utf8_->report}}) {
    std::vector<std::string> narrow = crlf_lines(p.cp437);
    std::vector<std::string> wide = crlf_lines(p.utf8);
    // An assertion and not an expectation, since the loop below uses one index for both vectors.
    ASSERT_EQ(narrow.size(), wide.size()) << p.what;
    ASSERT_GT(narrow.size(), 8u) << p.what;
    for (std::size_t i = 0; i < narrow.size(); ++i) {
      // "R\x82SUM\x82.TXT" is 10 bytes and its UTF-8 form 12, yet both count as 10 columns. A line
      // that is not well-formed counts as 0 and so differs from any line that is not empty.
      EXPECT_EQ(columns(wide[i], true), columns(narrow[i], false))
          << p.what << " line " << i + 1 << ": " << wide[i];
    }
  }
}

TEST_F(Utf8EndToEnd, SizeAndDateColumnsLineUpInBothEncodings) {
  // Name column 12 wide, size right-aligned in the next 9, a blank, the date.
  const std::regex size_and_date(" +([0-9]+) ([0-9]{2}-[0-9]{2}-[0-9]{2})  ");
  for (const Written* w : {cp437_, utf8_}) {
    const bool utf8 = w == utf8_;
    int entries = 0;
    for (const std::string& line : crlf_lines(w->listing)) {
      std::smatch m;
      // Passes over titles, rules, continuation lines and GONE.ARJ, whose line says Offline in
      // place of size and date. That leaves the 3 entries expected below.
      if (!std::regex_search(line, m, size_and_date)) continue;
      ++entries;
      // Regex positions are in bytes, so the text before them is measured with columns(). In the
      // UTF-8 line of R\x82SUM\x82.TXT the size ends at byte 23, which is column 21 (12 + 9),
      // because each of its two accented letters takes two bytes.
      std::size_t size_end = static_cast<std::size_t>(m.position(1) + m.length(1));
      std::size_t date_start = static_cast<std::size_t>(m.position(2));
      EXPECT_EQ(columns(line.substr(0, size_end), utf8), 21u) << (utf8 ? "utf8: " : "cp437: ") << line;
      EXPECT_EQ(columns(line.substr(0, date_start), utf8), 22u) << (utf8 ? "utf8: " : "cp437: ") << line;
    }
    EXPECT_EQ(entries, 3) << (utf8 ? "utf8" : "cp437");
  }
  const std::string utf8_listing = utf8_->listing;
  // The padding follows the characters and not the bytes: 10 for the name, 7 blanks and 4 digits
  // make 21.
  EXPECT_NE(utf8_listing.find("R\xC3\xA9SUM\xC3\xA9.TXT       1234 07-03-94  "), std::string::npos);
  EXPECT_NE(utf8_listing.find("CAF\xC3\x89.ZIP       987654 05-01-01  "), std::string::npos);
  EXPECT_NE(utf8_listing.find("GONE.ARJ               Offline  Fehlt: "), std::string::npos);
}

TEST_F(Utf8EndToEnd, ConsoleIsNotConverted) {
  // Even with --utf8 the path on the console keeps the raw byte 0x81, as it is on disk.
  EXPECT_NE(utf8_->console.find("Processing DIR/M\x81SIK/FILES.BBS\n"), std::string::npos) << utf8_->console;
  EXPECT_EQ(utf8_->console, cp437_->console);
}

}  // namespace
}  // namespace talvo
