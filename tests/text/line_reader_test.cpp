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
                                  Utf8Detection detection = Utf8Detection::by_content) {
  testing::StringSource source(data, chunk);
  LineReader reader(source, detection);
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

TEST(LineReader, AByteOrderMarkMakesTheFileUtf8AsItStands) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string name;
    std::string data;
    Lines lines;
    bool marked;
    bool utf8_by_content;
  };
  const std::vector<Case> cases = {
      {"letters of any script", bom + "Caf\xC3\xA9 \xE2\x94\x8C\xE2\x94\x80\r\n\xE2\x82\xAC\n",
       {"Caf\xC3\xA9 \xE2\x94\x8C\xE2\x94\x80", "\xE2\x82\xAC"}, true, true},
      {"bytes that are no utf-8 stay for the output to replace", bom + "a\xFF" "b\x82" "c\xC3", {"a\xFF" "b\x82" "c\xC3"},
       true, true},
      {"the mark alone holds no line", bom, {}, true, true},
      {"the mark then ctrl-z holds no line", bom + "\x1A" "a", {}, true, true},
      {"the mark then an empty line", bom + "\r\n", {""}, true, true},
      // Anywhere else the same bytes are a character like any other: three
      // of the code page, unless the file is judged UTF-8 by its content.
      {"a mark after the start", "a" + bom + "\r\n", {"a" + bom}, false, true},
      {"half a mark", "\xEF\xBB" "a", {"\xEF\xBB" "a"}, false, false},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t(1) << 20, std::size_t(1), std::size_t(2)}) {
      for (Utf8Detection detection : {Utf8Detection::by_content, Utf8Detection::mark_only}) {
        testing::StringSource source(c.data, chunk);
        LineReader reader(source, detection);
        Lines lines;
        std::string line;
        while (reader.next(line)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << c.name << " (" << chunk << " bytes a read)";
        EXPECT_EQ(reader.utf8(), detection == Utf8Detection::mark_only ? c.marked : c.utf8_by_content) << c.name;
        EXPECT_EQ(reader.marked(), c.marked) << c.name;
      }
    }
  }
}

// Pads data with ASCII lines to at least size bytes.
std::string padded(std::size_t size) {
  std::string data;
  while (data.size() < size) data += data.size() % 100 == 99 ? '\n' : 'a';
  return data;
}

// Without a mark, a file is UTF-8 when its bytes up to Ctrl-Z are well-formed
// UTF-8 and hold a character beyond ASCII; the whole file is judged before
// its first line beyond ASCII is handed out, also when that character and a
// later byte that is no UTF-8 are far apart.
TEST(LineReader, AFileWithoutAMarkIsJudgedByAllOfItsBytes) {
  const std::string far = padded(3 * 65536);
  struct Case {
    std::string name;
    std::string data;
    bool utf8;
  };
  const std::vector<Case> cases = {
      {"ascii alone", "PLAIN.ZIP  Plain text\r\n", false},
      {"letters and an emoji", "CAF\xC3\x89.ZIP  Caf\xC3\xA9 \xF0\x9F\x98\x80\r\n", true},
      {"box art of code page 437", "\xC9\xCD\xBB\r\n\xBA \xB0\xB1\xB2 \xBA\r\n", false},
      {"well-formed at first, broken far on", "\xC4\xBF box\r\n" + far + "\xCD\xCD\r\n", false},
      {"broken only after ctrl-z", "\xC4\xBF box\r\n" + far + "\x1A\xCD\xCD", true},
      {"first character far on", far + "\xE2\x80\x93\r\n", true},
      {"first character far on, broken after it", far + "\xE2\x80\x93\r\n" + far + "\xFF", false},
      {"a character across the first two buffers", padded(65535) + "\xC3\xA9 ok\r\n", true},
      {"a lead byte ending the first buffer, broken after it", padded(65535) + "\xC3 no\r\n", false},
      {"a character cut short by the end", "caf\xC3\xA9 \xE2\x82", false},
      {"a character cut short by ctrl-z", "caf\xC3\xA9 \xE2\x82\x1A\xAC", false},
      {"a surrogate", "\xED\xA0\x80\r\n", false},
      {"an overlong form", "\xC0\xAE\r\n", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80\r\n", false},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t(1) << 20, std::size_t(7)}) {
      testing::StringSource source(c.data, chunk);
      LineReader reader(source);
      std::string_view line;
      bool seen_high = false;
      while (reader.next(line)) {
        const bool high = std::any_of(line.begin(), line.end(), [](char b) { return (b & 0x80) != 0; });
        // Settled before such a line is used, and never changed after.
        if (high || seen_high) {
          EXPECT_EQ(reader.utf8(), c.utf8) << c.name;
        }
        seen_high = seen_high || high;
      }
      EXPECT_EQ(reader.utf8(), c.utf8) << c.name << " (" << chunk << " bytes a read)";
      EXPECT_FALSE(reader.marked()) << c.name;
    }
  }
}

TEST(LineReader, JudgingByContentCanBeLeftToTheMarkOrToTheRun) {
  const std::string utf8 = "Caf\xC3\xA9\r\n";
  const std::string art = "\xC9\xCD\xBB\r\n";
  auto judged = [](const std::string& data, Utf8Detection detection, bool ahead = true) {
    testing::StringSource source(data, 1 << 20, ahead);
    LineReader reader(source, detection);
    std::string line;
    while (reader.next(line)) {
    }
    return reader.utf8();
  };
  EXPECT_FALSE(judged(utf8, Utf8Detection::mark_only));
  EXPECT_TRUE(judged(art, Utf8Detection::always));
  // A source that cannot be read ahead is judged by what it brought: here
  // all of it, in the first buffer.
  EXPECT_TRUE(judged(utf8, Utf8Detection::by_content, false));
  EXPECT_FALSE(judged(art, Utf8Detection::by_content, false));
}

TEST(LineReader, Utf8CharactersCountOnceForTheCutAndAcrossReads) {
  std::string e_acute;
  for (int i = 0; i < 300; ++i) e_acute += "\xC3\xA9";
  // 255 characters, not 255 bytes, and the rest of the line skipped; with
  // the mark or without.
  for (const std::string start : {"", "\xEF\xBB\xBF"}) {
    EXPECT_EQ(lines_of(start + e_acute + "\r\nnext"), (Lines{e_acute.substr(0, 510), "next"}));
  }
  // A line that begins in ASCII and whose first character beyond ASCII the
  // next fill of the 64 KiB buffer brings is still cut in characters.
  std::string data = padded(65536 - 100) + "\n" + std::string(99, 'b') + e_acute + "\n";
  Lines lines = lines_of(data);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), std::string(99, 'b') + e_acute.substr(0, 2 * 156));
}

// A run in UTF-8 cuts lines at 255 characters, not bytes, never inside a
// character, and leaves a file with a byte-order mark as it is.
TEST(LineReader, InAUtf8RunLinesAreCutAt255Characters) {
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
      EXPECT_EQ(lines_of(c.data, chunk, Utf8Detection::always), c.lines) << c.name << " (" << chunk << " bytes a read)";
    }
  }
}

}  // namespace
}  // namespace talvo::text
