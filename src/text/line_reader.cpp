#include "text/line_reader.h"

#include <cerrno>
#include <cstring>

#include "text/helpers.h"

namespace talvo::text {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCtrlZ = 0x1A;
}  // namespace

LineReader::LineReader(host::ByteSource& source)
    : source_(source), buffer_(new char[kBufferSize]) {}

// Refills the buffer; false when nothing more comes.
bool LineReader::fill() {
  if (eof_) return false;
  pos_ = 0;
  len_ = 0;
  // Keep reading until the buffer is full or the source ends, so that the mode
  // test below sees the whole first 64 KiB even from a pipe.
  while (len_ < kBufferSize) {
    long got = source_.read(buffer_.get() + len_, kBufferSize - len_);
    if (got <= 0) {
      // A source that cannot say why still failed.
      if (got < 0) error_ = source_.error() != 0 ? source_.error() : EIO;
      eof_ = true;
      break;
    }
    len_ += static_cast<std::size_t>(got);
    if (mode_known_) break;
  }
  // Ctrl-Z ends the file wherever it stands.
  if (void* z = std::memchr(buffer_.get(), kCtrlZ, len_)) {
    len_ = static_cast<std::size_t>(static_cast<char*>(z) - buffer_.get());
    eof_ = true;
  }
  if (!mode_known_) {
    mode_known_ = true;
    lf_mode_ = std::memchr(buffer_.get(), kCR, len_) == nullptr &&
               std::memchr(buffer_.get(), kLF, len_) != nullptr;
  }
  return len_ > 0;
}

bool LineReader::at_end() { return pos_ >= len_ && !fill(); }

bool LineReader::next(std::string& line) {
  line.clear();
  if (at_end()) return false;
  const char end_char = lf_mode_ ? kLF : kCR;
  bool pending_cr = false;  // LF mode: a CR that may belong to the line end
  for (;;) {
    if (at_end()) break;
    const char* start = buffer_.get() + pos_;
    std::size_t avail = len_ - pos_;
    const void* hit = std::memchr(start, end_char, avail);
    std::size_t take = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - start) : avail;
    if (take > 0) {
      if (pending_cr) {
        if (line.size() < kMaxText) line.push_back(kCR);
        pending_cr = false;
      }
      std::size_t keep = take;
      if (lf_mode_ && start[take - 1] == kCR) {
        --keep;
        pending_cr = true;
      }
      std::size_t room = kMaxText - line.size();
      line.append(start, keep < room ? keep : room);
    }
    pos_ += take;
    if (!hit) continue;
    ++pos_;  // the line end itself
    if (!lf_mode_ && !at_end() && buffer_[pos_] == kLF) ++pos_;
    return true;
  }
  if (pending_cr && line.size() < kMaxText) line.push_back(kCR);
  return true;
}

}  // namespace talvo::text
