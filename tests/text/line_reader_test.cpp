#include "text/line_reader.h"

#include <gtest/gtest.h>

#include "support/string_source.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvo::text {
namespace {

std::vector<std::string> lines_of(const std::string& data, std::size_t chunk = 1 << 20,
                                  const host::CodePage* run_page = nullptr) {
  testing::StringSource source(data, chunk);
  LineReader reader(source, run_page);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

// The same lines, handed out as views into the reader: each is copied only
// when the reader is done with it, just before the next line is asked for.
std::vector<std::string> lines_viewed(const std::string& data, std::size_t chunk = 1 << 20) {
  testing::StringSource source(data, chunk);
  LineReader reader(source);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, EndsLinesAtCrLfLoneCrAndLoneLfInAnyMix) {
  struct Case {
    std::string name;
    std::string data;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"ctrl-z first", "\x1a" "abc\r\n", {}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"last line without end", "a\r\nb", {"a", "b"}},
      {"lone cr ends a line", "a\rb\r", {"a", "b"}},
      {"lone lf ends a line", "a\nb\n\nc", {"a", "b", "", "c"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      // Lines appended by a POSIX tool to a DOS list, and the other way round.
      {"lf lines after crlf lines", "a\r\nb\r\nc\nd\n", {"a", "b", "c", "d"}},
      {"crlf lines after lf lines", "a\nb\r\nc", {"a", "b", "c"}},
      {"every kind in one file", "a\rb\nc\r\nd\r\re", {"a", "b", "c", "d", "", "e"}},
      {"lf cr is two line ends", "a\n\rb", {"a", "", "b"}},
      {"a crlf is one line end", "a\r\n\r\nb", {"a", "", "b"}},
      {"cr at the very end", "a\r", {"a"}},
      {"ctrl-z ends the file", "a\r\nb\x1a" "c\r\n", {"a", "b"}},
      {"ctrl-z after a cr", "a\r\x1a\nb", {"a"}},
      {"nul bytes are characters", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
      {"high bytes kept", "\xb0\xb1\xdb\r\n", {"\xb0\xb1\xdb"}},
  };
  for (const Case& c : cases) {
    // One byte a read puts every line end across two reads, a CR LF too.
    for (std::size_t chunk : {std::size_t(1) << 20, std::size_t(1), std::size_t(2), std::size_t(3)}) {
      EXPECT_EQ(lines_of(c.data, chunk), c.lines) << c.name << " (" << chunk << " bytes a read)";
      EXPECT_EQ(lines_viewed(c.data, chunk), c.lines) << c.name << " (" << chunk << " bytes a read, viewed)";
    }
  }
}

// Line ends are looked for many bytes at a time: each kind of line end is
// found at every position within such a block and at the end of a read.
TEST(LineReader, FindsLineEndsAtEveryPosition) {
  const char* const ends[] = {"\r\n", "\n", "\r"};
  std::string data;
  Lines expected;
  for (std::size_t length = 0; length < 48; ++length) {
    for (const char* end : ends) {
      std::string line;
      for (std::size_t i = 0; i < length; ++i) line.push_back(static_cast<char>('a' + (i + length) % 26));
      data += line + end;
      expected.push_back(line);
    }
  }
  for (std::size_t chunk : {std::size_t(1) << 20, std::size_t(7), std::size_t(16), std::size_t(33)}) {
    EXPECT_EQ(lines_of(data, chunk), expected) << chunk << " bytes a read";
    EXPECT_EQ(lines_viewed(data, chunk), expected) << chunk << " bytes a read, viewed";
  }
}

TEST(LineReader, CutsLongLinesAt255AndSkipsTheRest) {
  std::string long_line(300, 'x');
  for (const std::string& end : {std::string("\r\n"), std::string("\n"), std::string("\r")}) {
    Lines lines = lines_of(long_line + end + "next" + end);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], "next");
  }
  EXPECT_EQ(lines_viewed(long_line + "\r\nnext"), Lines({std::string(255, 'x'), "next"}));
  EXPECT_EQ(lines_viewed(long_line + "\r\nnext", 7), Lines({std::string(255, 'x'), "next"}));
  Lines huge = lines_of(std::string(3 << 20, 'y') + "\r\nz", 4096);
  ASSERT_EQ(huge.size(), 2u);
  EXPECT_EQ(huge[0].size(), 255u);
  EXPECT_EQ(huge[1], "z");
}

// The reader holds 64 KiB at a time: a CR LF whose LF the next fill brings
// is still one line end, wherever in the file it stands; and the line before
// it is not overwritten by the fill that brings the LF (a whole buffer of
// other bytes follows it).
TEST(LineReader, CrLfAcrossTheBufferIsOneLineEnd) {
  for (std::size_t cr_at : {std::size_t(65535), std::size_t(65536), std::size_t(65534)}) {
    std::string data(cr_at, 'a');
    for (std::size_t i = 100; i < cr_at; i += 100) data[i] = '\n';
    data += "\r\n" + std::string(70000, 'b') + "\nnext\nlast";
    const std::size_t last_lf = (cr_at - 1) / 100 * 100;
    const Lines tail = {std::string(cr_at - last_lf - 1, 'a'), std::string(255, 'b'), "next", "last"};
    for (const Lines& lines : {lines_of(data), lines_viewed(data)}) {
      ASSERT_EQ(lines.size(), (cr_at - 1) / 100 + 4) << cr_at << ": no empty line from the CR LF";
      EXPECT_EQ(Lines(lines.end() - 4, lines.end()), tail) << cr_at;
    }
  }
}

host::CodePage open_page(const std::string& name) {
  std::string error;
  std::optional<host::CodePage> page = host::CodePage::open(name, error);
  EXPECT_TRUE(page.has_value()) << error;
  return page.value_or(host::CodePage::unknown());
}

TEST(LineReader, AByteOrderMarkMakesTheFileUtf8InTheRunsCodePage) {
  const host::CodePage cp437 = open_page("CP437");
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string name;
    std::string data;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"letters the code page has", bom + "Caf\xC3\xA9 \xE2\x94\x8C\xE2\x94\x80\r\n\xC3\x9C\n",
       {"Caf\x82 \xDA\xC4", "\x9A"}},
      {"letters it lacks", bom + "\xE2\x82\xAC 5 \xE2\x86\x92 \xF0\x9F\x98\x80!", {"? 5 ? ?!"}},
      {"bytes that are no utf-8", bom + "a\xFF" "b\x82" "c\xC3", {"a?b?c?"}},
      {"a character cut short by the line end", bom + "a\xE2\x82\r\nb", {"a??", "b"}},
      {"a character cut short by ctrl-z", bom + "a\xC3\x1A\xA9", {"a?"}},
      {"the mark alone holds no line", bom, {}},
      {"the mark then ctrl-z holds no line", bom + "\x1A" "a", {}},
      {"the mark then an empty line", bom + "\r\n", {""}},
      // Anywhere else the same bytes are three characters of the code page.
      {"a mark after the start", "a" + bom + "\r\n", {"a" + bom}},
      {"no mark: the code page's bytes", "Caf\x82\r\n", {"Caf\x82"}},
      {"half a mark", "\xEF\xBB" "a", {"\xEF\xBB" "a"}},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t(1) << 20, std::size_t(1), std::size_t(2)}) {
      EXPECT_EQ(lines_of(c.data, chunk, &cp437), c.lines) << c.name << " (" << chunk << " bytes a read)";
    }
  }
  // Without a code page to turn it into, the text stays as it is.
  EXPECT_EQ(lines_of(bom + "Caf\xC3\xA9\r\n", 1, nullptr), Lines{"Caf\xC3\xA9"});
  // Another code page: the same text, that code page's bytes.
  const host::CodePage cp866 = open_page("CP866");
  EXPECT_EQ(lines_of(bom + "\xD0\x9F\xD1\x80 \xC3\xA9\n", 2, &cp866), Lines{"\x8F\xE0 ?"});
}

TEST(LineReader, Utf8CharactersCountOnceForTheCutAndAcrossReads) {
  const host::CodePage cp437 = open_page("CP437");
  const std::string bom = "\xEF\xBB\xBF";
  std::string e_acute;
  for (int i = 0; i < 300; ++i) e_acute += "\xC3\xA9";
  // 255 characters, not 255 bytes, and the rest of the line skipped.
  EXPECT_EQ(lines_of(bom + e_acute + "\r\nnext", 1 << 20, &cp437), (Lines{std::string(255, '\x82'), "next"}));
  // A character whose bytes two fills of the 64 KiB buffer bring, and one
  // that the last read of the file leaves cut short.
  for (std::size_t pad : {std::size_t(65533), std::size_t(65534), std::size_t(65535)}) {
    std::string data = bom;
    while (data.size() < pad) data += data.size() % 100 == 0 ? "\n" : "a";
    data += "\xE2\x94\x8C\xC3\xA9\r\nend\xE2\x94";
    Lines lines = lines_of(data, 1 << 20, &cp437);
    ASSERT_GE(lines.size(), 2u);
    const std::string& cut = lines[lines.size() - 2];
    EXPECT_EQ(cut.substr(cut.size() - 2), "\xDA\x82") << pad;
    EXPECT_EQ(lines.back(), "end??") << pad;
  }
}

// A run in UTF-8 cuts lines at 255 characters, not bytes, never inside a
// character, and leaves a file with a byte-order mark as it is.
TEST(LineReader, InAUtf8RunLinesAreCutAt255Characters) {
  const host::CodePage utf8 = host::CodePage::utf8();
  auto times = [](const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string kanji = "\xE6\x97\xA5";
  const std::string emoji = "\xF0\x9F\x98\x80";
  std::string mix(1, '\xFF');  // 255 characters: a bad byte, 253 ideographs, an e acute
  mix += times(kanji, 253);
  mix += "\xC3\xA9";
  struct Case {
    std::string name;
    std::string data;
    Lines lines;
  };
  for (const Case& c : std::vector<Case>{
           {"three-byte characters", times(kanji, 300) + "\r\nnext", {times(kanji, 255), "next"}},
           {"four-byte characters", times(emoji, 256) + "\n", {times(emoji, 255)}},
           {"a mix with bad bytes, each one character", mix + "ab", {mix}},
           {"255 ASCII characters", std::string(260, 'a'), {std::string(255, 'a')}},
           {"a byte-order mark: skipped, nothing converted", "\xEF\xBB\xBF" "Caf\xC3\xA9\xFF\r\n", {"Caf\xC3\xA9\xFF"}},
       }) {
    for (std::size_t chunk : {std::size_t(1) << 20, std::size_t(1), std::size_t(7)}) {
      EXPECT_EQ(lines_of(c.data, chunk, &utf8), c.lines) << c.name << " (" << chunk << " bytes a read)";
    }
  }
}

}  // namespace
}  // namespace talvo::text
