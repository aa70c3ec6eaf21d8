/*
 * Bytes written pass through the buffering writer_ into a file without a name; copy_to flushes
 * that buffer, then reads the file back block by block. The descriptor belongs to the SpoolFile,
 * which closes it when destroyed.
 */
#include "host/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/output_notice.h"
#include "host/temp_file.h"

namespace talvo::host {

namespace {
constexpr std::size_t kCopyBlock = 256 * 1024;
}

SpoolFile::SpoolFile(int fd, std::string name, OutputNotices& notices) : writer_(fd, std::move(name), notices) {}

SpoolFile::~SpoolFile() { ::close(writer_.fd()); }

std::unique_ptr<SpoolFile> SpoolFile::create(OutputNotices& notices) {
  // Told under the directory's name: the file itself has none.
  std::string where = temp_directory();
  int fd = unnamed_temp_file();
  if (fd < 0) {
    notices.notice({OutputNotice::Kind::write_failed, where, {}});
    return nullptr;
  }
  return std::unique_ptr<SpoolFile>(new SpoolFile(fd, where, notices));
}

bool SpoolFile::copy_to(Output& out) {
  if (!writer_.flush()) return false;
  std::vector<char> block(kCopyBlock);
  off_t at = 0;
  for (;;) {
    // pread takes its own offset and leaves the descriptor's position where the writer had it, so
    // writing can go on after a copy, and another copy starts at byte 0 again.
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
