/*
 * Checks by table how DOS names become host paths, how absolute paths are tidied, and how a
 * DriveMap takes and gives back the root of a drive. The mapping cases run against an empty map
 * and one with two drives, so each result shows what the map adds.
 */
#include "host/dos_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::host {
namespace {

TEST(DosNames, MapToHostPaths) {
  DriveMap srv;
  // Set in lower case, yet "C:" names must find it; the slash that ends D's root must not double,
  // so "D:\X" gives "/mnt/d/X".
  srv.set('c', "/srv/bbs");
  srv.set('D', "/mnt/d/");
  struct Case {
    std::string name;
    const DriveMap* drives;
    std::string host;
  };
  // No drive is set here, so every letter has the root "/".
  const DriveMap plain;
  const std::vector<Case> cases = {
      {"C:\\BBS\\UTIL", &plain, "/BBS/UTIL"},
      {"C:\\BBS\\UTIL", &srv, "/srv/bbs/BBS/UTIL"},
      {"c:\\bbs\\util\\", &srv, "/srv/bbs/bbs/util/"},
      {"C:FILES.BBS", &plain, "/FILES.BBS"},
      {"C:FILES.BBS", &srv, "/srv/bbs/FILES.BBS"},
      {"D:\\X", &srv, "/mnt/d/X"},
      {"E:\\X", &srv, "/X"},
      {"LISTS\\ALL.TXT", &plain, "LISTS/ALL.TXT"},
      {"\\LISTS\\ALL.TXT", &srv, "/LISTS/ALL.TXT"},
      {"/already/a/host/path", &srv, "/already/a/host/path"},
      {"relative/name", &srv, "relative/name"},
      {"1:\\X", &srv, "1:/X"},
      {"", &srv, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map_dos_name(c.name, *c.drives), c.host) << c.name;
    // Mapping twice changes nothing more.
    EXPECT_EQ(map_dos_name(map_dos_name(c.name, *c.drives), *c.drives), c.host) << c.name;
  }
}

TEST(DosNames, NormalizeByTextAlone) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A last ".." leaves its parent with a slash: "/a/b/.." gives "/a/".
  for (const Case& c : std::vector<Case>{{"/a/b/../c", "/a/c"},
                                         {"/a/./b//c", "/a/b/c"},
                                         {"/../..", "/"},
                                         {"/a/b/", "/a/b/"},
                                         {"/a/b/..", "/a/"},
                                         {"/", "/"},
                                         {"/Mixed/Case/FILES.BBS", "/Mixed/Case/FILES.BBS"}}) {
    EXPECT_EQ(normalize_path(c.in), c.out) << c.in;
  }
}

TEST(DriveMap, RejectsNonLetters) {
  DriveMap d;
  EXPECT_FALSE(d.set('1', "/x"));
  EXPECT_TRUE(d.set('z', "/z"));
  EXPECT_EQ(d.root('Z'), "/z");
  EXPECT_EQ(d.root('a'), "/");
}

}  // namespace
}  // namespace talvo::host
