// The line reader against a plain model of the text-file rules, on any bytes,
// read back in chunks of any size. The first input byte picks the chunk size
// and how many 4 KiB blocks of filler come first, so that inputs also reach
// past the first buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/utf8.h"
#include "support/string_source.h"
#include "support/utf8_check.h"
#include "text/helpers.h"
#include "text/line_reader.h"

namespace {

// The rules written out plainly, on the whole file at once.
// Bytes of the first 255 characters of a UTF-8 line, a byte that begins no
// well-formed character counting as one.
std::size_t utf8_cut(const std::string& line) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < talvo::text::kMaxText && at < line.size(); ++n) {
    at += std::max<std::size_t>(talvo::text::utf8_sequence(std::string_view(line).substr(at)).length, 1);
  }
  return at;
}

// The file is UTF-8 in a UTF-8 run, with the byte-order mark, or when all of
// it up to Ctrl-Z is well-formed UTF-8 with a byte beyond ASCII.
bool model_utf8(std::string data, bool utf8_run) {
  std::size_t z = data.find('\x1a');
  if (z != std::string::npos) data.resize(z);
  if (utf8_run || data.starts_with("\xEF\xBB\xBF")) return true;
  const bool beyond_ascii = std::any_of(data.begin(), data.end(), [](char b) { return (b & 0x80) != 0; });
  return beyond_ascii && talvo::testing::is_well_formed_utf8(data);
}

std::vector<std::string> model_lines(std::string data, bool utf8) {
  std::size_t z = data.find('\x1a');
  if (z != std::string::npos) data.resize(z);
  // A byte-order mark at the start is skipped, the text after it as it is.
  if (data.starts_with("\xEF\xBB\xBF")) data.erase(0, 3);
  // A line ends at CR LF, a lone CR or a lone LF.
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t end = data.find_first_of("\r\n", i);
    bool ended = end != std::string::npos;
    std::string line = data.substr(i, ended ? end - i : std::string::npos);
    line.resize(utf8 ? utf8_cut(line) : std::min(line.size(), talvo::text::kMaxText));
    lines.push_back(line);
    if (!ended) break;
    i = end + 1;
    if (data[end] == '\r' && i < data.size() && data[i] == '\n') ++i;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  // Reads of one byte, of sizes around the line limit and the buffer size,
  // and of everything at once.
  static constexpr std::size_t kChunks[16] = {1,   2,    3,    7,     64,    254,   255,   256,
                                              257, 1000, 4096, 65535, 65536, 65537, 99999, 1 << 20};
  const std::size_t filler_blocks = bytes[0] >> 4;  // 0 to 15: up to 60 KiB of filler
  // Tiny reads through 60 KiB of filler would only slow the search down.
  const std::size_t chunk = std::max<std::size_t>(kChunks[bytes[0] & 0x0F], filler_blocks > 0 ? 255 : 1);
  std::string data(filler_blocks * 4096, 'x');
  if (filler_blocks > 0) data[100] = (bytes[0] & 1) ? '\r' : '\n';
  data.append(reinterpret_cast<const char*>(bytes + 1), size - 1);

  talvo::testing::StringSource source(data, chunk);
  // Inputs of odd length read as a run in UTF-8 does; the others are judged
  // by their bytes. A UTF-8 file's lines are cut at 255 characters, not
  // bytes.
  const bool utf8_run = size % 2 == 1;
  const bool utf8 = model_utf8(data, utf8_run);
  talvo::text::LineReader reader(source, utf8_run ? talvo::text::Utf8Detection::always
                                                  : talvo::text::Utf8Detection::by_content);
  std::vector<std::string> got;
  std::string line;
  while (reader.next(line)) {
    got.push_back(line);
    if (got.size() > data.size() + 1) std::abort();  // a reader that never ends
  }
  if (got != model_lines(data, utf8)) std::abort();
  if (reader.utf8() != utf8) std::abort();
  return 0;
}
