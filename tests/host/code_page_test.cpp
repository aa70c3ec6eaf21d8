/*
 * Checks the conversion of single-byte code pages to UTF-8. Pages are opened by name through
 * iconv's names; one that opens must turn every byte into exactly one character, and one that is
 * refused must leave a message giving the reason. The tests of conversion go through must_open,
 * while the refusals call CodePage::open directly to compare its message.
 */
#include "host/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::host {
namespace {

// Returns a value, so it cannot use ASSERT. When a page does not open, the failure is recorded and
// the unknown page stands in, which lets the caller's loop go on to its other cases.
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
    // Counts the bytes that are not UTF-8 continuation bytes, which is one per character. A
    // replaced byte counts once too, as U+FFFD has a single lead byte, so all 256 bytes must give
    // 256.
    for (char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_EQ(characters, all.size()) << name;
  }
}

TEST(CodePage, RefusesWhatIsNoSingleByteAsciiCodePage) {
  struct Case {
    std::string name;
    std::string error;
  };
  // There are three grounds for refusal: an unknown name, more than one byte per character, and
  // ASCII letters or digits moved elsewhere. ISO646-DE opens above because only punctuation
  // differs in it.
  for (const Case& c : std::vector<Case>{
           {"CP9999", "unknown code page 'CP9999' (iconv -l lists the known ones)"},
           {"", "unknown code page '' (iconv -l lists the known ones)"},
           {"UTF-8", "code page 'UTF-8' is not one byte per character"},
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

TEST(CodePage, UnknownKeepsAsciiAndReplacesTheRest) {
  // Unlike ISO646-DE, the unknown page leaves the bracket and the tilde as they are.
  EXPECT_EQ(CodePage::unknown().to_utf8("A\xE9z[~\r\n"), "A\xEF\xBF\xBDz[~\r\n");
}

}  // namespace
}  // namespace talvo::host
