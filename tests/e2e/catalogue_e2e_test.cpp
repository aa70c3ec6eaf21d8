// The JSON feed and new-files listings of the built talvo binary.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// "YYYY-MM-DD" of a time in UTC (the runs' zone).
std::string utc_day(std::time_t t) {
  // gmtime_r fills the caller's own tm, not a shared static one, and takes the day in UTC whatever
  // zone the test machine is set to.
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// The stamp has a fixed width, with its largest unit first and zeros in front, so two of them
// compare as plain strings in the order of their times. The bounds on the feed's made field rely
// on that.
std::string iso_now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// What jq prints for a filter on a file in dir, raw and unquoted.
std::string jq(const TempDir& dir, const std::string& filter, const std::string& file = "feed.json") {
  // With -j jq adds no newline after its output, so callers compare the result exactly. The filter
  // stands in single quotes for the shell and so must hold none itself; the file name is not
  // quoted and must hold no blank.
  RunResult r = run_shell("jq -j '" + filter + "' " + file, dir.path());
  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning a
  // string cannot do. After a failure the caller still gets whatever jq printed.
  EXPECT_EQ(r.exit_code, 0) << filter << ": " << r.err;
  return r.out;
}

// Two areas with hostile descriptions and titles, continuation lines, other
// lines, a missing file, a literal and an included line.
void make_bbs(const TempDir& dir) {
  // The NUL has to be joined on as a std::string of length 1, because a C string literal turned
  // into a std::string ends at its first NUL. The bytes from \x82 on are code page 437 text that
  // the feed has to turn into UTF-8.
  dir.write("A/FILES.BBS",
            "== Archivers ==\r\n"
            "PKZ.EXE  The archiver:\r\n"
            "         | compresses, \"extracts\"\r\n"
            "         and tests\r\n"
            "EVIL.ZIP say \"hi\" C:\\DOS\\ " + std::string("\0", 1) + "nul \x01\x1b[31m red \x7f caf\x82 \xe1 \xfe line\vfeed\r\n"
            "GONE.ARJ not on the disk\r\n"
            "  + still described\r\n"
            "\r\n");
  // The sizes come back in the totals that the feed tests expect: 202574 + 666 = 203240 for area
  // A, and 203241 with the one byte of B. GONE.ARJ gets no file, so it is the one missing entry.
  dir.make_file("A/PKZ.EXE", 202574, "1993-02-01 12:00");
  dir.make_file("A/EVIL.ZIP", 666, "2001-09-09 01:46");
  dir.write("B/FILES.BBS", crlf("ONE.TXT one\n"));
  dir.make_file("B/ONE.TXT", 1, "2020-02-29 23:59");
  dir.write("head.txt", crlf("Included \\ \"head\"\n"));
  // The order of these lines fixes the indexes used on the feed's catalogue: 0 is the literal
  // line, 1 the included file, 2 and 3 the areas. The byte \x8e in the first title is an A with
  // diaeresis in code page 437.
  dir.write("cfg", "/O\r\n/A\r\n/T\r\n/E REPORT.TXT\r\nOUT.TXT\r\n/\"Literal \\ line\"\r\n/I head.txt\r\n"
                   "A/FILES.BBS \"Alpha\\ \x8e\"\r\nB/FILES.BBS \"Beta\"\r\n");
}

TEST(JsonFeed, TheListingAndReportStayByteForByte) {
  TempDir dir;
  make_bbs(dir);
  // The run without a feed sets the standard. Its outputs are kept in strings, since the next run
  // writes to the same names.
  RunResult plain = run_talvo({"cfg"}, dir.path());
  ASSERT_EQ(plain.exit_code, 0) << plain.err;
  const std::string listing = dir.read("OUT.TXT");
  const std::string report = dir.read("REPORT.TXT");
  // Two listings without entries would be equal as well, so the standard must be seen to hold one
  // first.
  ASSERT_NE(listing.find("EVIL.ZIP"), std::string::npos);

  RunResult fed = run_talvo({"--json", "feed.json", "cfg"}, dir.path());
  ASSERT_EQ(fed.exit_code, 0) << fed.err;
  EXPECT_EQ(dir.read("OUT.TXT"), listing);
  EXPECT_EQ(dir.read("REPORT.TXT"), report);
  // One console line more, right after the listing's.
  std::string console = plain.err;
  // 27 is the length of the line searched for, its newline included (19 + 7 + 1), so the new line
  // goes in right behind it.
  console.insert(console.find("Creating file list OUT.TXT\n") + 27, "Creating JSON feed feed.json\n");
  EXPECT_EQ(fed.err, console);

  // With --utf8 too, the feed is the same: it is UTF-8 of its own.
  std::string feed = dir.read("feed.json");
  ASSERT_EQ(run_talvo({"--utf8", "--json", "feed.json", "cfg"}, dir.path()).exit_code, 0);
  std::string again = dir.read("feed.json");
  std::size_t made = feed.find("\"made\"");
  // The time in made may differ between the two runs. So the feeds are compared up to that key and
  // again from the catalogue key on, and what stands between is left out.
  EXPECT_EQ(again.substr(0, made), feed.substr(0, made));
  EXPECT_EQ(again.substr(again.find("\"catalogue\"")), feed.substr(feed.find("\"catalogue\"")));
}

TEST(JsonFeed, ParsesMatchesItsSchemaAndKeepsHostileTextAsText) {
  TempDir dir;
  make_bbs(dir);
  // Taken just before and just after the run, these two bound the feed's made time. All three
  // count whole seconds, so the bounds have to be inclusive.
  std::string before = iso_now();
  RunResult r = run_talvo({"--json", "feed.json", "cfg"}, dir.path());
  std::string after = iso_now();
  ASSERT_EQ(r.exit_code, 0) << r.err;

  // A strict parser (Python's json, which refuses bad UTF-8 and raw control
  // characters in strings) and the schema in doc/.
  RunResult check = run_shell(
      "/usr/bin/python3 -c 'import json, sys, jsonschema\n"
      "feed = json.load(open(\"feed.json\", encoding=\"utf-8\"))\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "jsonschema.Draft202012Validator(schema).validate(feed)' " TALVO_SOURCE_DIR "/doc/catalogue.schema.json",
      dir.path());
  // An exception in any of the Python steps ends the interpreter with a non-zero code, so this one
  // check covers the parsing, the schema itself and the feed against it.
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_EQ(jq(dir, "type"), "object");
  // The cast matters where char is signed: there the bytes of a UTF-8 sequence are negative and
  // would count as below 0x20.
  for (char c : dir.read("feed.json")) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n');

  std::string made = jq(dir, ".made");
  EXPECT_GE(made, before);
  EXPECT_LE(made, after);
  EXPECT_EQ(jq(dir, ".generator"), "TALVO " TALVO_VERSION);
  EXPECT_EQ(jq(dir, "[.catalogue[].kind] | join(\" \")"), "literal included area area");
  EXPECT_EQ(jq(dir, ".catalogue[0].text + \"|\" + .catalogue[1].text"), "Literal \\ line|Included \\ \"head\"");

  // The first area: its title from code page 437, its path, then everything
  // in the order of its FILES.BBS.
  EXPECT_EQ(jq(dir, ".catalogue[2].title"), "Alpha\\ \xC3\x84");
  EXPECT_EQ(jq(dir, ".catalogue[2].filesbbs"), dir.path() + "/A/FILES.BBS");
  // jq's // falls back to the text where an entry has no name. The eight lines of the list make
  // five entries, as the three continuation lines join the file above them; the blank line is an
  // entry with empty text.
  EXPECT_EQ(jq(dir, "[.catalogue[2].entries[] | .kind + \":\" + (.name // .text)] | join(\",\")"),
            "other:== Archivers ==,file:PKZ.EXE,file:EVIL.ZIP,file:GONE.ARJ,other:");
  EXPECT_EQ(jq(dir, ".catalogue[2].entries[1] | [.size, .date, .missing, .description] | tojson"),
            "[202574,\"1993-02-01\",false,[\"The archiver:\",\"compresses, \\\"extracts\\\"\",\"and tests\"]]");
  // The NUL and the vertical tab inside the description must not split it into several lines.
  EXPECT_EQ(jq(dir, ".catalogue[2].entries[2].description | length"), "1");
  // ANSI art's sequence is dropped: scripts read this text.
  const char evil[] = "say \"hi\" C:\\DOS\\ \0nul \x01 red \x7f caf\xC3\xA9 \xC3\x9F \xE2\x96\xA0 line\vfeed";
  // The length is given because the text holds a NUL. sizeof counts that NUL and the terminator,
  // and the - 1 drops only the terminator.
  EXPECT_EQ(jq(dir, ".catalogue[2].entries[2].description[0]"), std::string(evil, sizeof evil - 1));
  // Comparing the whole object also shows that a missing file has neither a size nor a date key.
  EXPECT_EQ(jq(dir, ".catalogue[2].entries[3] | tojson"),
            "{\"kind\":\"file\",\"name\":\"GONE.ARJ\",\"missing\":true,"
            "\"description\":[\"not on the disk\",\"still described\"]}");
  EXPECT_EQ(jq(dir, ".catalogue[2].totals | tojson"), "{\"files\":2,\"bytes\":203240}");
  // ONE.TXT is dated one minute before midnight on a leap day, so any shift to a later zone would
  // show as 1 March.
  EXPECT_EQ(jq(dir, ".catalogue[3] | [.title, (.entries[0].date), (.totals | tojson)] | join(\" \")"),
            "Beta 2020-02-29 {\"files\":1,\"bytes\":1}");
  EXPECT_EQ(jq(dir, ".totals | tojson"), "{\"areas\":2,\"files\":3,\"bytes\":203241,\"missing\":1}");
}

TEST(JsonFeed, AFeedThatCannotBeCreatedEndsTheRunAndReplacesNothing) {
  TempDir dir;
  make_bbs(dir);
  dir.write("OUT.TXT", "old listing");
  RunResult r = run_talvo({"--json", "NODIR/feed.json", "cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  // The listing is announced first and the feed fails after it, yet the old listing has to
  // survive, as checked below.
  EXPECT_NE(r.err.find("Creating file list OUT.TXT\n\nUnable to create JSON feed NODIR/feed.json\n\n"),
            std::string::npos)
      << r.err;
  // No area may have been processed: the run ends before the first list.
  EXPECT_EQ(r.err.find("Processing"), std::string::npos);
  EXPECT_EQ(dir.read("OUT.TXT"), "old listing");
  EXPECT_FALSE(dir.exists("REPORT.TXT"));
  for (const std::string& name : entries(dir.path())) EXPECT_EQ(name.find(".talvo-"), std::string::npos) << name;
}

TEST(JsonFeed, AFailedWriteIntoTheFeedIsToldAndKeepsTheOldListing) {
  TempDir dir;
  make_bbs(dir);
  dir.write("OUT.TXT", "old listing");
  // On Linux /dev/full opens like any file but fails each write for lack of space. The failure
  // thus comes while writing, not at creation, and the exit code is 2 where a feed that cannot be
  // created gives 1.
  RunResult r = run_talvo({"--json", "/dev/full", "cfg"}, dir.path());
  EXPECT_EQ(r.exit_code, 2);
  std::size_t told = r.err.find("Unable to write /dev/full\n");
  EXPECT_NE(told, std::string::npos) << r.err;
  // The search goes on one character past the first hit, so only a second message could be found.
  EXPECT_EQ(r.err.find("Unable to write /dev/full\n", told + 1), std::string::npos) << "told once: " << r.err;
  EXPECT_EQ(dir.read("OUT.TXT"), "old listing");
}

// New files only, in the listing and the feed; the report keeps every
// missing file; an area with no new file is left out whole.
TEST(NewFiles, SinceAndDaysListOnlyNewFiles) {
  TempDir dir;
  const std::time_t now = std::time(nullptr);
  const std::time_t day = 86400;
  // Half past midnight makes a file older than its count of days for most of the day: at noon
  // NEW.ZIP is three days and 11.5 hours old. It must still count for --days 3, which shows that
  // whole days are compared and not spans of 24 hours.
  auto stamp = [&](std::time_t t) { return utc_day(t) + " 00:30"; };
  dir.write("A/FILES.BBS", crlf("Heading of A\nOLD.ZIP old one\nNEW.ZIP new one\n   | more of new\n"
                                "GONE.ZIP missing one\nTODAY.ZIP made today\n"));
  dir.make_file("A/OLD.ZIP", 10, stamp(now - 30 * day));
  dir.make_file("A/NEW.ZIP", 20, stamp(now - 3 * day));
  dir.make_file("A/TODAY.ZIP", 40, stamp(now));
  // B holds an old file and a missing one, so a selection of recent days leaves nothing to list
  // there.
  dir.write("B/FILES.BBS", crlf("OLD.ZIP old only\nGONE.ZIP missing too\n"));
  dir.make_file("B/OLD.ZIP", 30, stamp(now - 30 * day));
  dir.write("cfg", crlf("/O\n/A\n/T\n/E REPORT.TXT\nOUT.TXT\n/\"New files\"\nA/FILES.BBS \"A\"\n"
                        "B/FILES.BBS \"B\"\n"));
  const std::string header_a = "\n\n-------\n   A\n-------\n\n";
  // The date depends on the day of the test, so a placeholder of the same eight characters holds
  // its column until dated() fills it in.
  const std::string new_entry = "NEW.ZIP            20 " + std::string("DD-MM-YY") + "  new one\n   | more of new\n";
  auto dated = [&](std::string text, std::time_t t) {
    std::string d = utc_day(t);  // YYYY-MM-DD
    // 2024-06-10 gives 10, 06 and 24, shown as 10-06-24.
    std::string shown = d.substr(8, 2) + "-" + d.substr(5, 2) + "-" + d.substr(2, 2);
    std::size_t at = text.find("DD-MM-YY");
    if (at != std::string::npos) text.replace(at, 8, shown);
    return text;
  };
  const std::string today_entry = dated("TODAY.ZIP          40 DD-MM-YY  made today\n", now);
  const std::string three_days = "New files\n" + header_a + dated(new_entry, now - 3 * day) + today_entry +
                                 "\nTotal of 2 files in 60 bytes\n\n\nGrand total of 2 files in 60 bytes\n\n\n\n";
  const std::string today_only =
      "New files\n" + header_a + today_entry + "\nTotal of 1 files in 40 bytes\n\n\nGrand total of 1 files in 40 bytes\n\n\n\n";
  const std::string nothing = "New files\n\nGrand total of 0 files in 0 bytes\n\n\n\n";

  RunResult all = run_talvo({"cfg"}, dir.path());
  ASSERT_EQ(all.exit_code, 0) << all.err;
  // This report of a run without selection is what each run below has to reproduce. It names area
  // B, which the short listings leave out.
  const std::string report = dir.read("REPORT.TXT");
  ASSERT_NE(report.find("   B\r\n"), std::string::npos);

  struct Case {
    std::vector<std::string> args;
    std::string listing;
    std::string areas;  // the feed's area titles
    std::string banner;
  };
  // Each banner tells 2 files missing, one GONE.ZIP in each area, whatever is selected. The 1970
  // case adds up all four files: 10 + 20 + 40 + 30 = 100 bytes. It must stay last, because the
  // checks after the loop read the files it leaves.
  const std::vector<Case> cases = {
      {{"--since", utc_day(now - 3 * day)}, three_days, "A", "1 areas, 2 files, 60 bytes listed, 2 files missing"},
      {{"--days", "3"}, three_days, "A", "1 areas, 2 files, 60 bytes listed, 2 files missing"},
      {{"--days=2"}, today_only, "A", "1 areas, 1 files, 40 bytes listed, 2 files missing"},
      {{"--days", "0"}, today_only, "A", "1 areas, 1 files, 40 bytes listed, 2 files missing"},
      {{"--since", utc_day(now + day)}, nothing, "", "0 areas, 0 files, 0 bytes listed, 2 files missing"},
      {{"--since", "1970-01-01"}, "", "A B", "2 areas, 4 files, 100 bytes listed, 2 files missing"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--json", "feed.json", "cfg"});
    RunResult r = run_talvo(args, dir.path());
    ASSERT_EQ(r.exit_code, 0) << c.args[0] << ": " << r.err;
    // An empty listing in a case means that its text is not compared here.
    if (!c.listing.empty()) {
      EXPECT_EQ(dir.read("OUT.TXT"), crlf(c.listing)) << c.args[0];
    }
    EXPECT_EQ(dir.read("REPORT.TXT"), report) << c.args[0];
    EXPECT_EQ(jq(dir, "[.catalogue[] | select(.kind == \"area\") | .title] | join(\" \")"), c.areas) << c.args[0];
    EXPECT_NE(r.err.find(c.banner), std::string::npos) << c.args[0] << ": " << r.err;
  }
  // Every file is new since 1970: the listing is the one without selection,
  // but for the lines of the lists that are no entry or continuation.
  std::string everything = dir.read("OUT.TXT");
  EXPECT_EQ(everything.find("Heading of A"), std::string::npos);
  EXPECT_EQ(everything.find("GONE.ZIP"), std::string::npos);
  // The size 30 is that of B's OLD.ZIP; the one in A has 10 bytes.
  EXPECT_NE(everything.find("OLD.ZIP            30"), std::string::npos);
  // Index 0 is the literal line, so 1 is area A. An entry without a name would add an empty word
  // here, so the heading must be gone from the feed too.
  EXPECT_EQ(jq(dir, "[.catalogue[1].entries[] | .name] | join(\" \")"), "OLD.ZIP NEW.ZIP TODAY.ZIP");

  // The whole error text is compared, so a refused option value may not be followed by any output
  // of a run.
  RunResult bad = run_talvo({"--days", "seven", "cfg"}, dir.path());
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err,
            "talvo: --days wants a number of days from 0 to 1000000, not 'seven'\n"
            "Try 'talvo --help' for more information.\n");
}

}  // namespace
}  // namespace talvo::testing
