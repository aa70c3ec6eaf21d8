#include "text/utf8_output.h"

#include "text/ascii.h"
#include "text/utf8.h"

namespace talvo::text {

const CodePage& cp437() {
  static const CodePage page = [] {
    std::string error;
    return CodePage::open("CP437", error).value_or(CodePage::unknown());
  }();
  return page;
}

Utf8Output::Utf8Output(std::unique_ptr<host::Output> target) : Utf8Output(std::move(target), cp437()) {}

Utf8Output::Utf8Output(std::unique_ptr<host::Output> target, CodePage from)
    : target_(std::move(target)), from_(std::move(from)) {}

void Utf8Output::write_out(std::string_view bytes) {
  if (utf8_in_ || from_.is_utf8()) return write_utf8(bytes);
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

// UTF-8 goes out as it is, but for bytes that begin no well-formed
// character. A character cut between two writes is held back until its rest
// comes, so that it is not taken for two bad bytes.
void Utf8Output::write_utf8(std::string_view bytes) {
  if (unfinished_.empty() && is_ascii(bytes)) {
    target_->write(bytes);
    return;
  }
  std::string joined;
  if (!unfinished_.empty()) {
    joined = unfinished_ + std::string(bytes);
    unfinished_.clear();
    bytes = joined;
  }
  const std::size_t held = unfinished_character(bytes);
  unfinished_.assign(bytes.substr(bytes.size() - held));
  bytes.remove_suffix(held);
  converted_.clear();
  append_well_formed_utf8(converted_, bytes);
  target_->write(converted_);
}

void Utf8Output::take_utf8(bool utf8) {
  if (!utf8 && !from_.is_utf8()) flush_unfinished();
  utf8_in_ = utf8;
}

// A character still unfinished has no rest to come.
void Utf8Output::flush_unfinished() {
  if (!unfinished_.empty()) {
    converted_.clear();
    append_well_formed_utf8(converted_, unfinished_);
    unfinished_.clear();
    target_->write(converted_);
  }
}

bool Utf8Output::close() {
  flush_unfinished();
  return target_->close();
}

}  // namespace talvo::text
