#include "host/output/fd_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/e2e.h"
#include "support/notice_recorder.h"

namespace talvo::host {
namespace {

// Pieces of every size around the buffer's edge, and one larger than the
// buffer, reach the file whole and in order.
TEST(FdWriterPieces, PiecesAroundTheBufferEdgeArriveInOrder) {
  testing::TempDir dir;
  testing::NoticeRecorder notices;
  std::string path = dir / "out";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    FdWriter writer(fd, "out", notices);
    unsigned char next = 0;
    for (std::size_t size : {std::size_t{100}, std::size_t{262044}, std::size_t{36}, std::size_t{1}, std::size_t{262144},
                             std::size_t{0}, std::size_t{700000}, std::size_t{262143}, std::size_t{2}}) {
      std::string piece;
      for (std::size_t i = 0; i < size; ++i) piece.push_back(static_cast<char>(next++ % 251));
      writer.write(piece);
      expected += piece;
    }
    ASSERT_TRUE(writer.flush());
  }
  close(fd);
  EXPECT_TRUE(dir.read("out") == expected);
  EXPECT_EQ(notices.told, testing::RecordedNotices{});
}

}  // namespace
}  // namespace talvo::host
