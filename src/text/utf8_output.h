#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "text/code_page.h"
#include "host/output.h"

namespace talvo::text {

// Code page 437, as the C library knows it (CodePage::unknown() in the
// unlikely case that it knows none).
const CodePage& cp437();

// Forwards everything written to another output, converted to UTF-8. The
// listing is laid out on single-byte characters before it gets here, so its
// columns stay aligned when counted in characters. From UTF-8 itself (or
// while take_utf8 says so), the text goes out as it is but for bytes that
// are no UTF-8 (U+FFFD each).
class Utf8Output : public host::Output {
 public:
  // From code page 437.
  explicit Utf8Output(std::unique_ptr<host::Output> target);
  Utf8Output(std::unique_ptr<host::Output> target, CodePage from);
  void write_out(std::string_view bytes) override;
  void take_utf8(bool utf8) override;
  bool close() override;

 private:
  std::unique_ptr<host::Output> target_;
  CodePage from_;
  void write_utf8(std::string_view bytes);
  void flush_unfinished();

  std::string converted_;  // reused between writes
  bool utf8_in_ = false;     // the bytes coming are UTF-8, whatever from_ is
  std::string unfinished_;  // UTF-8 only: the start of a character whose rest is still to come
};

}  // namespace talvo::text
