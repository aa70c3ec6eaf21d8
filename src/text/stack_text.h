#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

namespace talvo::text {

// Text of a size known to be at most N bytes, put together in place and
// then appended to a string whole: one append for a run of small pieces,
// which the page and the feed write for every file. The caller keeps within
// N; every piece it adds has a bounded size.
template <std::size_t N>
class StackText {
 public:
  void add(std::string_view piece) {
    std::memcpy(data_ + size_, piece.data(), piece.size());
    size_ += piece.size();
  }
  void add(char c) { data_[size_++] = c; }
  // Where the next bytes go, for the functions that write at a pointer;
  // took() then counts them up to their end.
  char* end() { return data_ + size_; }
  void took(const char* end) { size_ = static_cast<std::size_t>(end - data_); }
  std::string_view view() const { return {data_, size_}; }

 private:
  char data_[N];
  std::size_t size_ = 0;
};

}  // namespace talvo::text
