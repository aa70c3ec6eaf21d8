#include "listing/json_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "host/local_date.h"
#include "text/utf8_output.h"
#include "listing/process.h"
#include "support/cp437.h"
#include "support/listing_run.h"
#include "support/e2e.h"
#include "support/memory_file_system.h"

namespace talvo::listing {
namespace {

using testing::crlf;
using testing::MemoryConsole;
using testing::MemoryFileSystem;

TEST(JsonString, EscapesWhatJsonMustAndKeepsUtf8Whole) {
  struct Case {
    std::string text;
    std::string json;
  };
  for (const Case& c : std::vector<Case>{
           {"plain", "\"plain\""},
           {"a \"b\" c:\\d\\", "\"a \\\"b\\\" c:\\\\d\\\\\""},
           {std::string("nul\0x", 5), "\"nul\\u0000x\""},
           {"\x01\x08\t\n\x0c\r\x1b\x1f\x7f", "\"\\u0001\\u0008\\t\\n\\u000c\\r\\u001b\\u001f\\u007f\""},
           {"caf\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x98\x80\""},
           // Bytes that are no UTF-8: a lone high byte, a cut sequence, an
           // overlong form, a surrogate, beyond U+10FFFF.
           {"\x82x", "\"\xEF\xBF\xBDx\""},
           {"\xE2\x96", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
           {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
           {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
           {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
           {"", "\"\""},
           // Text is looked at sixteen bytes at a time: escapes on either
           // side of a block's edge, a character across it kept whole, a
           // sequence cut short at the end of a long run.
           {std::string(15, 'a') + "\"" + std::string(16, 'b') + "\\" + std::string(40, 'c'),
            "\"" + std::string(15, 'a') + "\\\"" + std::string(16, 'b') + "\\\\" + std::string(40, 'c') + "\""},
           {std::string(16, 'a') + "\x7f" + std::string(15, 'b') + "\n",
            "\"" + std::string(16, 'a') + "\\u007f" + std::string(15, 'b') + "\\n\""},
           {std::string(15, 'a') + "\xC3\xA9" + std::string(33, 'b') + "\xE2\x96",
            "\"" + std::string(15, 'a') + "\xC3\xA9" + std::string(33, 'b') + "\xEF\xBF\xBD\xEF\xBF\xBD\""},
       }) {
    std::string json;
    append_json_string(json, c.text);
    EXPECT_EQ(json, c.json) << c.text;
  }
}

// A run whose outputs are a listing (OUT) and the feed (FEED), made at
// made_at, in UTC.
struct FeedRun {
  explicit FeedRun(std::int64_t made_at, Presentation shown = {}) {
    setenv("TZ", "UTC", 1);
    tzset();
    r.open_listing("OUT");
    r.writers.add(make_json_writer(r.fs.create("FEED", r.notices), {testing::cp437_to_utf8}, shown, made_at));
  }
  testing::ListingRun r;
};

// The whole document for a small run: literal and included lines between
// areas, entries with continuations, a missing file, copied other lines and
// the totals, in the order they came.
TEST(JsonWriter, WritesTheCatalogueInOrder) {
  FeedRun run(86400 * 365 + 3661);
  testing::ListingRun& r = run.r;
  MemoryFileSystem& fs = r.fs;
  fs.add("/A/FILES.BBS", crlf("-- \x82t\xE1 --\nA.ZIP  first \"line\"\n       | second\nGONE.ARJ gone\n  + more\n"));
  fs.add_sized("/A/A.ZIP", 123, 86400 * 30);
  r.settings.offline = r.settings.allmode = true;

  r.line(LineKind::literal, "Top");
  r.process("/A/FILES.BBS", "/A/", "T\x94tel");
  r.line(LineKind::included, "inc\\luded", true);
  r.settings.allmode = r.settings.offline = false;
  r.process("/A/FILES.BBS", "/A/", "");
  ASSERT_TRUE(r.close());

  EXPECT_EQ(fs.staged("FEED"),
            "{\"generator\": \"TALVO " TALVO_VERSION "\", \"made\": \"1971-01-01T01:01:01Z\", \"title\": \"File catalogue\", "
            "\"catalogue\": [\n"
            "{\"kind\": \"literal\", \"text\": \"Top\"},\n"
            "{\"kind\": \"area\", \"title\": \"T\xC3\xB6tel\", \"filesbbs\": \"/A/FILES.BBS\", \"entries\": [\n"
            "{\"kind\": \"other\", \"text\": \"-- \xC3\xA9t\xC3\x9F --\"},\n"
            "{\"kind\": \"file\", \"name\": \"A.ZIP\", \"size\": 123, \"date\": \"1970-01-31\", \"missing\": false, "
            "\"description\": [\"first \\\"line\\\"\", \"second\"]},\n"
            "{\"kind\": \"file\", \"name\": \"GONE.ARJ\", \"missing\": true, \"description\": [\"gone\", \"more\"]}\n"
            "], \"totals\": {\"files\": 1, \"bytes\": 123}},\n"
            "{\"kind\": \"included\", \"text\": \"inc\\\\luded\"},\n"
            "{\"kind\": \"area\", \"title\": \"\", \"filesbbs\": \"/A/FILES.BBS\", \"entries\": [\n"
            "{\"kind\": \"file\", \"name\": \"A.ZIP\", \"size\": 123, \"date\": \"1970-01-31\", \"missing\": false, "
            "\"description\": [\"first \\\"line\\\"\", \"second\"]}\n"
            "], \"totals\": {\"files\": 1, \"bytes\": 123}}\n"
            "], \"totals\": {\"areas\": 2, \"files\": 2, \"bytes\": 246, \"missing\": 2}}\n");
}

// Years outside 0 to 9999 take the digits they need; one below 0 takes a
// '-' and four digits at least, so that the schema's pattern holds.
TEST(JsonWriter, DatesOutsideTheUsualYears) {
  FeedRun run(0);
  testing::ListingRun& r = run.r;
  MemoryFileSystem& fs = r.fs;
  fs.add("/A/FILES.BBS", crlf("BC.ZIP before\nFAR.ZIP after\n"));
  fs.add_sized("/A/BC.ZIP", 1, host::days_from_civil(-5, 10, 17) * 86400);
  fs.add_sized("/A/FAR.ZIP", 2, host::days_from_civil(12345, 1, 2) * 86400);
  r.process("/A/FILES.BBS", "/A/", "");
  ASSERT_TRUE(r.close());

  std::string feed = fs.staged("FEED");
  EXPECT_NE(feed.find("\"name\": \"BC.ZIP\", \"size\": 1, \"date\": \"-0005-10-17\""), std::string::npos) << feed;
  EXPECT_NE(feed.find("\"name\": \"FAR.ZIP\", \"size\": 2, \"date\": \"12345-01-02\""), std::string::npos) << feed;
}

// The feed's title is the operator's, converted and escaped like the lists'
// text; files of the first new day on carry "new": true, the others and the
// missing files no such member.
TEST(JsonWriter, TitleAndNewMarks) {
  Presentation shown;
  shown.title = "Caf\xC3\xA9 \"BBS\"";  // UTF-8, as the run hands it down
  shown.new_from = host::DateTime{.year = 2024, .month = 3, .day = 10};
  FeedRun run(0, shown);
  testing::ListingRun& r = run.r;
  MemoryFileSystem& fs = r.fs;
  fs.add("/A/FILES.BBS", crlf("OLD.ZIP a\nFIRST.ZIP b\nLATER.ZIP c\nGONE.ZIP d\n"));
  fs.add_sized("/A/OLD.ZIP", 1, host::days_from_civil(2024, 3, 9) * 86400 + 86399);
  fs.add_sized("/A/FIRST.ZIP", 2, host::days_from_civil(2024, 3, 10) * 86400);
  fs.add_sized("/A/LATER.ZIP", 3, host::days_from_civil(2031, 1, 1) * 86400);
  r.settings.offline = true;
  r.process("/A/FILES.BBS", "/A/", "");
  ASSERT_TRUE(r.close());

  std::string feed = fs.staged("FEED");
  EXPECT_NE(feed.find("\"title\": \"Caf\xC3\xA9 \\\"BBS\\\"\", \"catalogue\""), std::string::npos) << feed;
  EXPECT_NE(feed.find("\"name\": \"OLD.ZIP\", \"size\": 1, \"date\": \"2024-03-09\", \"missing\": false, \"description\""),
            std::string::npos) << feed;
  EXPECT_NE(feed.find("\"name\": \"FIRST.ZIP\", \"size\": 2, \"date\": \"2024-03-10\", \"missing\": false, \"new\": true, "
                      "\"description\""),
            std::string::npos) << feed;
  EXPECT_NE(feed.find("\"name\": \"LATER.ZIP\", \"size\": 3, \"date\": \"2031-01-01\", \"missing\": false, \"new\": true, "),
            std::string::npos) << feed;
  EXPECT_NE(feed.find("\"name\": \"GONE.ZIP\", \"missing\": true, \"description\""), std::string::npos) << feed;
  EXPECT_EQ(feed.find("\"new\": false"), std::string::npos);
}

}  // namespace
}  // namespace talvo::listing
