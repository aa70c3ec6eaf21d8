#include "host/utf8_output.h"

#include "host/ascii.h"

namespace talvo::host {

const CodePage& cp437() {
  static const CodePage page = [] {
    std::string error;
    return CodePage::open("CP437", error).value_or(CodePage::unknown());
  }();
  return page;
}

std::string cp437_to_utf8(std::string_view bytes) { return cp437().to_utf8(bytes); }

Utf8Output::Utf8Output(std::unique_ptr<Output> target) : Utf8Output(std::move(target), cp437()) {}

Utf8Output::Utf8Output(std::unique_ptr<Output> target, CodePage from)
    : target_(std::move(target)), from_(std::move(from)) {}

void Utf8Output::write(std::string_view bytes) {
  // Most of a listing is plain ASCII: pass such pieces through untouched
  // where the code page keeps ASCII.
  if (from_.keeps_ascii() && is_ascii(bytes)) {
    target_->write(bytes);
    return;
  }
  converted_.clear();
  from_.append_utf8(converted_, bytes);
  target_->write(converted_);
}

bool Utf8Output::close() { return target_->close(); }

}  // namespace talvo::host
