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

constexpr std::string_view kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(HtmlTextTest, EscapesMarkupAndReplacesWhatMustNotGoRaw) {
  struct Case {
    std::string input;
    std::string output;
  };
  const std::string bad(kBad);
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
  };
  for (const Case& c : cases) EXPECT_EQ(linked(c.input), c.output) << c.input;
}

TEST(HtmlTextTest, AreaAnchorsFromPositionAndTitle) {
  EXPECT_EQ(area_anchor(1, "Utilities and Disk Tools"), "area-1-utilities-and-disk-tools");
  EXPECT_EQ(area_anchor(12, "  Games & Fun <Arcade>!! "), "area-12-games-fun-arcade");
  EXPECT_EQ(area_anchor(3, ""), "area-3");
  EXPECT_EQ(area_anchor(4, "\"><script>"), "area-4-script");
  EXPECT_EQ(area_anchor(5, "Caf\xC3\xA9 M\xC3\xBCller"), "area-5-caf-m-ller");
  EXPECT_EQ(area_anchor(6, std::string(200, 'x')), "area-6-" + std::string(48, 'x'));
}

TEST(HtmlTextTest, HumanBytes) {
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
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(human_bytes(bytes), shown) << text::total_text(bytes);
}

}  // namespace
}  // namespace talvo::listing::html
