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
  for (const char* option : {"--help", "--version", "--drive X=DIR", "--utf8", "--json FILE", "--since DATE", "--days N"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace talvo::driver

namespace talvo::driver {
namespace {

TEST(Options, ReadsExtraOutputsAndNewFilesSelections) {
  Options o = parse_options({"--json", "feed.json", "--html=page.html", "--since=2024-02-29", "x.cfg"});
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.json, "feed.json");
  EXPECT_EQ(o.html, "page.html");
  ASSERT_TRUE(o.since);
  EXPECT_EQ(o.since->Year, 2024);
  EXPECT_EQ(o.since->Month, 2);
  EXPECT_EQ(o.since->Day, 29);
  EXPECT_EQ(o.config, "x.cfg");

  Options d = parse_options({"--days", "0", "--json=", "x.cfg"});
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.days, 0);
  EXPECT_EQ(d.json, "");  // an empty name is the standard output
  EXPECT_FALSE(d.since);
  EXPECT_EQ(parse_options({"--days=1000000", "x"}).days, 1000000);
  EXPECT_EQ(parse_options({"--", "--json", "x"}).json, std::nullopt);
}

TEST(Options, RefusesMalformedSelectionsAndMissingValues) {
  struct Bad {
    std::vector<std::string> args;
    std::string error;
  };
  for (const Bad& c : std::vector<Bad>{
           {{"x.cfg", "--json"}, "talvo: option '--json' requires an argument"},
           {{"--since"}, "talvo: option '--since' requires an argument"},
           {{"--since", "2023-02-29"}, "talvo: --since wants a date as YYYY-MM-DD, not '2023-02-29'"},
           {{"--since", "2024-13-01"}, "talvo: --since wants a date as YYYY-MM-DD, not '2024-13-01'"},
           {{"--since", "2024-00-10"}, "talvo: --since wants a date as YYYY-MM-DD, not '2024-00-10'"},
           {{"--since", "2024-04-31"}, "talvo: --since wants a date as YYYY-MM-DD, not '2024-04-31'"},
           {{"--since", "2024-1-01"}, "talvo: --since wants a date as YYYY-MM-DD, not '2024-1-01'"},
           {{"--since=24-01-01"}, "talvo: --since wants a date as YYYY-MM-DD, not '24-01-01'"},
           {{"--since", "+024-01-01"}, "talvo: --since wants a date as YYYY-MM-DD, not '+024-01-01'"},
           {{"--since", "2024/01/01"}, "talvo: --since wants a date as YYYY-MM-DD, not '2024/01/01'"},
           {{"--days", "-1"}, "talvo: --days wants a number of days from 0 to 1000000, not '-1'"},
           {{"--days", "7d"}, "talvo: --days wants a number of days from 0 to 1000000, not '7d'"},
           {{"--days="}, "talvo: --days wants a number of days from 0 to 1000000, not ''"},
           {{"--days", "1000001"}, "talvo: --days wants a number of days from 0 to 1000000, not '1000001'"},
           {{"--days", "99999999999999999999"},
            "talvo: --days wants a number of days from 0 to 1000000, not '99999999999999999999'"},
           {{"--days", "3", "--since", "2024-01-01"}, "talvo: --since and --days cannot be used together"},
       }) {
    EXPECT_EQ(parse_options(c.args).error, c.error) << c.args.back();
  }
}

}  // namespace
}  // namespace talvo::driver
