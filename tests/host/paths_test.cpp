/*
 * Checks how a path splits into a directory prefix that a file name can be appended to and a
 * directory name for display.
 */
#include "host/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::host {
namespace {

TEST(DirectoryOfAPath, PartToAppendToAndNameToShow) {
  struct Case {
    std::string path;
    std::string part;
    std::string name;
  };
  // Without a slash, "FILES.BBS" gives an empty prefix but shows "."; the root keeps its slash in
  // both.
  const std::vector<Case> cases = {
      {"/BBS/FILES/FILES.BBS", "/BBS/FILES/", "/BBS/FILES"},
      {"FILES/FILES.BBS", "FILES/", "FILES"},
      {"FILES.BBS", "", "."},
      {"/FILES.BBS", "/", "/"},
      {"/BBS/FILES/", "/BBS/FILES/", "/BBS/FILES"},
      {"", "", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(directory_part(c.path), c.part) << c.path;
    EXPECT_EQ(directory_name(c.path), c.name) << c.path;
  }
}

}  // namespace
}  // namespace talvo::host
