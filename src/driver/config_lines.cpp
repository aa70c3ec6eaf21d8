#include "driver/config_lines.h"

#include "text/helpers.h"

namespace talvo::driver {

bool ConfigLines::next() {
  if (!peeked_.empty()) {
    line_.swap(peeked_.front());
    peeked_.pop_front();
  } else if (!reader_.next(line_)) {
    return false;
  }
  ++number_;
  line_.erase(0, line_.size() - text::delspace(line_).size());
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
