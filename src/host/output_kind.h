#pragma once
#include <sys/stat.h>

#include <optional>
#include <string>

#include "host/output_notice.h"

namespace talvo::host {

// What an output may be written into: a file on a disk's file system, a
// FIFO, a terminal or the null device. Not a file of the kernel (procfs,
// sysfs and the like, where a write changes the running system), and not
// another device (a disk, /dev/mem, a watchdog). The names of descriptors
// open at start are the caller's to allow: whoever ran TALVO opened those.

// True for the null device (st describes it): the one device read as a
// file, empty, and written as a sink.
bool is_null_device(const struct stat& st);

// Why an output named leaf in the directory dirfd, the entry st there (null
// for a new one), is refused; nothing when it is not. Asked before the
// output is opened, since opening some devices does something already. Both
// the directory and an existing entry are judged: a file of the kernel may
// be mounted over a file elsewhere.
std::optional<OutputRefusal> kind_refusal(int dirfd, const std::string& leaf, const struct stat* st);

// The same of an output opened as fd, which is a device or a FIFO: only
// the kernel can say that a character device is a terminal.
std::optional<OutputRefusal> opened_kind_refusal(int fd);

}  // namespace talvo::host
