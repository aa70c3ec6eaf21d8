/*
 * Checks which strings pass as link URLs and how a file's directory and name become one.
 * is_link_url answers yes or no, while append_download_url adds to the caller's string and returns
 * whether a link was made. Each test walks a table and prints the input of a case that fails. The
 * two functions are tried apart: the links given to the second do not go through the first.
 */
#include "listing/download_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::listing {
namespace {

TEST(DownloadLinks, TakesHttpHttpsAndRelativeUrlsOnly) {
  struct Case {
    std::string url;
    bool taken;
  };
  for (const Case& c : std::vector<Case>{
           {"https://bbs.example/files", true},
           {"http://bbs.example:8080/f/", true},
           {"/files", true},
           {"files", true},
           {"files/a:b", true},  // a colon after the first '/' names no scheme
           {"bücher/", true},
           {"", false},
           {"javascript:alert(1)", false},
           {"data:text/html,x", false},
           {"file:///etc/passwd", false},
           {"ftp://bbs.example/", false},
           {"https://bbs.example/a b", false},
           {"https://bbs.example/\"x", false},
           {"https://bbs.example/<x>", false},
           {"https://bbs.example/\tx", false},
           {"https://bbs.example/\x7F", false},
       }) {
    EXPECT_EQ(is_link_url(c.url), c.taken) << c.url;
  }
}

TEST(DownloadLinks, TheLongestDirThatHoldsTheFileGivesItsUrl) {
  const std::vector<DownloadLink> links = {
      {"/srv/bbs/", "https://bbs.example/files"},
      {"/srv/bbs/util/new/", "/new/"},
      {"/srv/other/", "mirror"},
  };
  struct Case {
    std::string directory;
    std::string name;
    std::string url;  // empty: no link
  };
  for (const Case& c : std::vector<Case>{
           {"/srv/bbs/util/", "PKZ204G.EXE", "https://bbs.example/files/util/PKZ204G.EXE"},
           {"/srv/bbs/util/new/", "a.zip", "/new/a.zip"},
           {"/srv/bbs/util/", "NEW\\B.ZIP", "https://bbs.example/files/util/NEW/B.ZIP"},  // not /srv/bbs/util/new
           {"/srv/bbs/util/", "new\\b.zip", "/new/b.zip"},
           {"/srv/other/", "x.zip", "mirror/x.zip"},
           // Every byte but A-Z a-z 0-9 - . _ ~ escaped, step by step.
           {"/srv/bbs/My Files/", "Caf\xC3\xA9 & 100%.zip",
            "https://bbs.example/files/My%20Files/Caf%C3%A9%20%26%20100%25.zip"},
           {"/srv/bbs/util/", "..\\util\\x.zip", "https://bbs.example/files/util/x.zip"},
           // Leaving every DIR, or under none.
           {"/srv/bbs/util/", "..\\..\\etc\\passwd", ""},
           {"/srv/bbs2/", "x.zip", ""},
           {"/srv/", "x.zip", ""},
           {"", "x.zip", ""},
       }) {
    // Text already in the string shows that a URL goes after it and that a refusal leaves it
    // unchanged. From /srv/bbs/util/, ..\..\etc\passwd leads to /srv/etc/passwd, which none of the
    // directories holds.
    std::string out = "kept:";
    const bool linked = append_download_url(out, links, c.directory, c.name);
    EXPECT_EQ(linked, !c.url.empty()) << c.directory << c.name;
    EXPECT_EQ(out, "kept:" + c.url) << c.directory << c.name;
  }
  // Not cleared between the two calls, so the last comparison also shows that the empty list added
  // nothing.
  std::string out;
  EXPECT_FALSE(append_download_url(out, {}, "/srv/bbs/", "x.zip"));
  EXPECT_TRUE(append_download_url(out, {{"/", "https://root.example/"}}, "/srv/bbs/", "x.zip"));
  EXPECT_EQ(out, "https://root.example/srv/bbs/x.zip");
}

}  // namespace
}  // namespace talvo::listing
