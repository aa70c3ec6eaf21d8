#include "host/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/console.h"

namespace talvo::host {

namespace {
constexpr std::size_t kCopyBlock = 256 * 1024;
}

SpoolFile::SpoolFile(int fd, std::string name, Console& console) : writer_(fd, std::move(name), console) {}

SpoolFile::~SpoolFile() { ::close(writer_.fd()); }

std::unique_ptr<SpoolFile> SpoolFile::create(Console& console) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  if (pattern.back() != '/') pattern.push_back('/');
  pattern += "talvo-spool-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    console.write("Unable to write ");
    console.write(pattern);
    console.write("\n");
    return nullptr;
  }
  unlink(name.data());
  return std::unique_ptr<SpoolFile>(new SpoolFile(fd, std::string(name.data()), console));
}

bool SpoolFile::copy_to(Output& out) {
  if (!writer_.flush()) return false;
  std::vector<char> block(kCopyBlock);
  off_t at = 0;
  for (;;) {
    ssize_t n = pread(writer_.fd(), block.data(), block.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      writer_.fail();
      return false;
    }
    if (n == 0) return true;
    out.write(std::string_view(block.data(), static_cast<std::size_t>(n)));
    at += n;
  }
}

}  // namespace talvo::host
