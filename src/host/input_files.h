#pragma once
#include <sys/stat.h>

#include <set>

#include "host/file_id.h"

namespace talvo::host {

// The regular files a run has opened for reading (the configuration, FILES.BBS
// lists, included files, area files), by device and inode: an output must
// never replace one of them, whatever name, letter case or link leads to it.
class InputFiles {
 public:
  // Notes the file open on fd when it is a regular file.
  void record(int fd);
  bool holds(const struct stat& st) const;

 private:
  std::set<FileId> ids_;
};

}  // namespace talvo::host
