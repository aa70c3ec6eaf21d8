#include "text/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/utf8.h"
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

LineReader::LineReader(host::ByteSource& source, const host::CodePage* run_page)
    : source_(source),
      run_page_(run_page),
      utf8_text_(run_page != nullptr && run_page->is_utf8()),
      buffer_(new char[kBufferSize]) {}

bool LineReader::read_more() {
  long got = source_.read(buffer_.get() + len_, kBufferSize - len_);
  if (got <= 0) {
    // A source that cannot say why still failed.
    if (got < 0) error_ = source_.error() != 0 ? source_.error() : EIO;
    eof_ = true;
    return false;
  }
  len_ += static_cast<std::size_t>(got);
  return true;
}

// Refills the buffer; false when nothing more comes.
bool LineReader::fill() {
  if (eof_) return false;
  do {
    pos_ = 0;
    std::memcpy(buffer_.get(), unfinished_, unfinished_size_);
    len_ = unfinished_size_;
    unfinished_size_ = 0;
    const std::size_t fresh = len_;
    // The first fill reads until the buffer is full or the file ends, even
    // from a pipe: the mark takes three bytes, which a pipe may bring one at
    // a time, and a read error within the first buffer is known before its
    // first line is used.
    while (read_more() && !started_ && len_ < kBufferSize) {
    }
    // Ctrl-Z ends the file wherever it stands.
    if (void* z = std::memchr(buffer_.get() + fresh, kCtrlZ, len_ - fresh)) {
      len_ = static_cast<std::size_t>(static_cast<char*>(z) - buffer_.get());
      eof_ = true;
    }
    std::size_t text_start = 0;
    if (!started_) {
      started_ = true;
      if (std::string_view(buffer_.get(), len_).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text_start = kByteOrderMark.size();
        utf8_ = run_page_ != nullptr && !utf8_text_;
        if (!utf8_) pos_ = text_start;
      }
    }
    if (utf8_) {
      std::string_view text(buffer_.get() + text_start, len_ - text_start);
      if (!eof_) {
        unfinished_size_ = host::unfinished_character(text);
        std::memcpy(unfinished_, text.data() + text.size() - unfinished_size_, unfinished_size_);
        text.remove_suffix(unfinished_size_);
      }
      // Never longer than the UTF-8 it comes from, so it fits where that was.
      len_ = run_page_->from_utf8(text, buffer_.get());
    }
  } while (pos_ >= len_ && !eof_);
  return pos_ < len_;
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
  // In UTF-8 a line of 255 characters may take four bytes each; it is cut
  // to 255 characters once it is whole.
  const std::size_t limit = utf8_text_ ? 4 * kMaxText : kMaxText;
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
      end = line_end();
    }
    line = spill_;
  }
  if (utf8_text_ && line.size() > kMaxText) line = line.substr(0, utf8_characters(line, kMaxText));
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
