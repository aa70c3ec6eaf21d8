#pragma once
#include "host/output.h"

namespace talvo::host {

// An output whose bytes go into a file descriptor at its offset, so that the
// kernel can copy another file into it (copy_file_range) without the bytes
// passing through TALVO: the page's body goes so from its spool.
class DescriptorSink {
 public:
  // The descriptor that takes the output's next bytes, what the output
  // buffered written out first; bytes put into it at its offset come before
  // whatever is written into the output after. -1 when the output takes no
  // more bytes (closed, or a write failed).
  virtual int sink_descriptor() = 0;

 protected:
  ~DescriptorSink() = default;
};

// out as a DescriptorSink; null when it is none.
inline DescriptorSink* descriptor_sink(Output& out) { return dynamic_cast<DescriptorSink*>(&out); }

}  // namespace talvo::host
