// The demo as the README runs it: its listings shown on the terminal in the
// terminal's character set, and its new-files list made from the one
// configuration with -o, leaving the full listing as it is.
#include <gtest/gtest.h>

#include <string>

#include "support/e2e.h"

namespace talvo::testing {
namespace {

TEST(Demo, ShowsItsListingsInTheTerminalsCharacterSet) {
  TempDir dir;
  for (const std::string locale : {"C.UTF-8", "C"}) {
    RunResult r =
        run_shell("LC_ALL=" + locale + " " TALVO_SOURCE_DIR "/examples/run-demo.sh \"$TALVO\" work", dir.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("ANSIART.ZIP     65536 "), std::string::npos) << locale;
    if (locale == "C.UTF-8") {
      EXPECT_NE(r.out.find("\u2591\u2592\u2593\u2588 ANSI art pack \u2588\u2593\u2592\u2591 caf\u00e9"),
                std::string::npos);
    } else {
      // Nothing but ASCII reaches a terminal that has nothing else.
      for (unsigned char byte : r.out) ASSERT_LT(byte, 0x80) << locale;
    }
    // The weekly list is a listing of its own; the full one keeps every area.
    const std::string all = dir.read("work/ALLFILES.TXT");
    const std::string fresh = dir.read("work/NEWFILES.TXT");
    EXPECT_NE(all.find("PKZ204G.EXE"), std::string::npos);
    EXPECT_EQ(fresh.find("PKZ204G.EXE"), std::string::npos);
    EXPECT_NE(fresh.find("Chiptune Pack 1996.zip"), std::string::npos);
  }
}

}  // namespace
}  // namespace talvo::testing
