/*
 * Passes text to the C stream by length, so it needs no terminating null.
 */
#include "host/stream_console.h"

namespace talvo::host {

void StreamConsole::write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream_);
}

}  // namespace talvo::host
