#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/output.h"

namespace talvo::bench {

// An output that keeps nothing and counts what it was given.
class NullOutput : public host::Output {
 public:
  void write_out(std::string_view bytes) override { bytes_ += bytes.size(); }
  bool close() override { return true; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
};

// A FILES.BBS of entries names FILE0000.ZIP, FILE0001.ZIP, ... with
// descriptions of varied lengths, CR LF line ends.
std::string sample_files_bbs(int entries);

// A description of about the given length, in words.
std::string sample_description(std::size_t length, unsigned seed);

}  // namespace talvo::bench
