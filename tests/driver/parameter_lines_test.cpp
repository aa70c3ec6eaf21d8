/*
 * Feeds parameter lines one at a time to apply_parameter_line over an in-memory console and file
 * system, then compares the settings, the console text and what was staged for the listing or the
 * report. A fixture's lines share one run state, so a later line acts on what earlier ones left,
 * while table cases start from a new fixture. The closing table checks lookups_may_pass, which
 * judges a line from its text alone and needs no run.
 */
#include "driver/parameter_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/keywords.h"
#include "support/area_run.h"
#include "support/e2e.h"
#include "support/memory_file_system.h"

namespace talvo::driver {
namespace {

using testing::crlf;
using testing::MemoryConsole;
using testing::MemoryFileSystem;

struct Fixture {
  // The listing is opened before any line runs, because literals, includes and totals write
  // nothing until a listing is named.
  Fixture() { r.open_listing("OUT"); }
  void run(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) apply_parameter_line(r.run, line);
  }
  testing::AreaRun r;
  // These references point into r, so r has to stay declared above them: members are initialised
  // in declaration order.
  MemoryConsole& console = r.console;
  MemoryFileSystem& fs = r.fs;
  listing::Settings& settings = r.settings;
};

// Console text is compared whole, so a missing line end counts too: an unknown style after /D
// prints only "Descriptions: " and keeps the old style, and the next message runs on in the same
// line. Bad values differ by keyword. A width outside 64 to 254 is reported and falls back to 80,
// even after a valid /W 100. A UNIX name size outside 5 to 65 becomes 12 without a message. An
// unknown name style leaves the former style and size, here 30, alone.
TEST(Doparam, SettingsAndConsole) {
  struct Case {
    std::vector<std::string> lines;
    std::string console;
    std::function<bool(const listing::Settings&)> check;
  };
  const std::vector<Case> cases = {
      {{"/A"}, "Include all lines: On\n", [](const listing::Settings& s) { return s.allmode; }},
      {{"/c"}, "Center titles: On\n", [](const listing::Settings& s) { return s.centertitles; }},
      {{"/Offline please"}, "Include offline files: On\n", [](const listing::Settings& s) { return s.offline; }},
      {{"/T", "/T"}, "File totals: On\nFile totals: Off\n", [](const listing::Settings& s) { return !s.totals; }},
      {{"/W 72"}, "File width: 72\n", [](const listing::Settings& s) { return s.width == 72; }},
      {{"/W64"}, "File width: 64\n", [](const listing::Settings& s) { return s.width == 64; }},
      {{"/W 254"}, "File width: 254\n", [](const listing::Settings& s) { return s.width == 254; }},
      {{"/W 100", "/W 63"}, "File width: 100\nWidth parameter not understood\nFile width: 80\n",
       [](const listing::Settings& s) { return s.width == 80; }},
      {{"/W 255"}, "Width parameter not understood\nFile width: 80\n", [](const listing::Settings& s) { return s.width == 80; }},
      {{"/W"}, "Width parameter not understood\nFile width: 80\n", [](const listing::Settings& s) { return s.width == 80; }},
      {{"/Width is 90 columns"}, "File width: 90\n", [](const listing::Settings& s) { return s.width == 90; }},
      {{"/D Hyphenated"}, "Descriptions: Hyphenated\n", [](const listing::Settings& s) { return s.desc == listing::DescriptionStyle::hyphenated; }},
      {{"/D w"}, "Descriptions: Wrapped\n", [](const listing::Settings& s) { return s.desc == listing::DescriptionStyle::wrapped; }},
      {{"/D T", "/D L"}, "Descriptions: Truncated\nDescriptions: Long\n", [](const listing::Settings& s) { return s.desc == listing::DescriptionStyle::long_line; }},
      {{"/D Wrapped", "/D Xyz", "/T"}, "Descriptions: Wrapped\nDescriptions: File totals: On\n",
       [](const listing::Settings& s) { return s.desc == listing::DescriptionStyle::wrapped && s.totals; }},
      {{"/DWrapped"}, "Descriptions: ", [](const listing::Settings& s) { return s.desc == listing::DescriptionStyle::long_line; }},
      {{"/D"}, "Descriptions: ", [](const listing::Settings& s) { return s.desc == listing::DescriptionStyle::long_line; }},
      {{"/F UNIX 40"}, "Filename Styles: UNIX 40 Character\n",
       [](const listing::Settings& s) { return s.filestyle == listing::NameStyle::as_written && s.namesize == 40; }},
      {{"/F u"}, "Filename Styles: UNIX 12 Character\n", [](const listing::Settings& s) { return s.namesize == 12; }},
      {{"/F U 4"}, "Filename Styles: UNIX 12 Character\n", [](const listing::Settings& s) { return s.namesize == 12; }},
      {{"/F U 66"}, "Filename Styles: UNIX 12 Character\n", [](const listing::Settings& s) { return s.namesize == 12; }},
      {{"/F U 5"}, "Filename Styles: UNIX 5 Character\n", [](const listing::Settings& s) { return s.namesize == 5; }},
      {{"/F U 65"}, "Filename Styles: UNIX 65 Character\n", [](const listing::Settings& s) { return s.namesize == 65; }},
      {{"/F U 30", "/F DOS"}, "Filename Styles: UNIX 30 Character\nFilename Styles: DOS 12 Character\n",
       [](const listing::Settings& s) { return s.filestyle == listing::NameStyle::dos && s.namesize == 12; }},
      {{"/F U 30", "/F Mac"}, "Filename Styles: UNIX 30 Character\nFilename Styles: ",
       [](const listing::Settings& s) { return s.filestyle == listing::NameStyle::as_written && s.namesize == 30; }},
      {{"/Quiet please"}, "Parameter Quiet not understood\n", [](const listing::Settings&) { return true; }},
      {{"/"}, "Parameter  not understood\n", [](const listing::Settings&) { return true; }},
      {{"/Z;x"}, "Parameter Z not understood\n", [](const listing::Settings&) { return true; }},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps switches from carrying over: /T reads "On" only when
    // totals start off.
    Fixture f;
    f.run(c.lines);
    EXPECT_EQ(f.console.text(), c.console) << c.lines.front();
    EXPECT_TRUE(c.check(f.settings)) << c.lines.front();
    // Setting a value must leave the listing empty; only the writing keywords add text to it.
    EXPECT_EQ(f.fs.staged("OUT"), "") << c.lines.front();
  }
}

// Each /E flips except, even when the report cannot be created. BAD therefore turns it on with no
// report open, and GOOD then opens a report but turns it off. Once a report is open, a name after
// /E is ignored and the line only switches.
TEST(Doparam, ExceptionReportStates) {
  // Each step: the line, then what the console says, except, exceptopen.
  struct Step {
    std::string line;
    std::string console;
    bool except;
    bool open;
  };
  const std::vector<Step> steps = {
      {"/E BAD", "Unable to create exception report BAD\n", true, false},
      {"/E GOOD", "Creating exception report GOOD\n", false, true},
      {"/E", "Exception report: On\n", true, true},
      {"/E OTHER", "Exception report: Off\n", false, true},
      {"/E", "Exception report: On\n", true, true},
  };
  // One fixture serves all the steps, since each expected state follows from the step before.
  Fixture f;
  f.fs.refuse_create("BAD");
  for (const Step& step : steps) {
    // Without this, a step's comparison would also see the messages of earlier steps.
    f.console.clear();
    apply_parameter_line(f.r.run, step.line);
    EXPECT_EQ(f.console.text(), step.console) << step.line;
    EXPECT_EQ(f.settings.except, step.except) << step.line;
    EXPECT_EQ(f.r.run.outputs.writers.has_report(), step.open) << step.line;
  }
  EXPECT_TRUE(f.fs.was_created("GOOD"));
  EXPECT_FALSE(f.fs.was_created("OTHER"));
}

// With no report open yet, a bare /E creates one rather than just switching, and the literal after
// it reaches that report.
TEST(Doparam, FirstEWithoutNameMakesStandardOutputTheReport) {
  Fixture f;
  f.run({"/E", "/\"into both\""});
  EXPECT_EQ(f.console.text(), "Creating exception report \n");
  EXPECT_EQ(f.fs.staged(""), crlf("into both\n"));
}

// Text after the closing quote is dropped, an empty pair of quotes gives a blank line, and a
// missing closing quote takes the rest of the line with its trailing blanks. The first /E turns
// the report on, so "both" goes to both files; the second turns it off again.
TEST(Doparam, LiteralLines) {
  Fixture f;
  f.run({"/\"Hello world\" ignored", "/\"\"", "/\"no closing quote  ", "/E EXC", "/\"both\"", "/E", "/\"listing only\""});
  EXPECT_EQ(f.fs.staged("OUT"), crlf("Hello world\n\nno closing quote  \nboth\nlisting only\n"));
  EXPECT_EQ(f.fs.staged("EXC"), crlf("both\n"));
}

TEST(Doparam, Includes) {
  Fixture f;
  // The 300 x's exceed the longest line kept: 255 are written and the other 45 dropped, not
  // wrapped. The last line has no line end here but gets one in the listing.
  f.fs.add("HEAD.TXT", "/T not a keyword\r\n; nor a comment\r\n\r\ntrailing   \r\n" + std::string(300, 'x') + "\r\nend");
  f.fs.add("", "from stdin\n");
  // A blank straight after // ends the name before it starts, so HEAD.TXT is not read a third time
  // and the text added under the empty name is included.
  f.run({"/I HEAD.TXT", "//HEAD.TXT", "// HEAD.TXT", "/Include MISSING.TXT"});
  const std::string head = "/T not a keyword\n; nor a comment\n\ntrailing   \n" + std::string(255, 'x') + "\nend\n";
  EXPECT_EQ(f.fs.staged("OUT"), crlf(head + head + "from stdin\n"));
  EXPECT_EQ(f.console.text(),
            "Including HEAD.TXT\nIncluding HEAD.TXT\nIncluding \nUnable to include MISSING.TXT\n");
  // Totals would be on had the included /T line been run as a parameter.
  EXPECT_FALSE(f.settings.totals);
}

// Each /S writes the total again and leaves the counts as they were, so the two blocks are
// identical.
TEST(Doparam, GrandTotalOnDemand) {
  Fixture f;
  f.r.totals.files = 2;
  f.r.totals.bytes = 10;
  f.run({"/S", "/S"});
  EXPECT_TRUE(f.r.run.catalogue.summedup);
  EXPECT_EQ(f.fs.staged("OUT"), crlf("\nGrand total of 2 files in 10 bytes\n\n\nGrand total of 2 files in 10 bytes\n\n"));
  EXPECT_EQ(f.console.text(), "");
}

TEST(Doparam, WritingKeywordsDoNothingBeforeTheListingIsNamed) {
  Fixture f;
  // The constructor has already named the listing, so the name is cleared before the lines run.
  f.r.run.outputs.listingname.clear();
  // The file exists, so the silence below comes from the unnamed listing and not from a failed
  // include.
  f.fs.add("HEAD.TXT", "x\r\n");
  f.run({"/\"literal\"", "/I HEAD.TXT", "//HEAD.TXT", "/S", "/B AREA.DAT"});
  EXPECT_EQ(f.fs.staged("OUT"), "");
  EXPECT_EQ(f.console.text(), "");
  EXPECT_FALSE(f.r.run.catalogue.summedup);
}

// A refused line counts exactly once, even where it also resets a setting, as /W 63 does with the
// width.
TEST(Doparam, CountsTheFailuresItTells) {
  struct Case {
    std::string line;
    std::uint64_t failures;
  };
  for (const Case& c : std::vector<Case>{
           {"/Q", 1},
           {"/", 1},
           {"/W 63", 1},
           {"/W", 1},
           {"/D Bogus", 1},
           {"/D", 1},
           {"/F Amiga", 1},
           {"/I NOFILE", 1},
           {"//NOFILE", 1},
           {"/E NODIR/REPORT", 1},
           {"/B NOAREA.DAT * * SYSOP", 1},
           {"/B AREA.DAT * * TWIT", 1},
           // What is understood is no failure, nor a size silently taken as 12.
           {"/W 72", 0},
           {"/D W", 0},
           {"/F UNIX 99", 0},
           {"/F DOS", 0},
           {"/T", 0},
           {"/I INC", 0},
           {"/\"text\"", 0},
           {"/S", 0},
       }) {
    Fixture f;
    // INC has to exist for /I INC to count as no failure; NOFILE is left out on purpose.
    f.fs.add("INC", "line\r\n");
    f.fs.refuse_create("NODIR/REPORT");
    f.run({c.line});
    EXPECT_EQ(f.r.run.reporter.failures(), c.failures) << c.line << " -> " << f.console.text();
  }
}

}  // namespace
}  // namespace talvo::driver

namespace talvo::driver {
namespace {

// Only a keyword known to create no output, list no areas and change no
// names lets the lookups of later areas run ahead of it.
TEST(Keywords, OnlyHarmlessKeywordsLetLookupsPass) {
  // Unknown keywords such as /Quiet, and a slash with a blank after it, are held back like /E, /B
  // and /F. Case makes no difference, and /e is held back even without a name.
  struct Case {
    std::string line;
    bool passes;
  };
  for (const Case& c : std::vector<Case>{
           {"/A", true},
           {"/c", true},
           {"/O", true},
           {"/T", true},
           {"/D Wrapped", true},
           {"/W 72", true},
           {"/\"text\"", true},
           {"/I INC", true},
           {"//INC", true},
           {"/S", true},
           {"/E REPORT", false},
           {"/e", false},
           {"/B AREA.DAT", false},
           {"/F UNIX 40", false},
           {"/f dos", false},
           {"/Quiet", false},
           {"/", false},
           {"/ T", false},
       }) {
    EXPECT_EQ(lookups_may_pass(c.line), c.passes) << c.line;
  }
}

}  // namespace
}  // namespace talvo::driver
