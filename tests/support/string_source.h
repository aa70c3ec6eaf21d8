#pragma once
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "host/byte_source.h"

namespace talvo::testing {

// Bytes in memory read as a file, at most chunk bytes a read (so line ends can
// be made to fall across reads). The bytes must outlive the source.
class StringSource : public host::ByteSource {
 public:
  explicit StringSource(std::string_view data, std::size_t chunk = std::numeric_limits<std::size_t>::max())
      : data_(data), chunk_(chunk) {}
  long read(char* buffer, std::size_t n) override {
    std::size_t take = std::min({n, chunk_, data_.size() - pos_});
    std::memcpy(buffer, data_.data() + pos_, take);
    pos_ += take;
    return static_cast<long>(take);
  }

 private:
  std::string_view data_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

}  // namespace talvo::testing
