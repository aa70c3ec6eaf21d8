#pragma once
#include <string_view>

namespace talvo::host {

// Where operator messages go. Messages are written in pieces; a line ends only
// where a piece holds "\n", so a message may leave its line open for the next.
class Console {
 public:
  virtual ~Console() = default;
  virtual void write(std::string_view text) = 0;
};

}  // namespace talvo::host
