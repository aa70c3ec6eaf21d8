// The page's and the feed's title and new marks, from the built talvo binary.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

constexpr std::time_t kDay = 86400;

// "YYYY-MM-DD" of a time in UTC (the runs' zone).
std::string utc_day(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// What jq prints for a filter on feed.json in dir, raw and unquoted.
std::string jq(const TempDir& dir, const std::string& filter) {
  RunResult r = run_shell("jq -j '" + filter + "' feed.json", dir.path());
  EXPECT_EQ(r.exit_code, 0) << filter << ": " << r.err;
  return r.out;
}

// The text between the first from and the next to after it.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  std::size_t start = text.find(from);
  if (start == std::string::npos) return "(" + from + " not found)";
  start += from.size();
  std::size_t end = text.find(to, start);
  if (end == std::string::npos) return "(" + to + " not found)";
  return text.substr(start, end - start);
}

// Validates the JSON file in dir against doc/catalogue.schema.json; the
// result's exit code is 0 when it holds.
RunResult check_schema(const TempDir& dir, const std::string& file) {
  return run_shell(
      "/usr/bin/python3 -c 'import json, sys, jsonschema\n"
      "feed = json.load(open(sys.argv[2], encoding=\"utf-8\"))\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "jsonschema.Draft202012Validator(schema).validate(feed)' " TALVO_SOURCE_DIR "/doc/catalogue.schema.json " +
          file,
      dir.path());
}

// The names of the page's rows that carry the new mark, in order.
std::string marked_rows(const std::string& page) {
  std::string names;
  const std::string row = "<tr class=\"entry new\"";
  const std::string name = "<td class=\"name\">";
  for (std::size_t at = page.find(row); at != std::string::npos; at = page.find(row, at + 1)) {
    std::size_t start = page.find(name, at) + name.size();
    if (!names.empty()) names += ' ';
    names += page.substr(start, page.find('<', start) - start);
  }
  return names;
}

// A list of files written today, 3, 7, 8 and 30 days ago (just after midnight,
// UTC), and one that is missing.
void make_bbs(const TempDir& dir, std::time_t now) {
  dir.write("A/FILES.BBS", crlf("TODAY.ZIP made today\nDAY3.ZIP three days old\nDAY7.ZIP a week old\n"
                                "DAY8.ZIP eight days old\nOLD.ZIP a month old\nGONE.ZIP missing\n"));
  const std::vector<std::pair<std::string, int>> files = {
      {"TODAY.ZIP", 0}, {"DAY3.ZIP", 3}, {"DAY7.ZIP", 7}, {"DAY8.ZIP", 8}, {"OLD.ZIP", 30}};
  for (const auto& [name, age] : files) dir.make_file("A/" + name, 10, utc_day(now - age * kDay) + " 00:30");
  dir.write("cfg", crlf("/O\nOUT.TXT\nA/FILES.BBS \"Area A\"\n"));
}

// --new-days counts as --days does: N days back from today's date, that day
// included; 0 marks nothing. The page and the feed mark the same files.
TEST(NewMarks, TheLastNDaysAreMarkedInThePageAndTheFeed) {
  TempDir dir;
  const std::time_t now = std::time(nullptr);
  make_bbs(dir, now);
  struct Case {
    std::vector<std::string> args;
    std::string marked;
  };
  for (const Case& c : std::vector<Case>{
           {{}, "TODAY.ZIP DAY3.ZIP DAY7.ZIP"},
           {{"--new-days", "3"}, "TODAY.ZIP DAY3.ZIP"},
           {{"--new-days=2"}, "TODAY.ZIP"},
           {{"--new-days", "30"}, "TODAY.ZIP DAY3.ZIP DAY7.ZIP DAY8.ZIP OLD.ZIP"},
           {{"--new-days", "0"}, ""},
       }) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--html", "page.html", "--json", "feed.json", "cfg"});
    RunResult r = run_talvo(args, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string what = c.args.empty() ? "default" : c.args.front();
    std::string page = dir.read("page.html");
    EXPECT_EQ(marked_rows(page), c.marked) << what;
    EXPECT_EQ(jq(dir, "[.catalogue[0].entries[] | select(.new == true) | .name] | join(\" \")"), c.marked) << what;
    // The member is there only when true.
    EXPECT_EQ(jq(dir, "[.catalogue[0].entries[] | select(has(\"new\") and .new != true)] | length"), "0") << what;
    EXPECT_EQ(jq(dir, ".catalogue[0].entries[] | select(.name == \"GONE.ZIP\") | has(\"new\")"), "false") << what;
    RunResult valid = check_schema(dir, "feed.json");
    EXPECT_EQ(valid.exit_code, 0) << what << ": " << valid.err;
  }

  // A selection of new files marks what it shows, and the title says since when.
  RunResult r = run_talvo({"--days", "7", "--new-days", "3", "--html", "page.html", "--json", "feed.json", "cfg"},
                          dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string page = dir.read("page.html");
  EXPECT_EQ(marked_rows(page), "TODAY.ZIP DAY3.ZIP");
  EXPECT_EQ(page.find("DAY8.ZIP"), std::string::npos);
  const std::string heading = "File catalogue: new since " + utc_day(now - 7 * kDay);
  EXPECT_EQ(between(page, "<title>", "</title>"), heading);
  EXPECT_EQ(between(page, "<h1>", "</h1>"), heading);
  EXPECT_EQ(jq(dir, ".title"), "File catalogue");

  RunResult bad = run_talvo({"--new-days", "a week", "cfg"}, dir.path());
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err,
            "talvo: --new-days wants a number of days from 0 to 1000000, not 'a week'\n"
            "Try 'talvo --help' for more information.\n");
}

// --title is judged as a file is: UTF-8 when it is well-formed UTF-8 with a
// character beyond ASCII, else in the run's code page; converted to UTF-8
// and escaped in the page, a JSON string in the feed.
TEST(Title, TheTitleIsConvertedAndEscaped) {
  TempDir dir;
  make_bbs(dir, std::time(nullptr));
  struct Case {
    std::vector<std::string> args;
    std::string page;  // in <title> and <h1>
    std::string feed;  // the feed's title, as jq prints it
  };
  for (const Case& c : std::vector<Case>{
           {{}, "File catalogue", "File catalogue"},
           {{"--title", "Caf\x82 <BBS> & \"friends\""}, "Caf\xC3\xA9 &lt;BBS&gt; &amp; &quot;friends&quot;",
            "Caf\xC3\xA9 <BBS> & \"friends\""},
           {{"--codepage", "CP850", "--title=\x9D BBS"}, "\xC3\x98 BBS", "\xC3\x98 BBS"},
           {{"--title", "Caf\xC3\xA9 BBS"}, "Caf\xC3\xA9 BBS", "Caf\xC3\xA9 BBS"},
           // Its two bytes as the two characters of code page 437 they are.
           {{"--no-utf8-detection", "--title", "Caf\xC3\xA9 BBS"}, "Caf\xE2\x94\x9C\xE2\x8C\x90 BBS",
            "Caf\xE2\x94\x9C\xE2\x8C\x90 BBS"},
           {{"--title", "A BBS", "--since", "2024-02-29"}, "A BBS: new since 2024-02-29", "A BBS"},
       }) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--html", "page.html", "--json", "feed.json", "cfg"});
    RunResult r = run_talvo(args, dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string page = dir.read("page.html");
    EXPECT_EQ(between(page, "<title>", "</title>"), c.page);
    EXPECT_EQ(between(page, "<h1>", "</h1>"), c.page);
    EXPECT_EQ(jq(dir, ".title"), c.feed);
  }
}

// The schema takes a feed's title, a file's "new": true and a file's url
// (for download links), and nothing else under those names.
TEST(FeedSchema, TitleNewAndUrl) {
  TempDir dir;
  auto feed = [](const std::string& title, const std::string& file_members) {
    return "{\"generator\": \"TALVO 1\", \"made\": \"2026-12-17T00:00:00Z\"" + title +
           ", \"catalogue\": [{\"kind\": \"area\", \"title\": \"A\", \"filesbbs\": \"/A/FILES.BBS\", \"entries\": ["
           "{\"kind\": \"file\", \"name\": \"A.ZIP\", \"size\": 1, \"date\": \"2026-12-17\", \"missing\": false" +
           file_members +
           ", \"description\": [\"a\"]}], \"totals\": {\"files\": 1, \"bytes\": 1}}], "
           "\"totals\": {\"areas\": 1, \"files\": 1, \"bytes\": 1, \"missing\": 0}}\n";
  };
  struct Case {
    std::string title;
    std::string file_members;
    bool valid;
  };
  for (const Case& c : std::vector<Case>{
           {"", "", true},
           {", \"title\": \"The BBS\"", ", \"new\": true, \"url\": \"https://bbs.example/A.ZIP\"", true},
           {", \"title\": 7", "", false},
           {"", ", \"new\": false", false},
           {"", ", \"url\": 5", false},
           {"", ", \"link\": \"x\"", false},
       }) {
    dir.write("doc.json", feed(c.title, c.file_members));
    RunResult r = check_schema(dir, "doc.json");
    EXPECT_EQ(r.exit_code == 0, c.valid) << c.title << c.file_members << ": " << r.err;
  }
}

}  // namespace
}  // namespace talvo::testing
