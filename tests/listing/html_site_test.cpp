#include "listing/html_site.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/output/outputs.h"
#include "support/cp437.h"
#include "text/utf8_output.h"
#include "support/notice_recorder.h"

namespace talvo::listing {
namespace {

constexpr std::int64_t kMadeAt = 1797275118;  // 2026-12-14 19:05:18 UTC

TEST(SitePageName, NamesEachPageOfEachArea) {
  struct Case {
    std::uint64_t area, part;
    const char* name;
  };
  for (const Case& c : {Case{1, 1, "area-1.html"}, Case{1, 2, "area-1-2.html"}, Case{12, 1, "area-12.html"},
                        Case{12, 31, "area-12-31.html"}}) {
    EXPECT_EQ(site_page_name(c.area, c.part), c.name);
    EXPECT_TRUE(is_site_page_name(c.name)) << c.name;
  }
}

// What a run may remove from the site's directory: only what it names so.
TEST(SitePageName, OnlyItsOwnNamesAreTakenForPages) {
  for (const char* name : {"index.html", "area-.html", "area-1.htm", "area-01.html", "area-1-1.html", "area-1-0.html",
                           "area-1-.html", "area-x.html", "area-1-2-3.html", "Area-1.html", "area-1.html~",
                           "area-notes.html", "area-1.html.bak", "xarea-1.html"}) {
    EXPECT_FALSE(is_site_page_name(name)) << name;
  }
}

// Keeps each output where the test can read it after the writer closed it.
class KeptOutput : public host::Output {
 public:
  KeptOutput(std::string& text, int& closes) : text_(text), closes_(closes) {}
  void write_out(std::string_view bytes) override { text_.append(bytes); }
  bool close() override {
    ++closes_;
    return true;
  }

 private:
  std::string& text_;
  int& closes_;
};

std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SiteWriterTest : public ::testing::Test {
 protected:
  SiteWriterTest() { make_writer({}); }

  void make_writer(Presentation shown) {
    writer = make_html_site_writer(
        std::make_unique<KeptOutput>(index, index_closes),
        [this](const std::string& name) -> std::unique_ptr<host::Output> {
          opened.push_back(name);
          if (name == refused) return nullptr;
          return std::make_unique<KeptOutput>(pages[name], page_closes[name]);
        },
        {testing::cp437_to_utf8}, std::move(shown), kMadeAt, notices, spools);
  }
  void area(std::string_view title) {
    ++totals.areas;
    writer->area_begin(state, title, "/BBS/FILES.BBS");
  }
  // n files FILE1.ZIP, FILE2.ZIP, ... of 10 bytes each, of the date given.
  void files(int n, int year = 1994) {
    for (int i = 1; i <= n; ++i) {
      std::string name = "FILE" + std::to_string(i) + ".ZIP";
      FileEntry entry;
      entry.name = name;
      entry.description = "a file";
      entry.found = true;
      entry.size = 10;
      entry.date.year = year;
      entry.date.month = 3;
      entry.date.day = 7;
      ++totals.files;
      totals.bytes += 10;
      writer->file_entry(state, entry);
    }
  }
  void missing(std::string_view name) {
    FileEntry entry;
    entry.name = name;
    entry.description = "gone";
    writer->file_entry(state, entry);
  }
  void line(LineKind kind, std::string_view text, bool opens_file = false) {
    CatalogueLine l;
    l.kind = kind;
    l.text = text;
    l.opens_file = opens_file;
    writer->line(state, l);
  }
  void area_end(std::uint64_t files) { writer->area_end(state, files, files * 10); }
  bool finish() {
    writer->run_end(state, totals);
    return writer->close();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& [name, page] : pages) all.push_back(name);
    return all;
  }

  testing::NoticeRecorder notices;
  host::TempFileSpools spools;
  Settings state;
  RunTotals totals;
  std::unique_ptr<CatalogueWriter> writer;
  std::string index;
  int index_closes = 0;
  std::map<std::string, std::string> pages;
  std::map<std::string, int> page_closes;
  std::vector<std::string> opened;
  std::string refused;  // the page that cannot be opened
};

// 2,000 entries fill one page; the 2,001st begins a second, linked both
// ways; each page counts its own rows, and the area's total is on its last.
TEST_F(SiteWriterTest, AnAreaIsSplitAfterEachTwoThousandEntries) {
  struct Case {
    int files;
    std::vector<std::string> pages;
  };
  for (const Case& c : {Case{0, {"area-1.html"}}, Case{1, {"area-1.html"}}, Case{2000, {"area-1.html"}},
                        Case{2001, {"area-1-2.html", "area-1.html"}},
                        Case{4001, {"area-1-2.html", "area-1-3.html", "area-1.html"}}}) {
    SCOPED_TRACE(c.files);
    pages.clear();
    page_closes.clear();
    index.clear();
    totals = {};
    make_writer({});
    state.totals = true;
    area("Games");
    files(c.files);
    area_end(static_cast<std::uint64_t>(c.files));
    ASSERT_TRUE(finish());
    ASSERT_EQ(names(), c.pages);
    std::uint64_t rows = 0;
    for (const auto& [name, page] : pages) {
      EXPECT_EQ(page_closes[name], 1) << name;
      rows += count(page, "<tr class=\"entry\"");
      EXPECT_NE(page.find("<a href=\"index.html\">All areas</a>"), std::string::npos) << name;
      // Every page is complete, with its own count for "Showing X of Y".
      EXPECT_NE(page.find("</html>\n"), std::string::npos) << name;
    }
    EXPECT_EQ(rows, static_cast<std::uint64_t>(c.files));
    // Paging is shown only where the area has more than one page.
    EXPECT_EQ(count(pages["area-1.html"], "<span>Page 1</span>"), c.pages.size() == 1 ? 0u : 2u);
    EXPECT_EQ(count(pages["area-1.html"], "<tr class=\"entry\""), static_cast<std::size_t>(std::min(c.files, 2000)));
    const std::string total = "Total of " + std::to_string(c.files) + (c.files == 1 ? " file" : " files");
    EXPECT_EQ(count(pages[c.pages.size() == 1 ? "area-1.html" : c.pages[c.pages.size() - 2]], total), 1u);
    if (c.files == 2001) {
      const std::string& first = pages["area-1.html"];
      const std::string& second = pages["area-1-2.html"];
      EXPECT_NE(first.find("<main data-files=\"2000\">"), std::string::npos);
      EXPECT_NE(first.find("href=\"area-1-2.html\" rel=\"next\""), std::string::npos);
      EXPECT_EQ(first.find("rel=\"prev\""), std::string::npos);
      EXPECT_EQ(first.find("Total of"), std::string::npos);
      EXPECT_NE(second.find("<main data-files=\"1\">"), std::string::npos);
      EXPECT_NE(second.find("href=\"area-1.html\" rel=\"prev\""), std::string::npos);
      EXPECT_EQ(second.find("rel=\"next\""), std::string::npos);
      EXPECT_NE(second.find("<title>Games (page 2) · "), std::string::npos);
      EXPECT_NE(second.find("FILE2001.ZIP"), std::string::npos);
      EXPECT_NE(index.find("<span class=\"count\">2 pages</span>"), std::string::npos);
    }
  }
}

// ANSI art between the areas: the index shows its colours, carried through
// one included file and started afresh with the next line of another kind.
TEST_F(SiteWriterTest, TheIndexShowsAnsiArtInColour) {
  line(LineKind::included, "\x1b[1;33mtop", true);
  line(LineKind::included, "middle\x1b[5C<x>");
  line(LineKind::literal, "plain");
  area("A");
  files(1);
  area_end(1);
  ASSERT_TRUE(finish());
  EXPECT_NE(index.find("<pre class=\"note\">\n<span class=\"f11 b0\">top</span>\n"
                       "<span class=\"f11 b0\">middle     &lt;x&gt;</span>\nplain\n</pre>"),
            std::string::npos)
      << index;
  EXPECT_EQ(index.find('\x1b'), std::string::npos);
}

// Missing files that the listing does not show take no place on a page;
// shown as offline, they do.
TEST_F(SiteWriterTest, OnlyShownEntriesFillAPage) {
  area("A");
  files(1999);
  missing("GONE.ZIP");
  files(1);
  area_end(2000);
  state.offline = true;
  area("B");
  files(1999);
  missing("GONE.ZIP");
  files(1);
  area_end(2000);
  ASSERT_TRUE(finish());
  EXPECT_EQ(names(), (std::vector<std::string>{"area-1.html", "area-2-2.html", "area-2.html"}));
}

// The index lists the areas in order with their counts and links, and the
// copied lines between them where they stand; the pages hold the rest.
TEST_F(SiteWriterTest, TheIndexListsTheAreasAndTheLinesBetweenThem) {
  make_writer({.title = "The <Example> BBS", .listed_since = {}, .new_from = host::DateTime{2000, 1, 1, 0, 0, 0}});
  line(LineKind::literal, "Welcome & enjoy");
  area("Games & Fun");
  files(3, 2001);
  files(2, 1990);
  area_end(5);
  line(LineKind::included, "-- between --");
  area("");
  files(1);
  line(LineKind::other, "a note in area 2");
  area_end(1);
  writer->grand_total(state, 6, 60);
  ASSERT_TRUE(finish());

  EXPECT_NE(index.find("<h1>The &lt;Example&gt; BBS</h1>"), std::string::npos);
  EXPECT_NE(index.find("<strong>2</strong> areas · <strong>6</strong> files"), std::string::npos);
  const std::size_t welcome = index.find("<pre class=\"note\">\nWelcome &amp; enjoy\n</pre>");
  const std::size_t first = index.find(
      "<li><a href=\"area-1.html\">Games &amp; Fun</a> <span class=\"count\">5 files</span> "
      "<span class=\"count\">3 new</span></li>");
  const std::size_t between = index.find("<pre class=\"note\">\n-- between --\n</pre>");
  const std::size_t second = index.find(
      "<ol class=\"areas\" start=\"2\">\n<li><a href=\"area-2.html\">Area 2</a> <span class=\"count\">1 file</span> "
      "<span class=\"count\">0 new</span></li>");
  const std::size_t grand = index.find("Grand total of 6 files");
  ASSERT_NE(welcome, std::string::npos) << index;
  ASSERT_NE(first, std::string::npos) << index;
  ASSERT_NE(between, std::string::npos) << index;
  ASSERT_NE(second, std::string::npos) << index;
  EXPECT_LT(welcome, first);
  EXPECT_LT(first, between);
  EXPECT_LT(between, second);
  EXPECT_LT(second, grand);
  // The index has no rows and no script; its policy allows none.
  EXPECT_EQ(index.find("FILE1.ZIP"), std::string::npos);
  EXPECT_EQ(index.find("<script"), std::string::npos);
  EXPECT_EQ(index.find("script-src"), std::string::npos);
  EXPECT_EQ(index_closes, 1);
  EXPECT_EQ(pages["area-1.html"].find("Welcome"), std::string::npos);
  EXPECT_NE(pages["area-2.html"].find("<section id=\"area-2\">\n<h2>Area 2</h2>"), std::string::npos);
  EXPECT_EQ(pages["area-2.html"].find("a note in area 2"), std::string::npos);  // no /A: not shown
  EXPECT_NE(pages["area-1.html"].find("<span class=\"new\">new</span>"), std::string::npos);
}

// A page that cannot be made fails the writer; the pages after it are still
// asked for, so that each refusal is told.
TEST_F(SiteWriterTest, APageThatCannotBeMadeFailsTheSite) {
  refused = "area-1-2.html";
  area("A");
  files(2001);
  area_end(2001);
  area("B");
  files(1);
  area_end(1);
  EXPECT_FALSE(finish());
  EXPECT_EQ(opened, (std::vector<std::string>{"area-1.html", "area-1-2.html", "area-2.html"}));
  EXPECT_EQ(index, "");
  EXPECT_EQ(index_closes, 1);
}

}  // namespace
}  // namespace talvo::listing
