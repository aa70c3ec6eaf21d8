#pragma once
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "host/byte_source.h"

namespace talvo::testing {

// Bytes in memory read as a file, at most chunk bytes a read (so line ends can
// be made to fall across reads), and read ahead like a regular file unless
// ahead is false (a stream that cannot be). The bytes must outlive the
// source.
class StringSource : public host::ByteSource {
 public:
  explicit StringSource(std::string_view data, std::size_t chunk = std::numeric_limits<std::size_t>::max(),
                        bool ahead = true)
      : data_(data), chunk_(chunk), ahead_(ahead) {}
  long read(char* buffer, std::size_t n) override {
    std::size_t take = std::min({n, chunk_, data_.size() - pos_});
    std::memcpy(buffer, data_.data() + pos_, take);
    pos_ += take;
    return static_cast<long>(take);
  }
  long read_ahead(std::uint64_t offset, char* buffer, std::size_t n) override {
    if (!ahead_) return -1;
    const std::size_t at = std::min<std::size_t>(offset, data_.size());
    std::size_t take = std::min({n, chunk_, data_.size() - at});
    std::memcpy(buffer, data_.data() + at, take);
    return static_cast<long>(take);
  }

 private:
  std::string_view data_;
  std::size_t chunk_;
  bool ahead_;
  std::size_t pos_ = 0;
};

}  // namespace talvo::testing
