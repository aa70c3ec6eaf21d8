/*
 * Drives the HTML listing writer as a catalogue run would and checks the page it produces, byte
 * for byte where that matters. The fixture feeds areas, entries and lines to the writer while
 * adding up the run totals, then ends the run and closes. Only then is the page complete, because
 * the contents and the header's counts stand before the body but depend on the whole run. Free
 * helpers count matches, cut out a piece, split the page into tags and check its encoding.
 * Settings, totals, page and close count are shared by the events of one test, so a test that
 * builds a second page must reset what it reuses.
 */
#include "listing/html_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/output/outputs.h"
#include "text/utf8_output.h"
#include "listing/csp_hash.h"
#include "support/cp437.h"
#include "support/memory_file_system.h"
#include "support/notice_recorder.h"

namespace talvo::listing {
namespace {

using testing::MemoryFileSystem;

constexpr std::int64_t kMadeAt = 1797275118;  // 2026-12-14 19:05:18 UTC

// Keeps the page where the test can read it after the writer closed it.
class PageOutput : public host::Output {
 public:
  // Holds references only, so the string and the counter must outlive the writer that owns this
  // output.
  PageOutput(std::string& page, int& closes) : page_(page), closes_(closes) {}
  // Appends, so a second writer on the same string adds to the first page unless the test clears
  // it.
  void write_out(std::string_view bytes) override { page_.append(bytes); }
  bool close() override {
    ++closes_;
    return true;
  }

 private:
  std::string& page_;
  int& closes_;
};

// Moves on by one character after a match, so overlapping matches count: "aa" is found twice in
// "aaa". A pattern also matches as a prefix, so "<table" would count "<table>" and a table tag
// with attributes alike.
std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The text between the first from and the next to after it.
std::string between(const std::string& text, std::string_view from, std::string_view to) {
  std::size_t start = text.find(from);
  // A missing marker comes back as a readable text instead of an empty string, so the comparison
  // that uses it fails and names the marker that was not there.
  if (start == std::string::npos) return std::string("(").append(from).append(" not found)");
  start += from.size();
  std::size_t end = text.find(to, start);
  if (end == std::string::npos) return std::string("(").append(to).append(" not found)");
  return text.substr(start, end - start);
}

// A tag's name keeps the slash of an end tag, and the attributes are names without their values.
struct Tag {
  std::string name;
  std::vector<std::string> attributes;
};

// Every tag of the page, the contents of style and script skipped. Text never
// holds a raw '<', so each one starts a tag.
std::vector<Tag> tags_of(const std::string& page) {
  std::vector<Tag> tags;
  std::size_t at = 0;
  while ((at = page.find('<', at)) != std::string::npos) {
    // Taking the next '>' as the tag's end relies on attribute values holding no raw '>'; the
    // writer is expected to write it as &gt;.
    std::size_t end = page.find('>', at);
    if (end == std::string::npos) break;
    std::string inside = page.substr(at + 1, end - at - 1);
    Tag tag;
    std::size_t i = 0;
    while (i < inside.size() && inside[i] != ' ') tag.name.push_back(inside[i++]);
    while (i < inside.size()) {
      while (i < inside.size() && inside[i] == ' ') ++i;
      std::string attribute;
      while (i < inside.size() && inside[i] != '=' && inside[i] != ' ') attribute.push_back(inside[i++]);
      // The value is skipped up to its closing quote, not to the next blank, because values may
      // hold blanks. In a="b" the index goes from 1, the '=', to 3, the quote is found at 4, and
      // reading goes on at 5.
      if (i < inside.size() && inside[i] == '=') {
        i += 2;  // =" : every value is quoted
        i = inside.find('"', i) + 1;
      }
      // Blanks at the end of a tag leave an empty name, which is not recorded.
      if (!attribute.empty()) tag.attributes.push_back(attribute);
    }
    if (tag.name == "style" || tag.name == "script") {
      // Ends one character before the end tag, so the step below lands on its '<' and "/style" or
      // "/script" is recorded as a tag of its own. Without an end tag the rest of the page is
      // skipped.
      std::size_t close = page.find("</" + tag.name + ">", end);
      end = close == std::string::npos ? page.size() - 1 : close - 1;
    }
    tags.push_back(tag);
    at = end + 1;
  }
  return tags;
}

// Fails for bytes a page must not hold: control characters other than LF
// and tab, and anything that is not UTF-8.
void expect_clean_utf8(const std::string& page) {
  // No step here: each branch advances by the length of the character it has just checked.
  for (std::size_t i = 0; i < page.size();) {
    auto b = static_cast<unsigned char>(page[i]);
    if (b < 0x80) {
      EXPECT_TRUE(b >= 0x20 || b == '\n' || b == '\t') << "control byte " << int{b} << " at " << i;
      EXPECT_NE(b, 0x7F) << "at " << i;
      ++i;
      continue;
    }
    // The first byte gives the length: 0xE2 means three bytes. 0x80 to 0xC1 cannot begin a
    // character, being continuation bytes or the start of an overlong form, and give 0, which
    // fails below.
    std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    // A failed ASSERT leaves this function only; the test that called it goes on.
    ASSERT_NE(n, 0u) << "not UTF-8 at " << i;
    for (std::size_t k = 1; k < n; ++k) {
      ASSERT_LT(i + k, page.size());
      ASSERT_EQ(static_cast<unsigned char>(page[i + k]) & 0xC0, 0x80) << "not UTF-8 at " << i;
    }
    i += n;
  }
}

// TMPDIR naming a directory that is not there, while it lives: no
// temporary file can be made under it.
class TmpdirNowhere {
 public:
  TmpdirNowhere() {
    // The value is copied at once, since setenv may invalidate the pointer getenv returned.
    const char* old = std::getenv("TMPDIR");
    if (old) saved_ = old;
    setenv("TMPDIR", "/nonexistent-talvo-dir", 1);
  }
  ~TmpdirNowhere() {
    // An empty optional means the variable was not set at all, which differs from set to an empty
    // string, so it is removed again rather than set.
    if (saved_) {
      setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  // A copy would restore the variable a second time, and too early if it died first.
  TmpdirNowhere(const TmpdirNowhere&) = delete;
  TmpdirNowhere& operator=(const TmpdirNowhere&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Each test gets a fresh fixture with a CP437 writer ready, so a test calls make_writer itself
// only when it needs another conversion, a title or a first new day.
class HtmlWriterTest : public ::testing::Test {
 protected:
  HtmlWriterTest() { make_writer({testing::cp437_to_utf8}); }

  // Replaces the current writer but leaves page, closes, totals and state as they are. A test that
  // has already finished a page must clear page and closes first, and totals too if it counted
  // anything, or finish() and the header's numbers go wrong.
  void make_writer(TextConversion text, Presentation shown = {}) {
    writer = make_html_writer(std::make_unique<PageOutput>(page, closes), std::move(text), std::move(shown), kMadeAt,
                              notices, spools);
  }
  // One area of so many rows of a long description that the page cannot
  // stay in memory.
  static constexpr int kLargeRows = 2000;
  const std::string large_description = std::string(200, 'a');
  // Stops short of close(), whose result is what the callers differ on: it fails without temporary
  // files and succeeds with the memory file system. Each file is one byte, so the row count also
  // serves as the byte count.
  void write_large_page() {
    area("A");
    for (int i = 0; i < kLargeRows; ++i) found("A.ZIP", 1, large_description);
    area_end(kLargeRows, kLargeRows);
    writer->run_end(state, totals);
  }
  // The run's totals are counted as a run counts them: what the events show.
  void area(std::string_view title) {
    // Counted before the event and handed over only at run_end; the writer does not see these
    // totals while the areas go by.
    ++totals.areas;
    writer->area_begin(state, title, "/BBS/FILES.BBS");
  }
  // Rows made without a date get 1994-03-07, which is the data-date several tests expect. The
  // area's own counts are not kept here: the test passes them to area_end.
  void found(std::string_view name, std::int64_t size, std::string_view description, int y = 1994, int m = 3,
             int d = 7) {
    FileEntry entry;
    entry.name = name;
    entry.description = description;
    entry.found = true;
    entry.size = size;
    entry.date.year = y;
    entry.date.month = m;
    entry.date.day = d;
    ++totals.files;
    totals.bytes += size;
    writer->file_entry(state, entry);
  }
  // Leaves found, size and date at their defaults. The entry counts as offline only if
  // state.offline is on at this moment, so a test must set it before the call.
  void missing(std::string_view name, std::string_view description) {
    FileEntry entry;
    entry.name = name;
    entry.description = description;
    ++totals.missing;
    if (state.offline) ++totals.offline;
    writer->file_entry(state, entry);
  }
  void line(LineKind kind, std::string_view text, std::string_view description = {}, bool opens_file = false) {
    // A line carries both its raw text and its description. A continuation that joins an entry
    // shows the description; one that stands alone is shown by its text, bar and leading blanks
    // included.
    CatalogueLine l;
    l.kind = kind;
    l.text = text;
    l.description = description;
    l.opens_file = opens_file;
    writer->line(state, l);
  }
  // A continuation as the list wrote it: blanks, '|' and the words.
  void more(std::string_view words) { line(LineKind::continuation, "             | " + std::string(words), words); }
  // The counts are whatever the caller says and are not checked against the rows, which is why
  // some tests pass 0 bytes for files that have sizes.
  void area_end(std::uint64_t files, std::int64_t bytes) { writer->area_end(state, files, bytes); }
  // Ends the run before closing, the order the writer needs, and may be called once per page
  // because closes must be exactly 1. Tests that expect a failure call run_end and close
  // themselves.
  const std::string& finish() {
    writer->run_end(state, totals);
    EXPECT_TRUE(writer->close());
    EXPECT_EQ(closes, 1);
    return page;
  }
  // What main holds, after its start tag.
  std::string main_part() {
    // The start tag has attributes, so the cut begins inside it, as in data-files="0"> and a
    // newline; the next line drops everything up to and including that newline.
    std::string inside = between(page, "<main ", "</main>");
    return inside.substr(inside.find(">\n") + 2);
  }

  testing::NoticeRecorder notices;
  host::TempFileSpools spools;
  // Passed with each event, so a test can switch totals, offline or allmode in the middle of a run
  // and see it take effect from there.
  Settings state;
  RunTotals totals;
  std::string page;
  int closes = 0;
  // Declared last so that it is destroyed first: the writer's output refers to page and closes,
  // and the writer was given notices and spools.
  std::unique_ptr<CatalogueWriter> writer;
};

TEST_F(HtmlWriterTest, AnEmptyRunIsACompletePage) {
  finish();
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
  EXPECT_EQ(count(page, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), 1u);
  EXPECT_NE(page.find("<strong>0</strong> areas · <strong>0</strong> files in <strong><span title=\"0 bytes\">0 B"),
            std::string::npos);
  // The datetime attribute keeps the seconds, while the text stops at the minute.
  EXPECT_NE(page.find("made <time datetime=\"2026-12-14T19:05:18Z\">2026-12-14 19:05 UTC</time>"), std::string::npos);
  EXPECT_EQ(main_part(), "<p class=\"empty\">No areas were listed.</p>\n");
  EXPECT_EQ(count(page, "<nav"), 0u);
  EXPECT_EQ(count(page, "<table"), 0u);
  // The two closing lines are 8 characters each, newline included, hence 16.
  EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
  EXPECT_EQ(notices.told, testing::RecordedNotices{});
}

TEST_F(HtmlWriterTest, PolicyAllowsExactlyThePagesOwnStyleAndScript) {
  area("Utilities");
  found("A.ZIP", 10, "one");
  area_end(1, 10);
  finish();
  std::string style = between(page, "<style>", "</style>");
  std::string script = between(page, "<script>", "</script>");
  std::string policy = between(page, "<meta http-equiv=\"Content-Security-Policy\" content=\"", "\">");
  // The hashes are taken over the exact text between the tags, as a browser does it. One blank
  // more or less in the style or script changes its hash, and the browser would then refuse to
  // apply it.
  EXPECT_EQ(policy, "default-src 'none'; style-src " + csp_hash_source(style) + "; script-src " +
                        csp_hash_source(script) + "; base-uri 'none'; form-action 'none'");
  // The policy holds one hash for each kind, so a second inline block would have to bring its own.
  EXPECT_EQ(count(page, "<style"), 1u);
  EXPECT_EQ(count(page, "<script"), 1u);
  // Nothing is loaded: no URL but the anchors' in any attribute.
  EXPECT_EQ(count(page, "src="), 0u);
  EXPECT_EQ(count(page, "<link"), 0u);
  EXPECT_EQ(count(page, "url("), 0u);
  EXPECT_EQ(count(page, "@import"), 0u);
}

TEST_F(HtmlWriterTest, AreasEntriesContentsAndTotals) {
  // Switches on the total under each area; the grand total is an event of its own.
  state.totals = true;
  area("Utilities & Tools");
  found("PKZ204G.EXE", 202574, "PKZIP 2.04g: the archiver", 1993, 2, 1);
  // Continuations join the entry before them, with a <br> between the lines, so these two become
  // lines two and three of PKZ204G.EXE's description.
  more("Self-extracting archives too.");
  more("And a third line.");
  found("LHA255.EXE", 64812, "LHA 2.55", 1995, 6, 22);
  area_end(2, 267386);
  // An area without a title is named by its position: "Area 2", with the anchor area-2. A titled
  // one adds its words in lower case to the number, as in area-1-utilities-tools.
  area("");
  found("TINY.TXT", 5, "");
  area_end(1, 5);
  // Comes after the last area_end and before run_end, so it stands behind the last section. The
  // sum is 202574 + 64812 + 5 = 267391.
  writer->grand_total(state, 3, 267391);
  finish();

  // The contents link every area, in order, to its section.
  EXPECT_EQ(between(page, "<ol>\n", "</ol>"),
            "<li><a href=\"#area-1-utilities-tools\">Utilities &amp; Tools</a> <span class=\"count\">2 files</span></li>\n"
            "<li><a href=\"#area-2\">Area 2</a> <span class=\"count\">1 file</span></li>\n");
  std::string main = main_part();
  EXPECT_LT(main.find("<section id=\"area-1-utilities-tools\">\n<h2>Utilities &amp; Tools</h2>"),
            main.find("<section id=\"area-2\">\n<h2>Area 2</h2>"));
  // Sizes are shown in units of 1024 with one decimal, 202574 / 1024 being 197.8, while the title
  // and data-size keep the exact number of bytes.
  EXPECT_NE(main.find("<tr class=\"entry\" data-size=\"202574\" data-date=\"1993-02-01\"><td class=\"name\">PKZ204G.EXE</td>"
                      "<td class=\"size\" title=\"202574 bytes\">197.8 KiB</td>"
                      "<td class=\"date\"><time datetime=\"1993-02-01\">1993-02-01</time></td>"
                      "<td class=\"desc\">PKZIP 2.04g: the archiver<br>Self-extracting archives too.<br>And a third line."
                      "</td></tr>\n<tr class=\"entry\" data-size=\"64812\" data-date=\"1995-06-22\"><td class=\"name\">LHA255.EXE</td>"),
            std::string::npos)
      << main;
  EXPECT_NE(main.find("<td class=\"size\" title=\"5 bytes\">5 B</td>"), std::string::npos);
  EXPECT_NE(main.find("<p class=\"area-total\">Total of 2 files in <span title=\"267386 bytes\">261.1 KiB</span></p>"
                      "\n</section>"),
            std::string::npos);
  EXPECT_NE(main.find("<p class=\"area-total\">Total of 1 file in <span title=\"5 bytes\">5 B</span></p>"),
            std::string::npos);
  EXPECT_NE(main.find("</section>\n<p class=\"grand-total\">Grand total of 3 files in "
                      "<span title=\"267391 bytes\">261.1 KiB</span></p>"),
            std::string::npos);
  // The header counts what the page shows.
  EXPECT_NE(page.find("<strong>2</strong> areas · <strong>3</strong> files in <strong>"
                      "<span title=\"267391 bytes\">261.1 KiB</span></strong> · made"),
            std::string::npos);
  // The blank after the closing quote limits this to plain rows with data attributes; rows of
  // class "entry missing" or "entry new" do not match.
  EXPECT_EQ(count(main, "<tr class=\"entry\" "), 3u);
  EXPECT_EQ(count(page, "<table>"), 2u);
  EXPECT_EQ(count(page, "</table></div>"), 2u);
}

TEST_F(HtmlWriterTest, AreaTotalsOnlyWhenTotalsAreOn) {
  area("A");
  found("A.ZIP", 1, "a");
  area_end(1, 1);
  // Set only after A has ended, so A has no total line and B, although empty, has one.
  state.totals = true;
  area("B");
  area_end(0, 0);
  finish();
  EXPECT_EQ(count(page, "class=\"area-total\""), 1u);
  EXPECT_NE(main_part().find("<h2>B</h2>\n<p class=\"empty\">No files listed.</p>\n<p class=\"area-total\">Total of 0 "
                             "files in <span title=\"0 bytes\">0 B</span></p>"),
            std::string::npos);
}

TEST_F(HtmlWriterTest, MissingFilesShownAsOfflineOnlyWhenOfflineIsOn) {
  area("Area");
  found("HERE.ZIP", 100, "here");
  // Offline is still off, so this entry is left out, and its continuation must go with it rather
  // than join HERE.ZIP above.
  missing("GONE.ARJ", "was here");
  more("and its second line");
  state.offline = true;
  missing("LOST.ZIP", "lost");
  more("on CD-ROM 3");
  area_end(1, 100);
  finish();
  std::string main = main_part();
  EXPECT_EQ(count(main, "GONE.ARJ"), 0u);
  EXPECT_EQ(count(main, "was here"), 0u);
  EXPECT_EQ(count(main, "second line"), 0u);
  EXPECT_NE(main.find("<tr class=\"entry missing\"><td class=\"name\">LOST.ZIP</td>"
                      "<td class=\"offline\" colspan=\"2\">Offline</td><td class=\"desc\">lost<br>on CD-ROM 3</td></tr>"),
            std::string::npos);
  // Only LOST.ZIP is counted as offline; the header's count of files leaves both missing entries
  // out.
  EXPECT_NE(page.find("<strong>1</strong> file in <strong><span title=\"100 bytes\">100 B</span></strong> · "
                      "1 file offline · made"),
            std::string::npos);
}

TEST_F(HtmlWriterTest, CopiedLinesArePreformattedWhereTheyStand) {
  // Copied lines before the first area have no table to stand in, so they share one <pre> directly
  // in main, whether included or literal.
  line(LineKind::included, "");
  line(LineKind::included, "  Welcome   to  the BBS");
  line(LineKind::literal, "Updated daily");
  area("Docs");
  // Lines of this kind are shown only with allmode, which is still off here; the continuation
  // after it has no entry to join and is dropped as well.
  line(LineKind::other, "=== not copied without /A ===");
  more("no entry above: a plain line");
  state.allmode = true;
  line(LineKind::other, "--- Historical ---");
  line(LineKind::other, "");
  found("RFC1149.TXT", 7321, "IP over avian carriers");
  line(LineKind::other, "--- end ---");
  // The copied line before it ended the entry, so this continuation does not join RFC1149.TXT but
  // stands as a line of its own.
  more("after a copied line: a plain line");
  area_end(1, 7321);
  line(LineKind::literal, "Bye");
  finish();
  std::string main = main_part();
  // An empty first line survives: the parser drops only the newline right after <pre>.
  EXPECT_EQ(main.substr(0, main.find("<section")), "<pre class=\"note\">\n\n  Welcome   to  the BBS\nUpdated daily\n</pre>\n");
  EXPECT_EQ(count(main, "not copied"), 0u);
  EXPECT_EQ(count(main, "no entry above"), 0u);
  // Inside an area, copied lines become a table row across all four columns, and neighbouring
  // lines share one <pre>.
  EXPECT_NE(main.find("<tbody>\n<tr class=\"note\"><td colspan=\"4\"><pre>\n--- Historical ---\n\n</pre></td></tr>\n"
                      "<tr class=\"entry\" data-size=\"7321\" data-date=\"1994-03-07\"><td class=\"name\">RFC1149.TXT</td>"),
            std::string::npos);
  EXPECT_NE(main.find("IP over avian carriers</td></tr>\n<tr class=\"note\"><td colspan=\"4\"><pre>\n--- end ---\n"
                      "             | after a copied line: a plain line\n</pre></td></tr>\n</tbody>"),
            std::string::npos);
  EXPECT_NE(main.find("</section>\n<pre class=\"note\">\nBye\n</pre>\n"), std::string::npos);
}

TEST_F(HtmlWriterTest, HostileTextStaysText) {
  state.offline = state.allmode = true;
  // ESC begins ANSI art's sequences, which have a test of their own.
  static constexpr char kControls[] = "NUL\0 FS\x1c[31m BEL\a DEL\x7f";
  // The length is given because the text holds a NUL, at which a plain C string would end; the 1
  // taken off is the array's own terminator.
  const std::string controls(kControls, sizeof kControls - 1);
  // Each pair is the text as it comes in and the cell as it must be shown. Only the http address
  // becomes a link, and it ends before the quote, so the onclick text stays outside the tag. The
  // javascript and data texts stay plain, and the last pair is CP437 turned into UTF-8.
  const std::vector<std::pair<std::string, std::string>> descriptions = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror=alert(2)>", "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"},
      {"'><svg onload=alert(3)>", "&#39;&gt;&lt;svg onload=alert(3)&gt;"},
      {"javascript:alert(4) JaVaScRiPt:alert(5)", "javascript:alert(4) JaVaScRiPt:alert(5)"},
      {"data:text/html;base64,PHNjcmlwdD4=", "data:text/html;base64,PHNjcmlwdD4="},
      {"http://x.example/\"onclick=\"alert(6)",
       "<a href=\"http://x.example/\" rel=\"nofollow noopener\">http://x.example/</a>&quot;onclick=&quot;alert(6)"},
      {"</td></tr></table><iframe src=//x.example>", "&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;iframe src=//x.example&gt;"},
      {controls, "NUL\xEF\xBF\xBD FS\xEF\xBF\xBD[31m BEL\xEF\xBF\xBD DEL\xEF\xBF\xBD"},
      {"Caf\x82 M\x81ller \xC9\xCD\xBB \xE1", "Caf\xC3\xA9 M\xC3\xBCller \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xC3\x9F"},
  };
  area("\"><script>alert('title')</script>");
  line(LineKind::other, "</pre><script>alert('line')</script>");
  for (const auto& [description, shown] : descriptions) found("EVIL.ZIP", 1, description);
  missing("R&D'S<B>.ZIP", "<b>bold</b>");
  more("<img src=x onerror=alert(7)>");
  area_end(9, 9);
  line(LineKind::literal, "<style>*{display:none}</style>");
  // 32 is the 31 characters of the tag plus the NUL after it, which must show up as a replacement
  // character.
  line(LineKind::included, std::string("<base href=\"http://x.example/\">\0", 32));
  finish();

  std::string main = main_part();
  for (const auto& [description, shown] : descriptions) {
    EXPECT_NE(main.find("<td class=\"desc\">" + shown + "</td>"), std::string::npos) << shown;
  }
  // The title is written twice, as the section's heading and as the link in the contents, and both
  // places must escape it.
  EXPECT_NE(page.find("<h2>&quot;&gt;&lt;script&gt;alert(&#39;title&#39;)&lt;/script&gt;</h2>"), std::string::npos);
  EXPECT_NE(page.find(">&quot;&gt;&lt;script&gt;alert(&#39;title&#39;)&lt;/script&gt;</a>"), std::string::npos);
  EXPECT_NE(main.find("<pre>\n&lt;/pre&gt;&lt;script&gt;alert(&#39;line&#39;)&lt;/script&gt;\n</pre>"), std::string::npos);
  EXPECT_NE(main.find("<td class=\"name\">R&amp;D&#39;S&lt;B&gt;.ZIP</td>"), std::string::npos);
  EXPECT_NE(main.find("&lt;b&gt;bold&lt;/b&gt;<br>&lt;img src=x onerror=alert(7)&gt;"), std::string::npos);
  EXPECT_NE(main.find("&lt;style&gt;*{display:none}&lt;/style&gt;\n&lt;base href=&quot;http://x.example/&quot;&gt;"
                      "\xEF\xBF\xBD\n</pre>"),
            std::string::npos);

  // Whatever came in, the page is made of its own elements and attributes.
  const std::set<std::string> elements = {
      "!DOCTYPE", "html", "/html", "head", "/head", "meta", "title", "/title", "style", "/style", "body", "/body",
      "header", "/header", "h1", "/h1", "h2", "/h2", "p", "/p", "strong", "/strong", "span", "/span", "time", "/time",
      "nav", "/nav", "ol", "/ol", "li", "/li", "a", "/a", "main", "/main", "section", "/section", "table", "/table",
      "thead", "/thead", "tbody", "/tbody", "tr", "/tr", "th", "/th", "td", "/td", "pre", "/pre", "br", "div", "/div", "colgroup", "/colgroup", "col", "footer",
      "/footer", "script", "/script"};
  // No src, no style and no on... handler is in this set, so any such attribute that got out of a
  // text would fail the test.
  const std::set<std::string> attributes = {"html", "lang", "charset", "name", "content", "http-equiv", "class", "title",
                                            "datetime", "id", "href", "rel", "aria-labelledby", "scope", "colspan",
                                            "data-files", "data-sort", "data-size", "data-date"};
  std::size_t links = 0;
  for (const Tag& tag : tags_of(page)) {
    EXPECT_TRUE(elements.count(tag.name)) << "element " << tag.name;
    for (const std::string& attribute : tag.attributes) EXPECT_TRUE(attributes.count(attribute)) << attribute;
    if (tag.name == "a") ++links;
  }
  EXPECT_EQ(links, 2u);  // the contents' link and the one http URL
  // Equal to the number of links, so no other element carries an href. The <base> text above does
  // not count, as its quote is written as &quot;.
  EXPECT_EQ(count(page, "href=\""), 2u);
  expect_clean_utf8(page);
}

TEST_F(HtmlWriterTest, TextThatIsNotUtf8BecomesReplacementCharacters) {
  // An input code page whose conversion passes bytes through as they are.
  make_writer({[](std::string_view bytes) { return std::string(bytes); }});
  area("\xFF title");
  // 0xC0 0xAF is an overlong form, so each of its bytes is replaced. The same goes for the three
  // bytes of the surrogate 0xED 0xA0 0x80. 0xC2 0x85 is valid UTF-8 for a control character and
  // becomes a single replacement.
  found("\xC0\xAF.ZIP", 1, "\xED\xA0\x80 \xC2\x85 ok \xE2\x95\x94");
  area_end(1, 1);
  finish();
  EXPECT_NE(page.find("<h2>\xEF\xBF\xBD title</h2>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"name\">\xEF\xBF\xBD\xEF\xBF\xBD.ZIP</td>"), std::string::npos);
  EXPECT_NE(page.find("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD ok \xE2\x95\x94</td>"), std::string::npos);
  expect_clean_utf8(page);
}

// ANSI art: colours as classes on spans, the element that holds them set on
// the art's background; the colours carry through a description's lines and
// an included file's, and start afresh with the next piece; text without
// sequences is as it was.
TEST_F(HtmlWriterTest, AnsiArtShowsInColour) {
  state.allmode = true;
  // Bold adds 8 to the colour: 33 is colour 3, so it becomes f11, on background 0.
  line(LineKind::literal, "\x1b[1;33mWelcome\x1b[0m to the <BBS>");
  // The sequence [2C moves the cursor two columns right and is shown as two blanks. The last
  // argument starts a new file, and with it fresh colours.
  line(LineKind::included, "\x1b[44;37m+--+\x1b[2C|", {}, true);
  line(LineKind::included, "still blue");
  line(LineKind::included, "a new file", {}, true);
  area("Art");
  // Reverse swaps the two colours: red on black, f1 b0, becomes black on red, c0 b1. In the spans
  // expected here the foreground class is f over background 0 and c over another one.
  found("ART.ZIP", 1, "\x1b[31mred \x1b[7mrev");
  more("carried <b>");
  found("NEXT.ZIP", 1, "plain again");
  // Clearing sequences are dropped without a trace. As no colour is set, the cell does not get the
  // art class either.
  found("CLEAR.ZIP", 1, "cleared\x1b[2J\x1b[K only");
  area_end(3, 3);
  finish();
  const std::string main = main_part();
  EXPECT_NE(main.find("<pre class=\"note art\">\n<span class=\"f11 b0\">Welcome</span> to the &lt;BBS&gt;\n"
                      "<span class=\"c7 b4\">+--+  |</span>\n"
                      "<span class=\"c7 b4\">still blue</span>\na new file\n</pre>"),
            std::string::npos)
      << main;
  EXPECT_NE(main.find("<td class=\"desc art\"><span class=\"f1 b0\">red </span><span class=\"c0 b1\">rev</span>"
                      "<br><span class=\"c0 b1\">carried &lt;b&gt;</span></td>"),
            std::string::npos)
      << main;
  EXPECT_NE(main.find("<td class=\"desc\">plain again</td>"), std::string::npos) << main;
  EXPECT_NE(main.find("<td class=\"desc\">cleared only</td>"), std::string::npos) << main;
  EXPECT_EQ(page.find('\x1b'), std::string::npos);
  expect_clean_utf8(page);
  // Every class on a span is in the page's stylesheet.
  const std::string style = between(page, "<style>", "</style>");
  // The brace belongs to the pattern: without it ".f1" would also be found in ".f11".
  for (const char* rule : {".f11{", ".f1{", ".f7{", ".b0{", ".b1{", ".b4{", ".c0{", "td.art{", "pre.art{"}) {
    EXPECT_NE(style.find(rule), std::string::npos) << rule;
  }
}

// A table off screen reserves room by its lines: a few classes, the
// stylesheet's default (a full table's) for the longest.
TEST_F(HtmlWriterTest, TablesReserveRoomByTheirLines) {
  struct Case {
    int files;
    int continuations;
    std::string tag;
  };
  // A table's lines are its entries plus their continuations, rounded up to the next class: 1 and
  // 3 make 4, and 20 becomes 32. At 129 the count is past the largest class and the tag carries no
  // number.
  for (const Case& c : std::vector<Case>{{1, 0, "<div class=\"rows rows-2\">"},
                                         {1, 3, "<div class=\"rows rows-4\">"},
                                         {20, 0, "<div class=\"rows rows-32\">"},
                                         {128, 0, "<div class=\"rows rows-128\">"},
                                         {129, 0, "<div class=\"rows\">"}}) {
    // Page, closes and totals would otherwise carry over from the case before, and finish() would
    // see more than one close.
    page.clear();
    closes = 0;
    totals = {};
    make_writer({testing::cp437_to_utf8});
    area("Sized");
    for (int i = 0; i < c.files; ++i) found("F.ZIP", 1, "file");
    for (int i = 0; i < c.continuations; ++i) more("and more");
    area_end(static_cast<std::uint64_t>(c.files), c.files);
    finish();
    // Left open at the end, the pattern matches with or without a number, so this checks that
    // there is one table; the next line checks its class.
    EXPECT_EQ(count(main_part(), "<div class=\"rows"), 1u);
    EXPECT_EQ(count(main_part(), c.tag), 1u) << c.files << " " << c.tag;
  }
}

TEST_F(HtmlWriterTest, LongAreasAreSplitIntoTablesOf200Rows) {
  state.allmode = true;
  area("Many");
  for (int i = 0; i < 450; ++i) {
    // At this point the first table holds its full 200 rows, F0 to F199. The copied line still
    // goes into it, because a new table begins only with the next entry.
    if (i == 200) line(LineKind::other, "a copied line stays with the rows above");
    std::string number = std::to_string(i);
    found(std::string("F").append(number).append(".ZIP"), i, std::string("file ").append(number));
  }
  area_end(450, 0);
  finish();
  std::string main = main_part();
  // Full tables keep the stylesheet's room; the last, of 50 rows, reserves less.
  EXPECT_EQ(count(main, "<div class=\"rows\"><table>\n<colgroup>"), 2u);
  EXPECT_EQ(count(main, "<div class=\"rows rows-64\"><table>\n<colgroup>"), 1u);
  EXPECT_EQ(count(main, "<thead>"), 3u);
  EXPECT_EQ(count(main, "</tbody>\n</table></div>\n"), 3u);
  EXPECT_NE(main.find("file 199</td></tr>\n<tr class=\"note\"><td colspan=\"4\"><pre>\na copied line stays with the "
                      "rows above\n</pre></td></tr>\n</tbody>\n</table></div>\n<div class=\"rows\">"),
            std::string::npos);
  // The second table ends with row 399, leaving 50 rows for the third, which rounds up to rows-64.
  EXPECT_NE(main.find("file 399</td></tr>\n</tbody>\n</table></div>\n<div class=\"rows rows-64\">"), std::string::npos);
  EXPECT_EQ(count(main, "<tr class=\"entry\" "), 450u);
}

// The body goes into its spool in large pieces: a page of many of them
// keeps every row, in order, between the contents and the page's end.
TEST_F(HtmlWriterTest, ALargeBodyKeepsEveryRowInOrder) {
  const std::string words(300, 'w');
  for (int a = 0; a < 3; ++a) {
    area(std::string("Area ").append(std::to_string(a)));
    // Names run on across the areas, from F0 to F2999, so the search below can tell every row
    // apart.
    for (int i = 0; i < 1000; ++i) found(std::string("F").append(std::to_string(a * 1000 + i)).append(".ZIP"), i, words);
    area_end(1000, 0);
  }
  finish();
  std::string main = main_part();
  std::size_t at = 0;
  for (int i = 0; i < 3000; ++i) {
    // Each search starts where the last row was found, so a row out of order is not found. The
    // ".ZIP</td>" keeps F1 from matching F10.
    std::size_t row = main.find(std::string("<td class=\"name\">F").append(std::to_string(i)).append(".ZIP</td>"), at);
    ASSERT_NE(row, std::string::npos) << i;
    at = row;
  }
  EXPECT_EQ(count(main, "<section id="), 3u);
  // count steps by one character, so a description longer than 300 letters would count more than
  // once, and a shorter one not at all.
  EXPECT_EQ(count(main, words), 3000u);
  EXPECT_EQ(between(page, "<ol>\n", "</ol>"),
            "<li><a href=\"#area-1-area-0\">Area 0</a> <span class=\"count\">1000 files</span></li>\n"
            "<li><a href=\"#area-2-area-1\">Area 1</a> <span class=\"count\">1000 files</span></li>\n"
            "<li><a href=\"#area-3-area-2\">Area 2</a> <span class=\"count\">1000 files</span></li>\n");
  // Nothing but the last area's end after its last row.
  const std::string_view section_end = "</section>\n";
  EXPECT_EQ(main.find(section_end, at), main.size() - section_end.size()) << main.substr(at);
}

TEST_F(HtmlWriterTest, DatesOutsideTheUsualYears) {
  area("Old and new");
  found("FAR.ZIP", 1, "", 12345, 1, 2);
  // Years are padded to four digits after any sign, so 0 is written 0000 and -5 is written -0005.
  found("ZERO.ZIP", 1, "", 0, 12, 31);
  found("BC.ZIP", 1, "", -5, 10, 17);
  area_end(3, 3);
  finish();
  EXPECT_NE(page.find("<td class=\"date\"><time datetime=\"12345-01-02\">12345-01-02</time></td>"), std::string::npos);
  // Years 0 and below are no valid date string: shown as text only, the
  // year as ISO 8601 writes it.
  EXPECT_NE(page.find("<td class=\"date\">0000-12-31</td>"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"date\">-0005-10-17</td>"), std::string::npos);
  // The script's sort key is the date as written, whatever its year.
  EXPECT_NE(page.find("data-date=\"12345-01-02\"><td class=\"name\">FAR.ZIP"), std::string::npos);
  EXPECT_NE(page.find("data-date=\"0000-12-31\"><td class=\"name\">ZERO.ZIP"), std::string::npos);
  EXPECT_NE(page.find("data-date=\"-0005-10-17\"><td class=\"name\">BC.ZIP"), std::string::npos);
}

// The page carries what its script sorts by, and no control of its own: the
// script adds the buttons, so that a page without script shows none.
TEST_F(HtmlWriterTest, SortKeysAndSortableHeaders) {
  struct Row {
    std::int64_t size;
    std::string_view attributes;
  };
  const Row rows[] = {
      {0, " data-size=\"0\" data-date=\"1994-03-07\""},
      {1887436, " data-size=\"1887436\" data-date=\"1994-03-07\""},  // shown as 1.8 MiB
      {9007199254740993, " data-size=\"9007199254740993\" data-date=\"1994-03-07\""},  // past a double's exact range
  };
  state.offline = true;
  area("Keys");
  // The name is made from the size, which lets the loop below find each row by the same number.
  for (const Row& row : rows) found(std::string("F").append(std::to_string(row.size)), row.size, "f");
  // Without a size or a date the row carries neither data attribute.
  missing("GONE.ZIP", "no size, no date");
  area_end(3, 0);
  finish();
  std::string main = main_part();
  for (const Row& row : rows) {
    std::string tag = std::string("<tr class=\"entry\"")
                          .append(row.attributes)
                          .append("><td class=\"name\">F")
                          .append(std::to_string(row.size))
                          .append("<");
    EXPECT_NE(main.find(tag), std::string::npos) << tag;
  }
  EXPECT_NE(main.find("<tr class=\"entry missing\"><td class=\"name\">GONE.ZIP<"), std::string::npos);
  EXPECT_NE(main.find("<thead><tr><th scope=\"col\" data-sort=\"name\">Name</th><th scope=\"col\" class=\"size\" "
                      "data-sort=\"size\">Size</th><th scope=\"col\" data-sort=\"date\">Date</th>"
                      "<th scope=\"col\">Description</th></tr></thead>"),
            std::string::npos)
      << main;
  EXPECT_EQ(count(page, "<button"), 0u);
  EXPECT_EQ(count(page, "aria-sort=\""), 0u);
}

TEST_F(HtmlWriterTest, AnAreaLeftOpenIsClosedAtTheEnd) {
  area("Cut short");
  found("A.ZIP", 1, "a");
  // No area_end follows, so run_end must write out the entry with its continuation and close the
  // table and the section.
  more("b");
  finish();
  EXPECT_NE(page.find("<td class=\"desc\">a<br>b</td></tr>\n</tbody>\n</table></div>\n</section>\n</main>"), std::string::npos);
  // The link has no count of files, since that number comes with area_end.
  EXPECT_NE(page.find("<li><a href=\"#area-1-cut-short\">Cut short</a></li>"), std::string::npos);
}

// A page too large to keep in memory goes through temporary files: where
// none can be made, the page fails; a small page needs none.
TEST_F(HtmlWriterTest, NoTemporaryFileIsAFailedPage) {
  const TmpdirNowhere nowhere;
  write_large_page();
  EXPECT_FALSE(writer->close());
  // There is one notice, naming the directory TMPDIR points to, however many rows were written.
  EXPECT_EQ(notices.told, (testing::RecordedNotices{{testing::NoticeKind::write_failed, "/nonexistent-talvo-dir"}}));
  EXPECT_EQ(closes, 1);
  // The output is closed but has received nothing, so a failed page does not leave half a page
  // behind.
  EXPECT_EQ(page, "");
}

// The spools are the file system's: on the memory file system a large page
// is whole while TMPDIR leads nowhere, since nothing goes to a temporary file.
TEST_F(HtmlWriterTest, SpoolsComeFromTheFileSystemGiven) {
  testing::MemoryFileSystem fs;
  // Built directly because make_writer passes the fixture's temporary-file spools, and here the
  // spools must come from fs.
  writer = make_html_writer(std::make_unique<PageOutput>(page, closes), {testing::cp437_to_utf8}, {}, kMadeAt, notices,
                            fs);
  const TmpdirNowhere nowhere;
  write_large_page();
  EXPECT_TRUE(writer->close());
  EXPECT_EQ(notices.told, testing::RecordedNotices{});
  std::size_t rows = 0;
  // Each description is 200 letters between two tags, so it matches once, and the number of
  // matches is the number of rows.
  for (std::size_t at = page.find(large_description); at != std::string::npos;
       at = page.find(large_description, at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, static_cast<std::size_t>(kLargeRows));
  EXPECT_NE(page.find("<li><a href=\"#area-1-a\">A</a>"), std::string::npos);
}

TEST_F(HtmlWriterTest, ASmallPageNeedsNoTemporaryFile) {
  // With no place for a temporary file, a successful close() shows that the page stayed in memory.
  const TmpdirNowhere nowhere;
  area("A");
  found("A.ZIP", 1, "a");
  area_end(1, 1);
  writer->run_end(state, totals);
  EXPECT_TRUE(writer->close());
  EXPECT_EQ(notices.told, testing::RecordedNotices{});
  EXPECT_NE(page.find("<li><a href=\"#area-1-a\">A</a> <span class=\"count\">1 file</span></li>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td class=\"desc\">a</td></tr>\n</tbody>\n</table></div>\n</section>\n</main>"),
            std::string::npos)
      << page;
}

// The title and heading: the operator's title (from the code page, escaped)
// or the default, and the first day of the listing's selection.
TEST_F(HtmlWriterTest, TitleAndHeading) {
  // The title is given as UTF-8 and does not go through the writer's CP437 conversion, which would
  // turn the two bytes of é into two other characters. It is escaped as plain text, so an &amp;
  // typed into it comes out as &amp;amp;.
  struct Case {
    std::string title;
    std::optional<host::DateTime> since;
    std::string shown;
  };
  const host::DateTime day{.year = 2026, .month = 12, .day = 10};
  for (const Case& c : std::vector<Case>{
           {"", std::nullopt, "File catalogue"},
           {"Caf\xC3\xA9 <b>&amp;\"BBS\"</b>", std::nullopt, "Caf\xC3\xA9 &lt;b&gt;&amp;amp;&quot;BBS&quot;&lt;/b&gt;"},
           {"", day, "File catalogue: new since 2026-12-10"},
           {"The BBS", day, "The BBS: new since 2026-12-10"},
       }) {
    // Totals need no reset here, since these pages have no events that count.
    page.clear();
    closes = 0;
    make_writer({testing::cp437_to_utf8}, Presentation{.title = c.title, .listed_since = c.since, .new_from = {}});
    finish();
    // The window title and the heading must show the same text, with the selection's first day
    // after a colon.
    EXPECT_EQ(between(page, "<title>", "</title>"), c.shown);
    EXPECT_EQ(between(page, "<h1>", "</h1>"), c.shown);
    expect_clean_utf8(page);
  }
}

// Files of the first new day on carry the mark in their date's cell and the
// row's class; older files, missing ones and pages without marks do not. main
// carries the header's count of files for the filter's count.
TEST_F(HtmlWriterTest, NewFilesAreMarked) {
  make_writer({testing::cp437_to_utf8},
              Presentation{.title = {}, .listed_since = {}, .new_from = host::DateTime{.year = 2026, .month = 12, .day = 10}});
  state.offline = true;
  area("A");
  // The day before, the first new day itself and a date in the next year. The last has a smaller
  // month and day than the limit, so it counts as new only if the year is compared first.
  found("OLD.ZIP", 1, "a", 2026, 12, 9);
  found("FIRST.ZIP", 2, "b", 2026, 12, 10);
  found("LATER.ZIP", 3, "c", 2027, 1, 1);
  missing("GONE.ZIP", "d");
  area_end(3, 6);
  finish();
  std::string main = main_part();
  EXPECT_NE(main.find("<tr class=\"entry\" data-size=\"1\" data-date=\"2026-12-09\"><td class=\"name\">OLD.ZIP</td><td class=\"size\" title=\"1 bytes\">1 B</td>"
                      "<td class=\"date\"><time datetime=\"2026-12-09\">2026-12-09</time></td>"),
            std::string::npos)
      << main;
  EXPECT_NE(main.find("<tr class=\"entry new\" data-size=\"2\" data-date=\"2026-12-10\"><td class=\"name\">FIRST.ZIP</td><td class=\"size\" title=\"2 bytes\">2 B</td>"
                      "<td class=\"date\"><time datetime=\"2026-12-10\">2026-12-10</time> <span class=\"new\">new</span></td>"),
            std::string::npos)
      << main;
  EXPECT_NE(main.find("<tr class=\"entry new\" data-size=\"3\" data-date=\"2027-01-01\"><td class=\"name\">LATER.ZIP</td>"), std::string::npos);
  EXPECT_NE(main.find("<tr class=\"entry missing\"><td class=\"name\">GONE.ZIP</td>"), std::string::npos);
  // One mark each for FIRST.ZIP and LATER.ZIP, the two rows with the class new.
  EXPECT_EQ(count(main, ">new</span>"), 2u);
  EXPECT_NE(page.find("<strong>3</strong> files in"), std::string::npos);
  EXPECT_NE(page.find("<main data-files=\"3\">\n"), std::string::npos);

  // Without a first new day nothing is marked.
  page.clear();
  closes = 0;
  totals = {};
  make_writer({testing::cp437_to_utf8});
  area("A");
  found("LATER.ZIP", 3, "c", 2027, 1, 1);
  area_end(1, 3);
  finish();
  EXPECT_EQ(count(page, "new\">"), 0u);
  EXPECT_NE(page.find("<main data-files=\"1\">\n"), std::string::npos);
}

// Descriptions keep their blanks: the markup adds none inside the cell,
// where the style keeps every blank and line break.
TEST_F(HtmlWriterTest, DescriptionsKeepTheirBlanks) {
  area("Art");
  // The CP437 bytes are blocks, shading and box corners, with runs of two and four blanks between
  // them that hold the drawing together.
  found("ART.ZIP", 1, "\xDB\xDB  \xB0\xB0    \xC9\xCD\xBB");
  // The two leading blanks must follow the <br> directly, or the lower half of the box would slip
  // out of line with the upper one.
  more("  \xC8\xCD\xBC  end");
  area_end(1, 1);
  finish();
  EXPECT_NE(main_part().find("<td class=\"desc\">██  ░░    ╔═╗<br>  ╚═╝  end</td></tr>\n"), std::string::npos)
      << main_part();
}

}  // namespace
}  // namespace talvo::listing
