#pragma once
#include <sys/types.h>

#include <cstddef>

// Copying new contents into an existing file in place, so that it keeps its
// inode, owner, links and ACLs, without losing the old contents on the way:
// they are saved first, and written back when the copy fails.
namespace talvo::host {

// The changes the copy makes to the target file, each one -1 with errno set
// when it fails: the system's own, or a test's that fails where it must.
class TargetWrites {
 public:
  virtual ~TargetWrites() = default;
  virtual ssize_t pwrite(int fd, const void* data, std::size_t size, off_t at);
  virtual int ftruncate(int fd, off_t size);
  // Takes room on the disk for the first size bytes without changing the
  // file's size; EOPNOTSUPP or ENOSYS where the file system cannot.
  virtual int reserve(int fd, off_t size);
  virtual int fsync(int fd);
};

struct InPlaceCopy {
  enum class Result {
    copied,          // the target holds the new contents, on the disk
    refused,         // nothing was copied: the target holds its old contents
    restored,        // the copy failed; the old contents were written back
    restore_failed,  // the copy failed, and so did writing the old contents back
  };
  Result result = Result::copied;
  int error = 0;          // why it was refused or failed
  int restore_error = 0;  // restore_failed: why writing the old contents back failed
};

// Copies the size bytes of data_fd into target_fd (any open file of the
// target, even one opened for writing only) in place. Before the target is
// touched, its old contents are saved in a file without a name under TMPDIR
// and room for the new contents is taken: reserved where the file system can,
// else by writing zeros past the old end, which is cut off again when that
// fails. Either failing refuses the copy. Once the copy has begun, any
// failure writes the old contents back over what was copied and cuts the
// file to its old size. A SIGKILL or a power loss during the copy can still
// leave it part written.
InPlaceCopy copy_in_place(int data_fd, off_t size, int target_fd, TargetWrites& writes);
InPlaceCopy copy_in_place(int data_fd, off_t size, int target_fd);

}  // namespace talvo::host
