#pragma once
#include <sys/stat.h>

#include <string>

#include "host/file_id.h"

// What the files of the POSIX file system share.
namespace talvo::host {

inline bool has_nul(const std::string& s) { return s.find('\0') != std::string::npos; }

// A file's identity as a key among the outputs' keys: a regular file is
// known by its own, a new file by its directory's and its name.
inline std::string text_key(const struct stat& st) { return to_text(file_id(st)); }

}  // namespace talvo::host
