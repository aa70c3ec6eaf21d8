#pragma once
#include <array>
#include <string>
#include <string_view>

namespace talvo::host {

// The host directory that each drive letter stands for; "/" unless --drive
// said otherwise.
class DriveMap {
 public:
  DriveMap();
  // Sets the root of a drive letter (either case). False for no letter.
  bool set(char letter, std::string root);
  const std::string& root(char letter) const;

 private:
  std::array<std::string, 26> roots_;
};

// A DOS name in host form: each backslash becomes '/', and a leading drive
// letter and colon become that drive's root. A host path comes out unchanged.
std::string map_dos_name(std::string_view name, const DriveMap& drives);

// "." and ".." steps and repeated separators of an absolute path resolved by
// text alone; a trailing '/' is kept.
std::string normalize_path(std::string_view absolute);

}  // namespace talvo::host
