/*
 * Ignores two signals, then fills each gap among descriptors 0 to 2.
 */
#include "host/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace talvo::host {

void guard_standard_streams() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    int null = open("/dev/null", O_RDONLY);
    // open takes the lowest free number, usually fd itself, which must then stay open.
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

}  // namespace talvo::host
