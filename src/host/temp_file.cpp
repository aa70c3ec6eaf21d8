#include "host/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

namespace talvo::host {

namespace {

constexpr const char* kDefaultDir = "/tmp";

TempFile make_in(std::string dir) {
  TempFile made;
  made.dir = std::move(dir);
  made.fd = open(made.dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (made.fd >= 0) return made;
  // A file system without unnamed files: a named one, removed at once.
  std::string name = made.dir + "/.talvo-XXXXXX";
  made.fd = mkostemp(name.data(), O_CLOEXEC);
  if (made.fd >= 0) {
    unlink(name.c_str());
  } else {
    made.error = errno;
  }
  return made;
}

}  // namespace

std::string temp_directory() {
  const char* env = std::getenv("TMPDIR");
  return env != nullptr && *env != '\0' ? env : kDefaultDir;
}

TempFile make_unnamed_temp_file() {
  std::string dir = temp_directory();
  // A TMPDIR that names nothing is a slip of the setup, not a reason to fail
  // the run; one that exists but cannot be written is told as it is.
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 && errno == ENOENT) {
    TempFile made = make_in(kDefaultDir);
    made.missing_dir = dir;
    return made;
  }
  return make_in(dir);
}

int unnamed_temp_file() { return make_in(temp_directory()).fd; }

}  // namespace talvo::host
