#include "text/utf8_output.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talvo::text {
namespace {

// Code points of well-formed UTF-8; nullopt when the bytes are not UTF-8.
std::optional<std::size_t> count_code_points(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < utf8.size(); ++count) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    std::size_t size = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 0;
    if (size == 0 || i + size > utf8.size()) return std::nullopt;
    for (std::size_t k = 1; k < size; ++k) {
      if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) return std::nullopt;
    }
    i += size;
  }
  return count;
}

// The C library's own idea of code page 437; nullopt when it has none.
std::optional<std::string> libc_cp437_to_utf8(const std::string& in) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == iconv_t(-1)) return std::nullopt;
  std::string out(in.size() * 4, '\0');
  std::string copy = in;
  char* src = copy.data();
  std::size_t src_left = copy.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  std::size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - dst_left);
  return out;
}

struct Cp437Pair {
  std::string cp437;
  std::string utf8;
};

TEST(Utf8Cp437, ConvertsHighBytesToTheirCharacters) {
  for (const Cp437Pair& c : std::vector<Cp437Pair>{
           {"\xDA\xC4\xC4\xBF", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90"},  // ┌──┐
           {"\xB3 x \xB3", "\xE2\x94\x82 x \xE2\x94\x82"},                              // │ x │
           {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},                    // ╔═╗
           {"\xB0\xB1\xB2\xDB", "\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x96\x88"},    // ░▒▓█
           {"Caf\x82", "Caf\xC3\xA9"},                                                   // Café
           {"\x81" "ber", "\xC3\xBC" "ber"},                                             // über
           {"Espa\xA4ol", "Espa\xC3\xB1ol"},                                             // Español
           {"\x80\x90\x8E", "\xC3\x87\xC3\x89\xC3\x84"},                                 // ÇÉÄ
           {"\x9E\x9F", "\xE2\x82\xA7\xC6\x92"},                                         // ₧ƒ
           {"\xE1\xE6\xEA", "\xC3\x9F\xC2\xB5\xCE\xA9"},                                 // ßµΩ
           {"\xFE\xFF", "\xE2\x96\xA0\xC2\xA0"},                                         // ■ and no-break space
       }) {
    EXPECT_EQ(cp437().to_utf8(c.cp437), c.utf8) << c.cp437;
  }
}

TEST(Utf8Cp437, LeavesBytesBelow0x80AsTheyAre) {
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii.push_back(static_cast<char>(b));
  EXPECT_EQ(cp437().to_utf8(ascii), ascii);
  EXPECT_EQ(cp437().to_utf8("TOOLS.ZIP  1234\r\n\r\n"), "TOOLS.ZIP  1234\r\n\r\n");
  EXPECT_EQ(cp437().to_utf8(std::string("a\0b\x1A", 4)), std::string("a\0b\x1A", 4));
}

TEST(Utf8Cp437, EveryByteBecomesExactlyOneCharacter) {
  // What keeps columns aligned: n single-byte characters in, n characters out.
  std::string all;
  for (int b = 0; b < 0x100; ++b) all.push_back(static_cast<char>(b));
  std::optional<std::size_t> count = count_code_points(cp437().to_utf8(all));
  ASSERT_TRUE(count.has_value()) << "not well-formed UTF-8";
  EXPECT_EQ(*count, all.size());
}

TEST(Utf8Cp437, AgreesWithTheCLibrary) {
  if (!libc_cp437_to_utf8("A")) GTEST_SKIP() << "the C library has no CP437 converter";
  for (int b = 0x80; b < 0x100; ++b) {
    std::string byte(1, static_cast<char>(b));
    std::optional<std::string> expected = libc_cp437_to_utf8(byte);
    ASSERT_TRUE(expected.has_value()) << "byte " << b;
    EXPECT_EQ(cp437().to_utf8(byte), *expected) << "byte 0x" << std::hex << b;
  }
}

// Keeps what reaches it, and how often and with what result it was closed.
struct Received {
  std::string bytes;
  int closes = 0;
};

class RecordingOutput : public host::Output {
 public:
  RecordingOutput(Received& received, bool close_result) : received_(received), close_result_(close_result) {}
  void write_out(std::string_view bytes) override { received_.bytes.append(bytes); }
  bool close() override {
    ++received_.closes;
    return close_result_;
  }

 private:
  Received& received_;
  bool close_result_;
};

TEST(Utf8Output, ConvertsWhatIsWrittenAndKeepsLineEnds) {
  Received received;
  Utf8Output out(std::make_unique<RecordingOutput>(received, true));
  out.write("NAME.ZIP       12 ");
  out.line("\xDA\xC4\xBF Men\x9A");
  out.line("");
  out.line("plain");
  EXPECT_EQ(received.bytes, "NAME.ZIP       12 \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 Men\xC3\x9C\r\n\r\nplain\r\n");
}

TEST(Utf8Output, ClosesItsTargetAndPassesOnTheResult) {
  for (bool result : {true, false}) {
    Received received;
    Utf8Output out(std::make_unique<RecordingOutput>(received, result));
    out.line("x");
    EXPECT_EQ(out.close(), result);
    EXPECT_EQ(received.closes, 1);
  }
}

// Text of a list read as UTF-8 goes out as it is while the output is told
// so, between code page text that is converted.
TEST(Utf8Output, TakesUtf8AsItIsWhileToldSo) {
  Received received;
  Utf8Output out(std::make_unique<RecordingOutput>(received, true));
  out.write("\x82 ");  // é in code page 437
  out.take_utf8(true);
  out.write("\xE6\x97");  // 日, its last byte in the next write
  out.write("\xA5\xFF");
  out.take_utf8(false);
  out.line(" \x82");
  out.take_utf8(true);
  out.write("\xC3");  // cut short where the UTF-8 text ends
  out.take_utf8(false);
  out.write("\xB0");
  EXPECT_TRUE(out.close());
  EXPECT_EQ(received.bytes, "\xC3\xA9 \xE6\x97\xA5\xEF\xBF\xBD \xC3\xA9\r\n\xEF\xBF\xBD\xE2\x96\x91");
}

TEST(Utf8Output, FromUtf8ItKeepsCharactersWholeAcrossWritesAndReplacesBadBytes) {
  Received received;
  Utf8Output out(std::make_unique<RecordingOutput>(received, true), CodePage::utf8());
  out.write("\xE6\x97");  // 日, its last byte in the next write
  out.write("\xA5 \xFF");
  out.line("\xC3\xA9");
  out.write("\xC3");  // cut short by the end
  EXPECT_TRUE(out.close());
  EXPECT_EQ(received.bytes, "\xE6\x97\xA5 \xEF\xBF\xBD\xC3\xA9\r\n\xEF\xBF\xBD");
}

}  // namespace
}  // namespace talvo::text
