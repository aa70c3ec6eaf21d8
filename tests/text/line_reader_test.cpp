#include "text/line_reader.h"

#include <gtest/gtest.h>

#include "support/string_source.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace talvo::text {
namespace {

std::vector<std::string> lines_of(const std::string& data, std::size_t chunk = 1 << 20) {
  testing::StringSource source(data, chunk);
  LineReader reader(source);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, DosAndPosixRules) {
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
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"lone lf is a character in a dos file", "a\nb\r\nc", {"a\nb", "c"}},
      {"ctrl-z ends the file", "a\r\nb\x1a" "c\r\n", {"a", "b"}},
      {"lf-only file", "a\nb\n\nc", {"a", "b", "", "c"}},
      {"nul bytes are characters", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
      {"high bytes kept", "\xb0\xb1\xdb\r\n", {"\xb0\xb1\xdb"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines_of(c.data), c.lines) << c.name;
    EXPECT_EQ(lines_of(c.data, 1), c.lines) << c.name << " (one byte a read)";
  }
}

TEST(LineReader, CutsLongLinesAt255AndSkipsTheRest) {
  std::string long_line(300, 'x');
  for (const std::string& end : {std::string("\r\n"), std::string("\n")}) {
    Lines lines = lines_of(long_line + end + "next" + end);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], "next");
  }
  Lines huge = lines_of(std::string(3 << 20, 'y') + "\r\nz", 4096);
  ASSERT_EQ(huge.size(), 2u);
  EXPECT_EQ(huge[0].size(), 255u);
  EXPECT_EQ(huge[1], "z");
}

TEST(LineReader, CrBeforeLfBelongsToTheLineEndInPosixFiles) {
  // A CR after the first 64 KiB does not make the file a DOS file.
  std::string data(70000, 'a');
  for (std::size_t i = 100; i < data.size(); i += 100) data[i] = '\n';
  data += "\ntail\r\nlast\n";
  Lines lines = lines_of(data, 777);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "tail");
  EXPECT_EQ(lines.back(), "last");
  EXPECT_EQ(lines_of(std::string(80000, 'b') + "\r\n").size(), 1u);
}

TEST(LineReader, ACrInTheFirst64KiBMakesItADosFile) {
  std::string data = std::string("a\rb\n") + "c\r\n";
  // The first 64 KiB holds a CR, so this is a DOS file: CR ends lines.
  EXPECT_EQ(lines_of(data), (Lines{"a", "b\nc"}));
}

}  // namespace
}  // namespace talvo::text
