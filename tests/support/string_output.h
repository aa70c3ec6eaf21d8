#pragma once
#include <string>

#include "host/output.h"

namespace talvo::testing {

// An output that keeps what is written to it.
class StringOutput : public host::Output {
 public:
  void write_out(std::string_view bytes) override { text.append(bytes); }
  bool close() override { return true; }
  std::string text;
};

}  // namespace talvo::testing
