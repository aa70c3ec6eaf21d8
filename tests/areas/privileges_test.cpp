#include "areas/privileges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::areas {
namespace {

TEST(PrivilegeNames, NamesAndTheirBeginningsGiveTheHighestMatchingLevel) {
  struct Case {
    std::string name;
    std::uint16_t level;
  };
  const std::vector<Case> cases = {
      {"SYSOP", 10},      {"sysop", 10},     {"Sy", 10},       {"s", 10},
      {"ASST", 8},        {"a", 8},          {"ASSTSYSOP", 8}, {"privil", 4},
      {"d", 0},           {"Hidden", 11},    {"LIM", 1},       {"normal", 2},
      {"W", 3},           {"f", 5},          {"eXtRa", 6},     {"c", 7},
      {"", 11},  // the empty beginning of HIDDEN, the first name compared
      // Longer than the level's name.
      {"SYSOPS", 65534},  {"PRIVILEGED", 65534},
      // TWIT is never compared, and is what every unknown name gets.
      {"T", 65534},       {"TWIT", 65534},   {"twit", 65534},  {"X", 65534},
      {"GUEST", 65534},
      // Blanks are part of the name.
      {" SYSOP", 65534},  {"SYSOP ", 65534}, {" ", 65534},
      // Only a to z fold: a code-page letter matches nothing.
      {"\x82", 65534},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(privilege_level(c.name), c.level) << '"' << c.name << '"';
  }
}

TEST(PrivilegeNames, EveryBeginningOfANameGivesItsLevel) {
  // Levels -1 and 9 have empty names and are therefore never the result.
  for (int level = lowest_privilege + 1; level <= highest_privilege; ++level) {
    std::string_view name = privilege_names[static_cast<std::size_t>(level - lowest_privilege)];
    for (std::size_t n = 1; n <= name.size(); ++n) {
      std::string lower(name.substr(0, n));
      for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
      EXPECT_EQ(privilege_level(name.substr(0, n)), level) << name.substr(0, n);
      EXPECT_EQ(privilege_level(lower), level) << lower;
    }
  }
}

}  // namespace
}  // namespace talvo::areas
