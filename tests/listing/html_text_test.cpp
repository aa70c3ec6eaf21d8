/*
 * Checks how text becomes HTML: escaping, links made from URLs, the short path for ASCII, anchors
 * for areas, and byte counts in readable units. The functions that append write into a string the
 * caller owns, so text and linked wrap two of them to give a fresh result for each case. Escaping
 * and linking are tested apart, since append_linked_text must do both at once: what surrounds a
 * URL, the URL shown and the URL in the attribute are all escaped.
 */
#include "listing/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace talvo::listing::html {
namespace {

std::string text(std::string_view utf8) {
  std::string out;
  append_text(out, utf8);
  return out;
}

std::string linked(std::string_view utf8) {
  std::string out;
  append_linked_text(out, utf8);
  return out;
}

// What the escaper writes in place of a byte or character that must not reach the page, spelled as
// its three UTF-8 bytes.
constexpr std::string_view kBad = "\xEF\xBF\xBD";  // U+FFFD

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out.append(piece);
  return out;
}

// Malformed input gives one replacement for each byte, so the cut sequence E2 95 becomes two and
// the text after it is read normally. A well-formed character that is not allowed gives one for
// the whole character: C2 85 is two bytes but a single replacement. An '&' is escaped even where
// it already starts a reference, so &lt; in the input shows as those four characters.
TEST(HtmlTextTest, EscapesMarkupAndReplacesWhatMustNotGoRaw) {
  struct Case {
    std::string input;
    std::string output;
  };
  const std::string bad(kBad);
  // The literal is split after \x1b and \x7f because a hex escape takes every hex digit that
  // follows, and the D of DEL or the C of CR would become part of it. It is an array so that
  // sizeof knows the full length: a string built from a plain pointer would stop at the NUL after
  // the first three letters. The case below takes one off for the terminator.
  static constexpr char kControls[] = "NUL\0BEL\aESC\x1b" "DEL\x7f" "CR\rLF\n";
  const Case cases[] = {
      {"plain text, 100%", "plain text, 100%"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror=alert(2)>", "&quot;&gt;&lt;img src=x onerror=alert(2)&gt;"},
      {"it's R&D", "it&#39;s R&amp;D"},
      {"&lt; stays text", "&amp;lt; stays text"},
      {std::string(kControls, sizeof kControls - 1), "NUL" + bad + "BEL" + bad + "ESC" + bad + "DEL" + bad + "CR" + bad + "LF" + bad},
      {"tab\tkept", "tab\tkept"},
      {"Caf\xC3\xA9 \xE2\x95\x94 \xF0\x9F\x93\x81", "Caf\xC3\xA9 \xE2\x95\x94 \xF0\x9F\x93\x81"},
      // Not UTF-8: a lone high byte, a cut sequence, an overlong '/', a surrogate, beyond U+10FFFF.
      {"\xFF" "a", bad + "a"},
      {"\xC3", bad},
      {"\xE2\x95" "x", bad + bad + "x"},
      {"\xC0\xAF", bad + bad},
      {"\xED\xA0\x80", bad + bad + bad},
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},
      // Valid, but no character for a page: C1 controls and noncharacters.
      {"\xC2\x85\xC2\x9B", bad + bad},
      {"\xEF\xBF\xBE\xEF\xB7\x90", bad + bad},
      {"", ""},
      // Text is looked at sixteen bytes at a time: what needs a reference or
      // a replacement is found on either side of a block's edge, and a
      // character that spans the edge stays whole.
      {std::string(15, 'a') + "<" + std::string(16, 'b') + "&" + std::string(40, 'c'),
       std::string(15, 'a') + "&lt;" + std::string(16, 'b') + "&amp;" + std::string(40, 'c')},
      {std::string(16, 'a') + "'" + std::string(14, 'b') + "\x7f\"" + std::string(20, 'c'),
       std::string(16, 'a') + "&#39;" + std::string(14, 'b') + bad + "&quot;" + std::string(20, 'c')},
      {std::string(15, 'a') + "\xC3\xA9" + std::string(15, 'b') + "\xC2\x85" + std::string(17, '\t'),
       std::string(15, 'a') + "\xC3\xA9" + std::string(15, 'b') + bad + std::string(17, '\t')},
      {std::string(33, 'a') + "\xE2\x95", std::string(33, 'a') + bad + bad},
      {std::string(17, '>') + "\x01" + std::string(20, 'c'), repeat("&gt;", 17) + bad + std::string(20, 'c')},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.input), c.output) << c.input;
}

TEST(HtmlTextTest, OnlyHttpAndHttpsUrlsBecomeLinks) {
  struct Case {
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"see http://example.com/a?b=1&c=2.",
       "see <a href=\"http://example.com/a?b=1&amp;c=2\" rel=\"nofollow noopener\">http://example.com/a?b=1&amp;c=2</a>."},
      {"(HTTPS://Example.com/x_(y))",
       "(<a href=\"HTTPS://Example.com/x_(y)\" rel=\"nofollow noopener\">HTTPS://Example.com/x_(y)</a>)"},
      {"(https://example.com/docs)",
       "(<a href=\"https://example.com/docs\" rel=\"nofollow noopener\">https://example.com/docs</a>)"},
      // A quote, '<' or blank ends the URL: nothing gets into the attribute.
      {"http://example.com/\"onmouseover=\"alert(1)",
       "<a href=\"http://example.com/\" rel=\"nofollow noopener\">http://example.com/</a>&quot;onmouseover=&quot;alert(1)"},
      {"http://example.com/'><script>",
       "<a href=\"http://example.com/\" rel=\"nofollow noopener\">http://example.com/</a>&#39;&gt;&lt;script&gt;"},
      {"two: http://a.example and https://b.example!",
       "two: <a href=\"http://a.example\" rel=\"nofollow noopener\">http://a.example</a> and "
       "<a href=\"https://b.example\" rel=\"nofollow noopener\">https://b.example</a>!"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"javascript:http://example.com", "javascript:<a href=\"http://example.com\" rel=\"nofollow noopener\">http://example.com</a>"},
      {"data:text/html,<b>x</b>", "data:text/html,&lt;b&gt;x&lt;/b&gt;"},
      {"ftp://example.com file://etc/passwd", "ftp://example.com file://etc/passwd"},
      {"xhttp://example.com", "xhttp://example.com"},
      {"http:// and https://. and http://-x", "http:// and https://. and http://-x"},
      {"http://caf\xC3\xA9.example", "<a href=\"http://caf\" rel=\"nofollow noopener\">http://caf</a>\xC3\xA9.example"},
      // A URL is found from its ':', wherever that falls in the blocks the
      // text is looked at in; a word before its scheme still keeps it text.
      {std::string(12, 'a') + " http://x.example/ " + std::string(20, 'b'),
       std::string(12, 'a') + " <a href=\"http://x.example/\" rel=\"nofollow noopener\">http://x.example/</a> " +
           std::string(20, 'b')},
      {std::string(10, 'a') + " https://y.example", std::string(10, 'a') +
           " <a href=\"https://y.example\" rel=\"nofollow noopener\">https://y.example</a>"},
      {std::string(12, 'a') + "http://b.example", std::string(12, 'a') + "http://b.example"},
      {"hhttp://a.example xhttps://b.example", "hhttp://a.example xhttps://b.example"},
      {":https://a.example:80/x", ":<a href=\"https://a.example:80/x\" rel=\"nofollow noopener\">https://a.example:80/x</a>"},
      {"note: http: https:// ttp://a", "note: http: https:// ttp://a"},
      {"<http://a.example/&>", "&lt;<a href=\"http://a.example/&amp;\" rel=\"nofollow noopener\">http://a.example/&amp;</a>&gt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(linked(c.input), c.output) << c.input;
}

// ASCII text is escaped in one pass where the code page keeps ASCII; text
// with a byte above ASCII is left for its conversion, and nothing of it
// gets out.
TEST(HtmlTextTest, AsciiTextInOnePassOtherTextLeftAlone) {
  struct Case {
    std::string input;
    bool linked;
    bool taken;
    std::string output;  // after "x"
  };
  const std::string bad(kBad);
  // The refused cases have material that could already have been written before the high byte is
  // met: a complete URL in one, forty '<' in the other, more than two blocks of sixteen bytes. The
  // same URL appears with linking off and on to show that the flag alone decides.
  const Case cases[] = {
      {"", false, true, ""},
      {"R&D <b>\x01", false, true, "R&amp;D &lt;b&gt;" + bad},
      {"see http://a.example", false, true, "see http://a.example"},
      {"see http://a.example", true, true, "see <a href=\"http://a.example\" rel=\"nofollow noopener\">http://a.example</a>"},
      {"http://a.example \x82", true, false, ""},
      {std::string(40, '<') + "\xC3\xA9", false, false, ""},
  };
  for (const Case& c : cases) {
    // The leading x stands for earlier output, which has to survive a refusal as well as a
    // success, so that the caller can go on to convert the text and append it.
    std::string out = "x";
    EXPECT_EQ(append_ascii_text(out, c.input, c.linked), c.taken) << c.input;
    EXPECT_EQ(out, "x" + c.output) << c.input;
  }
}

// Letters are lowered, and each run of other bytes becomes one hyphen, with none left at the ends.
// The two bytes of an accented letter count as such a run, which turns the second word of the
// fifth title into m-ller. The position comes first, so areas with equal or empty titles still get
// different anchors. The title's part is cut to 48 characters.
TEST(HtmlTextTest, AreaAnchorsFromPositionAndTitle) {
  EXPECT_EQ(area_anchor(1, "Utilities and Disk Tools"), "area-1-utilities-and-disk-tools");
  EXPECT_EQ(area_anchor(12, "  Games & Fun <Arcade>!! "), "area-12-games-fun-arcade");
  EXPECT_EQ(area_anchor(3, ""), "area-3");
  EXPECT_EQ(area_anchor(4, "\"><script>"), "area-4-script");
  EXPECT_EQ(area_anchor(5, "Caf\xC3\xA9 M\xC3\xBCller"), "area-5-caf-m-ller");
  EXPECT_EQ(area_anchor(6, std::string(200, 'x')), "area-6-" + std::string(48, 'x'));
}

TEST(HtmlTextTest, HumanBytes) {
  // One decimal is kept, and the unit is chosen with rounding in mind: 1048524 bytes are 1023.95
  // KiB, just below the half, and show as 1023.9 KiB, but 1048575 would round to 1024.0 KiB and so
  // moves up to 1.0 MiB. YiB is the last unit, so beyond it the number grows instead: the final
  // case is just under 2^127 bytes, and divided by 2^80 that gives 2^47.
  const std::pair<text::ByteTotal, std::string> cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {202574, "197.8 KiB"},
      {1048524, "1023.9 KiB"},
      {1048575, "1.0 MiB"},
      {1914323, "1.8 MiB"},
      {4294967296, "4.0 GiB"},
      {5LL << 40, "5.0 TiB"},
      {INT64_MAX, "8.0 EiB"},
      // Totals go past what one file can be.
      {text::ByteTotal{INT64_MAX} * 2 + 2, "16.0 EiB"},
      {~(text::ByteTotal{1} << 127), "140737488355328.0 YiB"},
  };
  for (const auto& [bytes, shown] : cases) {
    std::string out = "<";
    append_human_bytes(out, bytes);
    EXPECT_EQ(out, "<" + shown) << text::total_text(bytes);
  }
}

}  // namespace
}  // namespace talvo::listing::html
