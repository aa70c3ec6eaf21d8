#include "text/code_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace talvo::text {
namespace {

CodePage must_open(const std::string& name) {
  std::string error;
  std::optional<CodePage> page = CodePage::open(name, error);
  EXPECT_TRUE(page.has_value()) << name << ": " << error;
  EXPECT_EQ(error, "") << name;
  return page.value_or(CodePage::unknown());
}

TEST(CodePage, ConvertsEveryByteOfEachCodePage) {
  struct Case {
    std::string name;
    std::string in;
    std::string utf8;
  };
  for (const Case& c : std::vector<Case>{
           {"CP437", "Caf\x82 \xDA\xC4\xBF", "Caf\xC3\xA9 \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90"},
           {"cp437", "\xE1", "\xC3\x9F"},  // names in either case
           {"IBM437", "\x9A", "\xC3\x9C"},
           // CP866: "Привет" and a box corner that it shares with CP437.
           {"CP866", "\x8F\xE0\xA8\xA2\xA5\xE2 \xDA", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x94\x8C"},
           {"IBM850", "\xD0\x9B", "\xC3\xB0\xC3\xB8"},  // ðø
           {"KOI8-R", "\xF0\xD2", "\xD0\x9F\xD1\x80"},  // Пр
           // Where the code page has no character: U+FFFD, one for one.
           {"CP1252", "a\x81z", "a\xEF\xBF\xBDz"},
           // Below 0x80 too: CP864 has an Arabic percent sign at 0x25, and
           // ISO 646's national variants have letters in place of brackets.
           {"CP864", "100%\r\n\x01\x7F", "100\xD9\xAA\r\n\x01\x7F"},
           {"ISO646-DE", "Gr[~e {|} @", "Gr\xC3\x84\xC3\x9F" "e \xC3\xA4\xC3\xB6\xC3\xBC \xC2\xA7"},
           {"ISO646-DE", "a\x80", "a\xEF\xBF\xBD"},
       }) {
    EXPECT_EQ(must_open(c.name).to_utf8(c.in), c.utf8) << c.name;
  }
}

TEST(CodePage, EveryByteIsOneCharacter) {
  std::string all;
  for (int b = 0; b < 0x100; ++b) all.push_back(static_cast<char>(b));
  for (const char* name : {"CP437", "CP866", "CP1252", "ISO-8859-3", "ISO646-DE"}) {
    std::string utf8 = must_open(name).to_utf8(all);
    std::size_t characters = 0;
    for (char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_EQ(characters, all.size()) << name;
  }
}

TEST(CodePage, RefusesWhatIsNoSingleByteAsciiCodePage) {
  struct Case {
    std::string name;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"CP9999", "unknown code page 'CP9999' (iconv -l lists the known ones)"},
           {"", "unknown code page '' (iconv -l lists the known ones)"},
           {"UTF-88", "unknown code page 'UTF-88' (iconv -l lists the known ones)"},
           {"SHIFT_JIS", "code page 'SHIFT_JIS' is not one byte per character"},
           {"UTF-16", "code page 'UTF-16' is not one byte per character"},
           {"UTF-7", "code page 'UTF-7' is not one byte per character"},
           {"IBM037", "code page 'IBM037' does not keep the ASCII letters and digits"},  // EBCDIC
       }) {
    std::string error;
    EXPECT_FALSE(CodePage::open(c.name, error).has_value()) << c.name;
    EXPECT_EQ(error, c.error);
  }
}

TEST(CodePage, TurnsUtf8IntoTheCodePage) {
  struct Case {
    std::string name;
    std::string utf8;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {"CP437", "Caf\xC3\xA9 \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n", "Caf\x82 \xDA\xC4\xBF\r\n"},
           // What the code page lacks, and what is no UTF-8, one '?' a byte:
           // a lone continuation, a cut sequence, an overlong '/', a surrogate.
           {"CP437", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD", "? ? ?"},
           {"CP437", "\x80|\xC3|\xC0\xAF|\xED\xA0\x80", "?|?|??|???"},
           {"CP866", "\xD0\x9F\xD1\x80\xD0\xB8 \xE2\x94\x8C \xC3\xA9", "\x8F\xE0\xA8 \xDA ?"},
           // A byte with no character gives none back: CP1252 has none at 0x81.
           {"CP1252", "\xE2\x82\xAC\xC2\x81", "\x80?"},
           // Below 0x80 too: ISO 646-DE has its letters where ASCII has
           // brackets, and so no brackets.
           {"ISO646-DE", "Gr\xC3\x84\xC3\x9F" "e [x]", "Gr[~e ?x?"},
       }) {
    EXPECT_EQ(must_open(c.name).from_utf8(c.utf8), c.out) << c.name << " " << c.utf8;
    // No row's text holds a '?' of its own: each in the output is one lacking.
    EXPECT_EQ(must_open(c.name).lacking(c.utf8), static_cast<std::size_t>(std::count(c.out.begin(), c.out.end(), '?')))
        << c.name << " " << c.utf8;
  }
  EXPECT_EQ(CodePage::unknown().from_utf8("A\xC3\xA9z\r\n"), "A?z\r\n");
}

TEST(CodePage, EveryCharacterComesBackAsItsByte) {
  for (const char* name : {"CP437", "CP866", "CP1252", "KOI8-R", "ISO646-DE"}) {
    const CodePage page = must_open(name);
    std::string defined;
    for (int b = 0; b < 0x100; ++b) {
      const std::string byte(1, static_cast<char>(b));
      if (page.to_utf8(byte) != "\xEF\xBF\xBD") defined += byte;
    }
    EXPECT_GE(defined.size(), 0x80u) << name;
    EXPECT_EQ(page.from_utf8(page.to_utf8(defined)), defined) << name;
  }
}

TEST(CodePage, UnknownKeepsAsciiAndReplacesTheRest) {
  EXPECT_EQ(CodePage::unknown().to_utf8("A\xE9z[~\r\n"), "A\xEF\xBF\xBDz[~\r\n");
}

// UTF-8 itself: text stays as it is, but for bytes that are no UTF-8.
TEST(CodePage, Utf8KeepsWellFormedTextAndReplacesBadBytes) {
  for (const char* name : {"UTF-8", "utf-8", "UTF8", "Utf8"}) {
    std::string error;
    std::optional<CodePage> page = CodePage::open(name, error);
    ASSERT_TRUE(page.has_value()) << name << ": " << error;
    EXPECT_TRUE(page->is_utf8());
    EXPECT_TRUE(page->keeps_ascii());
  }
  const CodePage utf8 = CodePage::utf8();
  EXPECT_FALSE(must_open("CP437").is_utf8());
  EXPECT_EQ(utf8.to_utf8("Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80"), "Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80");
  EXPECT_EQ(utf8.to_utf8("a\xFF" "b\xC0\x80" "c\xE6\x97"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD");
  // Read into UTF-8, a UTF-8 file stays as it is, bad bytes and all.
  EXPECT_EQ(utf8.from_utf8("\xC3\xA9\xFF"), "\xC3\xA9\xFF");
}

}  // namespace
}  // namespace talvo::text
