// The bash completion that the package installs: every option of --help,
// the values of the options that have a short list of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

// What bash offers for the words typed so far (the last one being
// completed), one per line, sorted.
std::string completed(const TempDir& dir, const std::string& words) {
  dir.write("complete.bash", ". " TALVO_SOURCE_DIR "/pkg/bash-completion/talvo\n"
                             "COMP_WORDS=(" + words + ")\n"
                             "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                             "_talvo\n"
                             "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort\n");
  RunResult r = run_shell("bash complete.bash", dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST(Completion, OptionsAndTheirValues) {
  TempDir dir;
  dir.mkdir("site");
  dir.write("weekly.cfg", "");
  struct Case {
    std::string words;
    std::string offered;
  };
  for (const Case& c : std::vector<Case>{
           {"talvo --da", "--date-format\n--days\n"},
           {"talvo --html-d", "--html-dir\n"},
           {"talvo --date-format YY", "YY-MM-DD\nYYYY-MM-DD\n"},
           {"talvo --date-format = MM", "MM-DD-YY\n"},  // --date-format=MM, as bash splits it
           {"talvo --html-dir s", "site\n"},
           {"talvo -q we", "weekly.cfg\n"},
           {"talvo --days ''", "\n"},  // a number: nothing to offer
       }) {
    EXPECT_EQ(completed(dir, c.words), c.offered) << c.words;
  }
}

// The completion's options are exactly those that --help shows.
TEST(Completion, EveryOptionOfHelp) {
  TempDir dir;
  RunResult help = run_talvo({"--help"}, dir.path());
  ASSERT_EQ(help.exit_code, 0);
  std::vector<std::string> options;
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    // "  -q, --quiet   ..." and "      --drive X=DIR  ...": the option heads.
    if (line.size() < 7 || line.compare(0, 2, "  ") != 0 || line.find('-') > 6) continue;
    std::istringstream words(line);
    for (std::string word; words >> word && word.front() == '-';) {
      if (word.back() == ',') word.pop_back();
      options.push_back(word);
    }
  }
  std::sort(options.begin(), options.end());
  std::string expected;
  for (const std::string& option : options) expected += option + "\n";
  EXPECT_EQ(completed(dir, "talvo -"), expected);
}

}  // namespace
}  // namespace talvo::testing
