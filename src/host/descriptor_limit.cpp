#include "host/descriptor_limit.h"

#include <sys/resource.h>

namespace talvo::host {

void raise_descriptor_limit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  // Where it cannot be raised, the run goes on with what it has and tells
  // each page it cannot stage.
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace talvo::host
