#include "text/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "text/byte_blocks.h"
#include "text/columns.h"
#include "text/helpers.h"

namespace talvo::text {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCtrlZ = 0x1A;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineReader::LineReader(host::ByteSource& source, Utf8Detection detection)
    : source_(source), buffer_(new char[kBufferSize]) {
  // Without judging by content, the mark alone can change the encoding.
  settled_ = detection != Utf8Detection::by_content;
  utf8_ = detection == Utf8Detection::always;
}

bool LineReader::read_more() {
  long got = source_.read(buffer_.get() + len_, kBufferSize - len_);
  if (got <= 0) {
    // A source that cannot say why still failed.
    if (got < 0) error_ = source_.error() != 0 ? source_.error() : EIO;
    eof_ = true;
    return false;
  }
  len_ += static_cast<std::size_t>(got);
  read_ += static_cast<std::uint64_t>(got);
  return true;
}

// Refills the buffer; false when nothing more comes.
bool LineReader::fill() {
  if (eof_) return false;
  do {
    pos_ = 0;
    len_ = 0;
    // The first fill reads until the buffer is full or the file ends, even
    // from a pipe: the mark takes three bytes, which a pipe may bring one at
    // a time, and a read error within the first buffer is known before its
    // first line is used.
    while (read_more() && !started_ && len_ < kBufferSize) {
    }
    // Ctrl-Z ends the file wherever it stands.
    if (void* z = std::memchr(buffer_.get(), kCtrlZ, len_)) {
      len_ = static_cast<std::size_t>(static_cast<char*>(z) - buffer_.get());
      eof_ = true;
    }
    if (!started_) {
      started_ = true;
      if (std::string_view(buffer_.get(), len_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        pos_ = kByteOrderMark.size();
        utf8_ = marked_ = settled_ = true;
      }
    }
    if (!settled_) judge(std::string_view(buffer_.get() + pos_, len_ - pos_));
  } while (pos_ >= len_ && !eof_);
  return pos_ < len_;
}

void LineReader::judge(std::string_view fresh) {
  judge_.take(fresh);
  if (eof_) judge_.end();
  if (!judge_.high()) return;
  settled_ = true;
  if (!judge_.broken() && !eof_) judge_ahead();
  utf8_ = !judge_.broken() && judge_.multibyte();
}

void LineReader::judge_ahead() {
  // A buffer of its own, for this once: the lines of the buffer at hand are
  // still to be handed out.
  std::unique_ptr<char[]> ahead(new char[kBufferSize]);
  for (std::uint64_t at = read_;;) {
    const long got = source_.read_ahead(at, ahead.get(), kBufferSize);
    // Where the rest cannot be read ahead, what was seen decides.
    if (got < 0) return;
    std::string_view piece(ahead.get(), static_cast<std::size_t>(got));
    const std::size_t z = piece.find(kCtrlZ);
    judge_.take(piece.substr(0, z));
    if (got == 0 || z != std::string_view::npos) break;
    if (judge_.broken()) return;
    at += static_cast<std::uint64_t>(got);
  }
  judge_.end();
}

std::size_t LineReader::line_end() const {
  // A block at a time: every line of every list is looked through.
  auto line_ends = [](ByteBlock b) { return (b == block_of(kCR)) | (b == block_of(kLF)); };
  const char* buffer = buffer_.get();
  return static_cast<std::size_t>(find_flagged(buffer, buffer + pos_, buffer + len_, line_ends, 'a') - buffer);
}

void LineReader::pass_line_end(std::size_t end) {
  after_cr_ = buffer_[end] == kCR;
  pos_ = end + 1;
}

bool LineReader::next(std::string_view& line) {
  if (after_cr_) {
    after_cr_ = false;
    if (!at_end() && buffer_[pos_] == kLF) ++pos_;
  }
  if (at_end()) return false;
  std::size_t limit = line_limit();
  std::size_t end = line_end();
  if (end < len_ || eof_) {
    // Nearly every line is whole in the buffer.
    line = std::string_view(buffer_.get() + pos_, std::min(end - pos_, limit));
    if (end < len_) {
      pass_line_end(end);
    } else {
      pos_ = end;
    }
  } else {
    spill_.clear();
    for (;;) {
      spill_.append(buffer_.get() + pos_, std::min(end - pos_, limit - spill_.size()));
      if (end < len_) {
        pass_line_end(end);
        break;
      }
      pos_ = end;
      if (at_end()) break;  // the last line, without a line end
      limit = line_limit();  // the new buffer may have settled the encoding
      end = line_end();
    }
    line = spill_;
  }
  if (utf8_ && line.size() > kMaxText) line = line.substr(0, utf8_characters(line, kMaxText));
  return true;
}

bool LineReader::next(std::string& line) {
  std::string_view view;
  if (!next(view)) {
    line.clear();
    return false;
  }
  line.assign(view);
  return true;
}

}  // namespace talvo::text
