#pragma once
#include <sys/stat.h>

#include <string>

// What the files of the POSIX file system share.
namespace talvo::host {

inline bool has_nul(const std::string& s) { return s.find('\0') != std::string::npos; }

// A directory's identity, to know a new file by.
inline std::string text_key(const struct stat& dir) {
  return std::to_string(dir.st_dev) + ":" + std::to_string(dir.st_ino);
}

}  // namespace talvo::host
