#include "host/output/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "host/descriptor_sink.h"
#include "support/e2e.h"
#include "support/notice_recorder.h"
#include "support/string_output.h"

namespace talvo::host {
namespace {

// A file written through write() as it comes, that also offers its
// descriptor to the kernel's copy; counts what came through write().
class FileSink : public Output, public DescriptorSink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  void write_out(std::string_view bytes) override {
    written += bytes.size();
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  bool close() override { return true; }
  int sink_descriptor() override { return fd_; }

  std::size_t written = 0;

 private:
  int fd_;
};

// More than the spool's buffer, in a pattern that shows a byte out of place.
std::string spooled_bytes() {
  std::string bytes;
  for (std::size_t i = 0; i < 700000; ++i) bytes.push_back(static_cast<char>(i % 251));
  return bytes;
}

// Whether the kernel copies between two files of the temporary directory
// here: where it cannot, only the fallback can be seen.
bool kernel_copies(const testing::TempDir& dir) {
  std::string from_path = dir / "probe-from";
  std::string to_path = dir / "probe-to";
  dir.write("probe-from", "x");
  int from = open(from_path.c_str(), O_RDONLY | O_CLOEXEC);
  int to = open(to_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  bool copies = from >= 0 && to >= 0 && copy_file_range(from, nullptr, to, nullptr, 1, 0) == 1;
  close(from);
  close(to);
  return copies;
}

// The spool's bytes land between what was written before and after the
// copy, whichever way they go: by the kernel into a plain file, through
// write() where the kernel refuses (a file open for appending), and through
// write() into an output that has no descriptor.
TEST(SpoolFile, CopiesEverythingInPlaceByTheKernelOrThroughWrites) {
  testing::TempDir dir;
  testing::NoticeRecorder notices;
  const std::string body = spooled_bytes();
  const bool by_kernel = kernel_copies(dir);

  struct Case {
    const char* name;
    int flags;
    bool kernel_may_copy;
  };
  for (const Case& c : {Case{"plain", O_WRONLY | O_CREAT | O_TRUNC, true},
                        Case{"appending", O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, false}}) {
    std::unique_ptr<SpoolFile> spool = SpoolFile::create(notices);
    ASSERT_NE(spool, nullptr);
    spool->write(body.substr(0, 100));
    spool->write(body.substr(100));
    std::string path = dir / c.name;
    int fd = open(path.c_str(), c.flags | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    FileSink sink(fd);
    sink.write("before|");
    EXPECT_TRUE(spool->copy_to(sink)) << c.name;
    sink.write("|after");
    close(fd);
    EXPECT_TRUE(dir.read(c.name) == "before|" + body + "|after") << c.name;
    const std::size_t around = std::string("before||after").size();
    if (c.kernel_may_copy && by_kernel) {
      EXPECT_EQ(sink.written, around) << c.name;
    } else {
      EXPECT_EQ(sink.written, around + body.size()) << c.name;
    }
  }

  std::unique_ptr<SpoolFile> spool = SpoolFile::create(notices);
  ASSERT_NE(spool, nullptr);
  spool->write(body);
  testing::StringOutput text;
  EXPECT_TRUE(spool->copy_to(text));
  EXPECT_TRUE(text.text == body);
  EXPECT_EQ(notices.told, testing::RecordedNotices{});
}

}  // namespace
}  // namespace talvo::host
