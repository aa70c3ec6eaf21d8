#pragma once
#include <cstdio>
#include <string_view>

#include "host/console.h"

namespace talvo::host {

// The operator's console: a C stream, normally the standard error.
class StreamConsole : public Console {
 public:
  explicit StreamConsole(std::FILE* stream) : stream_(stream) {}
  void write(std::string_view text) override;

 private:
  std::FILE* stream_;
};

}  // namespace talvo::host
