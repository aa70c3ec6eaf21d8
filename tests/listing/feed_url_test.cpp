/*
 * Checks which addresses pass as a feed's URL and how a reference is resolved against such an
 * address. The two belong together: resolve_url takes the scheme and host from its base when the
 * reference has none, and is_feed_url accepts an address only if it has both.
 */
#include "listing/feed_url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvo::listing {
namespace {

TEST(FeedUrl, TakesAbsoluteHttpAndHttpsUrlsWithAHostOnly) {
  struct Case {
    std::string url;
    bool taken;
  };
  for (const Case& c : std::vector<Case>{
           {"https://bbs.example/new.atom", true},
           {"http://bbs.example:8080/feeds/new.atom?x=1", true},
           {"https://bbs.example", true},
           {"", false},
           {"https://", false},
           {"https:///new.atom", false},
           {"/new.atom", false},
           {"new.atom", false},
           {"//bbs.example/new.atom", false},
           {"ftp://bbs.example/new.atom", false},
           {"javascript:alert(1)", false},
           {"https://bbs.example/a b", false},
           {"https://bbs.example/\"x", false},
       }) {
    EXPECT_EQ(is_feed_url(c.url), c.taken) << c.url;
  }
}

// RFC 3986 5.4's examples against its base, and the links that --url makes
// against a feed's address.
TEST(FeedUrl, ResolvesReferencesAsRfc3986Does) {
  struct Case {
    std::string base;
    std::string ref;
    std::string resolved;
  };
  // The path is /b/c/d;p and the query is q. A relative path replaces what follows the last '/',
  // so g gives /b/c/g and the query goes. An empty reference or a bare fragment keeps the query,
  // and ?y replaces only that. Steps above the root are dropped: ../../../g ends at /g.
  const std::string rfc = "http://a/b/c/d;p?q";
  for (const Case& c : std::vector<Case>{
           {rfc, "g", "http://a/b/c/g"},
           {rfc, "./g", "http://a/b/c/g"},
           {rfc, "g/", "http://a/b/c/g/"},
           {rfc, "/g", "http://a/g"},
           {rfc, "//g", "http://g"},
           {rfc, "?y", "http://a/b/c/d;p?y"},
           {rfc, "g?y", "http://a/b/c/g?y"},
           {rfc, "#s", "http://a/b/c/d;p?q#s"},
           {rfc, "", "http://a/b/c/d;p?q"},
           {rfc, ".", "http://a/b/c/"},
           {rfc, "..", "http://a/b/"},
           {rfc, "../g", "http://a/b/g"},
           {rfc, "../../g", "http://a/g"},
           {rfc, "../../../g", "http://a/g"},
           {rfc, "/./g", "http://a/g"},
           {rfc, "g/../h", "http://a/b/c/h"},
           {rfc, "g;x=1/./y", "http://a/b/c/g;x=1/y"},
           {rfc, "https://other.example/x", "https://other.example/x"},
           {"https://bbs.example/feeds/new.atom", "files/util/A.ZIP", "https://bbs.example/feeds/files/util/A.ZIP"},
           {"https://bbs.example/feeds/new.atom", "/files/A%20B.ZIP", "https://bbs.example/files/A%20B.ZIP"},
           {"https://bbs.example", "files/A.ZIP", "https://bbs.example/files/A.ZIP"},
       }) {
    EXPECT_EQ(resolve_url(c.base, c.ref), c.resolved) << c.base << " " << c.ref;
  }
}

}  // namespace
}  // namespace talvo::listing
