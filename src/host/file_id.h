#pragma once
#include <sys/stat.h>

#include <compare>
#include <cstdint>
#include <string>

namespace talvo::host {

// A file's identity: its device and inode, the same whatever name, letter
// case or link leads to it.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileId&) const = default;
};

inline FileId file_id(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// "device:inode", for keys that mix identities with other text.
inline std::string to_text(FileId id) { return std::to_string(id.device) + ":" + std::to_string(id.inode); }

}  // namespace talvo::host
