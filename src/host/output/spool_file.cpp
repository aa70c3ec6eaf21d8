#include "host/output/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "host/descriptor_sink.h"
#include "host/output_notice.h"
#include "host/temp_file.h"

namespace talvo::host {

namespace {

constexpr std::size_t kCopyBlock = 256 * 1024;

// Copies the file from from's offset at to its end into to at to's offset,
// by the kernel; at moves on past what was copied. False when the kernel
// stops short: it cannot copy between these files (another file system on
// an older kernel, a pipe, a file open for appending) or it met an error.
// The rest then goes through TALVO from at, which tells a real error on the
// side where it is.
bool kernel_copy(int from, loff_t& at, int to) {
  constexpr std::size_t kMost = std::size_t{1} << 30;
  for (;;) {
    ssize_t n = copy_file_range(from, &at, to, nullptr, kMost, 0);
    if (n > 0) continue;
    if (n == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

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
  loff_t at = 0;
  if (DescriptorSink* sink = descriptor_sink(out)) {
    int to = sink->sink_descriptor();
    if (to >= 0 && kernel_copy(writer_.fd(), at, to)) return true;
  }
  std::vector<char> block(kCopyBlock);
  for (;;) {
    ssize_t n = pread(writer_.fd(), block.data(), block.size(), static_cast<off_t>(at));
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
