#include "driver/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace talvo::driver {
namespace {

struct Case {
  std::vector<std::string> args;
  std::optional<std::string> config;
  bool help = false;
  bool version = false;
  bool utf8 = false;
};

TEST(Options, ReadsFlagsAndTheConfigurationPath) {
  for (const Case& c : std::vector<Case>{
           {{}, std::nullopt},
           {{"talvo.cfg"}, "talvo.cfg"},
           {{"a.cfg", "b.cfg"}, "a.cfg"},
           {{"--utf8", "talvo.cfg"}, "talvo.cfg", false, false, true},
           {{"talvo.cfg", "--utf8"}, "talvo.cfg", false, false, true},
           {{"--utf8"}, std::nullopt, false, false, true},
           // Options end at "--": what follows is a name, whatever it looks like.
           {{"--", "--utf8"}, "--utf8"},
           {{"--", "-h", "x"}, "-h"},
           // An unknown word names a configuration file (one that is not there).
           {{"--utf-8", "talvo.cfg"}, "--utf-8"},
           {{"--UTF8"}, "--UTF8"},
           {{"-h"}, std::nullopt, true},
           {{"--help", "talvo.cfg"}, "talvo.cfg", true},
           {{"--version"}, std::nullopt, false, true},
       }) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    Options o = parse_options(c.args);
    EXPECT_EQ(o.config, c.config) << shown;
    EXPECT_EQ(o.help, c.help) << shown;
    EXPECT_EQ(o.version, c.version) << shown;
    EXPECT_EQ(o.utf8, c.utf8) << shown;
    EXPECT_EQ(o.error, "") << shown;
  }
}

TEST(Options, MapsDriveLettersInEitherCase) {
  Options o = parse_options({"--drive", "c=/srv/bbs", "--drive=D=/mnt/d", "--utf8", "x.cfg"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.drives.root('C'), "/srv/bbs");
  EXPECT_EQ(o.drives.root('d'), "/mnt/d");
  EXPECT_EQ(o.drives.root('E'), "/");
  EXPECT_TRUE(o.utf8);
  EXPECT_EQ(o.config, "x.cfg");
}

TEST(Options, RefusesMalformedDrives) {
  struct Bad {
    std::vector<std::string> args;
    std::string error;
  };
  for (const Bad& c : std::vector<Bad>{
           {{"x.cfg", "--drive"}, "Option --drive needs X=DIR"},
           {{"--drive", "C:/srv"}, "Drive not understood: C:/srv"},
           {{"--drive", "C="}, "Drive not understood: C="},
           {{"--drive=1=/srv"}, "Drive not understood: 1=/srv"},
       }) {
    EXPECT_EQ(parse_options(c.args).error, c.error) << c.args.back();
  }
}

TEST(Options, HelpTextNamesEveryOption) {
  std::string help = kOptionsHelp;
  for (const char* option : {"--help", "--version", "--drive X=DIR", "--utf8"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace talvo::driver
