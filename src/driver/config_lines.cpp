#include "driver/config_lines.h"

#include "text/helpers.h"

namespace talvo::driver {

bool ConfigLines::next() {
  if (!ahead_.empty()) {
    line_.swap(ahead_.front());
    ahead_.pop_front();
  } else if (!reader_.next(line_)) {
    return false;
  }
  ++number_;
  line_.erase(0, line_.size() - text::delspace(line_).size());
  return true;
}

bool ConfigLines::peek(std::size_t i, const std::string*& line) {
  while (ahead_.size() <= i) {
    ahead_.emplace_back();
    if (!reader_.next(ahead_.back())) {
      ahead_.pop_back();
      return false;
    }
  }
  line = &ahead_[i];
  return true;
}

}  // namespace talvo::driver
