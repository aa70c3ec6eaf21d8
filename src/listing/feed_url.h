#pragma once
#include <string>
#include <string_view>

// The Atom feed's own address (--feed-url): readers follow the feed's links
// from wherever they fetched it, so every link in it is made absolute
// against that address.
namespace talvo::listing {

// True when url is an absolute http:// or https:// URL with a host, and
// holds no blank, control character, '"', '<' or '>'.
bool is_feed_url(std::string_view url);

// The reference ref (absolute, or relative as a download link may be)
// resolved against the absolute URL base, as RFC 3986 (5.2) resolves it:
// "." and ".." steps of the path removed.
std::string resolve_url(std::string_view base, std::string_view ref);

}  // namespace talvo::listing
