#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/dir_index.h"
#include "support/dir_index_names.h"

namespace talvo::host {
namespace {

std::string other_case(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return s;
}

// A directory of the size large areas have: every entry is found in the other
// case, names that share a prefix or a hash bucket do not stand in for one
// another, and a name one letter off is not found.
TEST(DirIndexTable, FindsEveryEntryOfALargeDirectoryInEitherCase) {
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 2 ? "File%04d.Zip" : "file%04d.ZIP", i);
    names.push_back(name);
  }
  names.push_back("file0000.ZIPX");
  auto index = testing::index_of_names(names);
  for (const std::string& name : names) {
    ASSERT_EQ(index->find(name), name);
    ASSERT_EQ(index->find(other_case(name)), name);
  }
  EXPECT_EQ(index->find("FILE5000.ZIP"), "");
  EXPECT_EQ(index->find("FILE0000.ZI"), "");
  EXPECT_EQ(index->find("GILE0000.ZIP"), "");
}

// Only a to z and A to Z match each other: every other byte, at every place
// of a name (the folding works on eight bytes at once), matches only itself,
// not the byte 0x20 away from it ('@' and '`', 0xC1 and 0xE1).
TEST(DirIndexTable, OnlyAsciiLettersFoldAtEveryPlace) {
  for (int b = 1; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const char apart = static_cast<char>(b ^ 0x20);
    if (apart == '\0') continue;
    const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    for (std::size_t at = 0; at < 17; ++at) {
      std::string name(17, 'q');
      name[at] = byte;
      std::string other = name;
      other[at] = apart;
      auto index = testing::index_of_names({name});
      ASSERT_EQ(index->find(name), name) << b << " at " << at;
      ASSERT_EQ(index->find(other), letter ? name : "") << b << " at " << at;
    }
  }
}

// Several entries that fold alike, added in any order: the exact one wins,
// else the first in byte order.
TEST(DirIndexTable, AlikeEntriesInAnyOrder) {
  const std::vector<std::vector<std::string>> orders = {
      {"abc.txt", "ABC.TXT", "Abc.Txt"}, {"Abc.Txt", "abc.txt", "ABC.TXT"}, {"ABC.TXT", "Abc.Txt", "abc.txt"}};
  for (const auto& order : orders) {
    auto index = testing::index_of_names(order);
    EXPECT_EQ(index->find("abc.txt"), "abc.txt");
    EXPECT_EQ(index->find("Abc.Txt"), "Abc.Txt");
    EXPECT_EQ(index->find("aBC.txt"), "ABC.TXT");
  }
  EXPECT_EQ(testing::index_of_names({})->find("a"), "");
}

}  // namespace
}  // namespace talvo::host
