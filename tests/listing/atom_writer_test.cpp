#include "listing/atom_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/cp437.h"
#include "text/utf8_output.h"
#include "support/atom_titles.h"
#include "support/string_output.h"

namespace talvo::listing {
namespace {

using testing::atom_entry_titles;

constexpr std::int64_t kMadeAt = 1797508800;  // 2026-12-17T12:00:00Z

host::DateTime day(std::int64_t year, int month, int d) {
  host::DateTime date;
  date.year = year, date.month = month, date.day = d;
  return date;
}

// A writer of the feed of "Test BBS" with files new from 2026-12-10, fed
// events by hand; text in code page 437.
struct Feed {
  Feed() {
    auto output = std::make_unique<testing::StringOutput>();
    out = output.get();
    AtomSettings atom;
    atom.title = "Test BBS";
    atom.since = day(2026, 12, 10);
    writer = make_atom_writer(std::move(output), {testing::cp437_to_utf8, true}, atom, kMadeAt);
  }
  void area(std::string_view title) { writer->area_begin(settings, title, "/X/FILES.BBS"); }
  void file(std::string_view name, std::string_view description, std::int64_t mtime, host::DateTime date,
            bool found = true) {
    writer->file_entry(settings, FileEntry{name, description, found, 1, mtime, date, {}});
  }
  void more(std::string_view words) {
    writer->line(settings, CatalogueLine{LineKind::continuation, words, words});
  }
  std::string finish() {
    writer->run_end(settings, RunTotals{});
    EXPECT_TRUE(writer->close());
    return out->text;
  }
  Settings settings;
  testing::StringOutput* out = nullptr;
  std::unique_ptr<CatalogueWriter> writer;
};

// prefix and the number i, as "F12" (appended, not added: g++ 12 warns
// wrongly of "F" + std::to_string(i)).
std::string numbered(std::string prefix, int i) {
  prefix += std::to_string(i);
  return prefix;
}

// The whole feed: newest first, files of one time in catalogue order;
// continuation lines under their description; files older than the date,
// missing files and their continuation lines left out; code page 437 text in
// UTF-8; ids as Python's uuid.uuid5(uuid.NAMESPACE_URL, ...) gives them for
// the title, and for title, area, name and date joined by NUL bytes.
TEST(AtomWriter, WritesTheNewFilesNewestFirst) {
  Feed f;
  f.area("Utilities");
  f.file("A.ZIP", "First & <best>", 1796889600, day(2026, 12, 10));  // 2026-12-10T08:00:00Z
  f.more("more \"text\"");
  f.file("OLD.ZIP", "old", 1796889600 - 86400, day(2026, 12, 9));
  f.more("not A's");
  f.file("GONE.ZIP", "missing", 1797033599, day(2026, 12, 11), false);
  f.more("not A's either");
  f.file("B.ZIP", "", 1797033599, day(2026, 12, 11));  // 2026-12-11T23:59:59Z
  f.area("Caf\x82");
  f.file("\x90T\x90.ZIP", "summer", 1797033599, day(2026, 12, 11));
  EXPECT_EQ(f.finish(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
            "  <id>urn:uuid:cb30b0b4-6293-588d-ac18-bb1e071b4899</id>\n"
            "  <title type=\"text\">Test BBS</title>\n"
            "  <author><name>Test BBS</name></author>\n"
            "  <updated>2026-12-11T23:59:59Z</updated>\n"
            "  <generator version=\"" TALVO_VERSION "\">TALVO</generator>\n"
            "  <entry>\n"
            "    <id>urn:uuid:2ef7f7a9-f5ba-5795-9919-baa51257d0d5</id>\n"
            "    <title type=\"text\">B.ZIP</title>\n"
            "    <updated>2026-12-11T23:59:59Z</updated>\n"
            "    <content type=\"text\"></content>\n"
            "  </entry>\n"
            "  <entry>\n"
            "    <id>urn:uuid:394c782c-a791-5138-b275-8f0003741d24</id>\n"
            "    <title type=\"text\">\xC3\x89T\xC3\x89.ZIP</title>\n"
            "    <updated>2026-12-11T23:59:59Z</updated>\n"
            "    <content type=\"text\">summer</content>\n"
            "  </entry>\n"
            "  <entry>\n"
            "    <id>urn:uuid:59e2fba7-9957-5a17-8ae6-d6d3fc033a94</id>\n"
            "    <title type=\"text\">A.ZIP</title>\n"
            "    <updated>2026-12-10T08:00:00Z</updated>\n"
            "    <content type=\"text\">First &amp; &lt;best&gt;\nmore \"text\"</content>\n"
            "  </entry>\n"
            "</feed>\n");
}

// No new file: a feed without entries, of the run's time and the default
// title.
TEST(AtomWriter, EmptyFeedTakesTheRunsTime) {
  auto output = std::make_unique<testing::StringOutput>();
  testing::StringOutput* out = output.get();
  std::unique_ptr<CatalogueWriter> writer = make_atom_writer(std::move(output), {testing::cp437_to_utf8, true}, {}, kMadeAt);
  writer->run_end(Settings{}, RunTotals{});
  EXPECT_TRUE(writer->close());
  EXPECT_EQ(out->text,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
            "  <id>urn:uuid:1ae94d99-7167-54c9-98ea-a8d82d3508ac</id>\n"
            "  <title type=\"text\">File catalogue</title>\n"
            "  <author><name>File catalogue</name></author>\n"
            "  <updated>2026-12-17T12:00:00Z</updated>\n"
            "  <generator version=\"" TALVO_VERSION "\">TALVO</generator>\n"
            "</feed>\n");
}

// A file with a download link: the link, and the description as summary.
TEST(AtomWriter, ALinkedFileHasItsLinkAndItsDescriptionAsSummary) {
  Feed feed;
  feed.area("Area");
  feed.writer->file_entry(feed.settings, FileEntry{"A.ZIP", "Tools & more", true, 1, 1797508800, day(2026, 12, 17),
                                                   "https://bbs.example/f/A.ZIP?x=1&y=\"2\""});
  feed.more("and a second line");
  feed.file("B.ZIP", "Plain", 1797422400, day(2026, 12, 16));
  const std::string text = feed.finish();
  EXPECT_NE(text.find("    <link rel=\"alternate\" href=\"https://bbs.example/f/A.ZIP?x=1&amp;y=&quot;2&quot;\"/>\n"
                      "    <summary type=\"text\">Tools &amp; more\nand a second line</summary>\n  </entry>\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    <content type=\"text\">Plain</content>\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("<content type=\"text\">Tools"), std::string::npos) << text;
}

// With the feed's own address: its self link, every relative link resolved
// against it, absolute ones kept; ids as without it. An untitled area's
// entries have no category.
TEST(AtomWriter, TheFeedsAddressGivesItsSelfLinkAndAbsoluteLinks) {
  auto feed_of = [](std::string feed_url) {
    auto output = std::make_unique<testing::StringOutput>();
    testing::StringOutput* out = output.get();
    AtomSettings atom;
    atom.since = day(2026, 12, 10);
    atom.feed_url = feed_url;
    std::unique_ptr<CatalogueWriter> writer = make_atom_writer(std::move(output), {testing::cp437_to_utf8, true}, atom, kMadeAt);
    Settings settings;
    writer->area_begin(settings, "", "/X/FILES.BBS");
    writer->file_entry(settings, FileEntry{"A.ZIP", "a", true, 1, 1797508800, day(2026, 12, 17), "files/A.ZIP"});
    writer->file_entry(settings, FileEntry{"B.ZIP", "b", true, 1, 1797422400, day(2026, 12, 16), "/up/B.ZIP"});
    writer->file_entry(settings, FileEntry{"C.ZIP", "c", true, 1, 1797336000, day(2026, 12, 15), "https://cdn.example/C.ZIP"});
    writer->run_end(settings, RunTotals{});
    EXPECT_TRUE(writer->close());
    return out->text;
  };
  const std::string plain = feed_of("");
  const std::string followable = feed_of("https://bbs.example/feeds/new.atom?a=1&b=2");
  EXPECT_EQ(plain.find("rel=\"self\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("href=\"files/A.ZIP\""), std::string::npos) << plain;
  EXPECT_NE(followable.find("  <title type=\"text\">File catalogue</title>\n"
                            "  <link rel=\"self\" type=\"application/atom+xml\" "
                            "href=\"https://bbs.example/feeds/new.atom?a=1&amp;b=2\"/>\n"),
            std::string::npos)
      << followable;
  for (const char* link : {"href=\"https://bbs.example/feeds/files/A.ZIP\"", "href=\"https://bbs.example/up/B.ZIP\"",
                           "href=\"https://cdn.example/C.ZIP\""}) {
    EXPECT_NE(followable.find(link), std::string::npos) << link << "\n" << followable;
  }
  EXPECT_EQ(followable.find("<category"), std::string::npos) << followable;
  // The ids are the same either way.
  auto ids = [](const std::string& xml) {
    std::string all;
    for (std::size_t at = xml.find("<id>"); at != std::string::npos; at = xml.find("<id>", at + 1)) {
      all += xml.substr(at, xml.find("</id>", at) - at) + "\n";
    }
    return all;
  };
  EXPECT_EQ(ids(followable), ids(plain));
  EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n') + 1, std::count(followable.begin(), followable.end(), '\n'));
}

// Without a day from which files are new (--new-days 0), no file is an entry.
TEST(AtomWriter, NoDayNoEntries) {
  auto output = std::make_unique<testing::StringOutput>();
  testing::StringOutput* out = output.get();
  std::unique_ptr<CatalogueWriter> writer = make_atom_writer(std::move(output), {testing::cp437_to_utf8, true}, {}, kMadeAt);
  writer->file_entry(Settings{}, FileEntry{"A.ZIP", "x", true, 1, 1797508800, day(2026, 12, 17), {}});
  writer->run_end(Settings{}, RunTotals{});
  EXPECT_TRUE(writer->close());
  EXPECT_EQ(out->text.find("<entry>"), std::string::npos);
}

// The newest kMaxAtomEntries of many more, whatever order they come in:
// times scattered over the catalogue, two files to each time.
TEST(AtomWriter, KeepsTheNewestFiveHundred) {
  Feed f;
  f.area("Many");
  const int files = 1300;
  for (int i = 0; i < files; ++i) {
    const int t = (i * 7919) % (files / 2);  // each time twice, in no order
    f.file(numbered("F", i), "d", 1796889600 + t, day(2026, 12, 10));
    if (i % 3 == 0) f.more(numbered("c", i));
  }
  const std::string feed = f.finish();
  const std::vector<std::string> got = atom_entry_titles(feed);
  ASSERT_EQ(got.size(), kMaxAtomEntries);
  // The expected order: by time, newest first, then by place.
  std::vector<std::pair<int, int>> all;
  for (int i = 0; i < files; ++i) all.emplace_back(-((i * 7919) % (files / 2)), i);
  std::sort(all.begin(), all.end());
  for (std::size_t k = 0; k < kMaxAtomEntries; ++k) {
    ASSERT_EQ(got[k], numbered("F", all[k].second)) << k;
  }
  // Each kept file has its own continuation line, and no other.
  for (std::size_t k = 0; k < kMaxAtomEntries; ++k) {
    const int i = all[k].second;
    const std::size_t at = feed.find("<title type=\"text\">" + numbered("F", i) + "</title>");
    const std::string content = i % 3 == 0 ? numbered("d\nc", i) : "d";
    EXPECT_EQ(feed.find("<content", at), feed.find("<content type=\"text\">" + content + "</content>", at)) << i;
  }
}

// Years that an Atom date cannot write are left out: year 0 and year 10000,
// beside the last second of 9999 and the first of year 1. The feed's time
// is its newest entry's.
TEST(AtomWriter, LeavesOutYearsBeyondOneTo9999) {
  Feed g;
  g.area("A");
  g.file("Y10000", "", 253402300800, day(10000, 1, 1));
  g.file("Y9999", "", 253402300799, day(9999, 12, 31));
  g.file("Y0", "", -62135596801, day(0, 12, 31));
  const std::string feed = g.finish();
  EXPECT_EQ(atom_entry_titles(feed), std::vector<std::string>{"Y9999"});
  EXPECT_NE(feed.find("<updated>9999-12-31T23:59:59Z</updated>\n  <generator"), std::string::npos);

  // Year 1 is written, when the feed's files go back that far.
  auto output = std::make_unique<testing::StringOutput>();
  testing::StringOutput* out = output.get();
  AtomSettings since_year_0;
  since_year_0.since = day(0, 1, 1);
  std::unique_ptr<CatalogueWriter> writer =
      make_atom_writer(std::move(output), {testing::cp437_to_utf8, true}, since_year_0, kMadeAt);
  Settings s;
  writer->file_entry(s, FileEntry{"Y0", "", true, 1, -62135596801, day(0, 12, 31), {}});
  writer->file_entry(s, FileEntry{"Y1", "", true, 1, -62135596800, day(1, 1, 1), {}});
  writer->run_end(s, RunTotals{});
  EXPECT_EQ(atom_entry_titles(out->text), std::vector<std::string>{"Y1"});
  EXPECT_NE(out->text.find("<updated>0001-01-01T00:00:00Z</updated>"), std::string::npos);
}

TEST(XmlText, EscapesAndReplacesWhatXmlForbids) {
  struct Case {
    std::string text;
    bool attribute;
    std::string xml;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  for (const Case& c : std::vector<Case>{
           {"a & b < c > d \"e\" 'f'", false, "a &amp; b &lt; c &gt; d \"e\" 'f'"},
           {"\"q\" & <x>", true, "&quot;q&quot; &amp; &lt;x&gt;"},
           // TAB and LF stay in text; CR and, in attributes, all three as
           // references, which parsing would otherwise turn into LF or blanks.
           {"a\tb\nc\rd", false, "a\tb\nc&#13;d"},
           {"a\tb\nc\rd", true, "a&#9;b&#10;c&#13;d"},
           {std::string("nul\0x", 5), false, "nul" + fffd + "x"},
           {"\x01\x08\x0b\x0c\x1b\x1f", false, fffd + fffd + fffd + fffd + fffd + fffd},
           {"\x7f", false, "\x7f"},
           {"caf\xC3\xA9 \xF0\x9F\x98\x80", false, "caf\xC3\xA9 \xF0\x9F\x98\x80"},
           {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", false, fffd + fffd + fffd},
           // Bytes that are no UTF-8: a lone high byte, a cut sequence, a
           // surrogate.
           {"\x82x", false, fffd + "x"},
           {"\xE2\x96", false, fffd + fffd},
           {"\xED\xA0\x80", false, fffd + fffd + fffd},
       }) {
    std::string xml;
    append_xml_text(xml, c.text, c.attribute);
    EXPECT_EQ(xml, c.xml) << c.text;
  }
}

}  // namespace
}  // namespace talvo::listing
