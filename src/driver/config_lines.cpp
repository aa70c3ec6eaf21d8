/*
 * Hands out the configuration's lines one at a time; lines read ahead wait in a queue that is
 * emptied before the reader is asked again.
 */
#include "driver/config_lines.h"

namespace talvo::driver {

std::string_view unindented(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return line.substr(at);
}

bool ConfigLines::next() {
  if (!peeked_.empty()) {
    line_.swap(peeked_.front());
    peeked_.pop_front();
  } else if (!reader_.next(line_)) {
    return false;
  }
  ++number_;
  // Cuts the indent: of "  /A", 4 long, 2 characters remain, so the first 2 go.
  line_.erase(0, line_.size() - unindented(line_).size());
  return true;
}

bool ConfigLines::peek(std::size_t i, const std::string*& line) {
  while (peeked_.size() <= i) {
    peeked_.emplace_back();
    if (!reader_.next(peeked_.back())) {
      peeked_.pop_back();
      return false;
    }
  }
  line = &peeked_[i];
  return true;
}

}  // namespace talvo::driver
