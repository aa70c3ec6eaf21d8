#pragma once
#include <string>
#include <string_view>
#include <vector>

// Download links of the page and the feed (--url DIR=URL): a file under the
// host directory DIR is linked to URL followed by the rest of its path.
namespace talvo::listing {

struct DownloadLink {
  std::string dir;  // an absolute host path, "." and ".." resolved, ending with '/'
  std::string url;
};

// True when url may be a download link's base: it begins with http://,
// https:// or '/', or has no ':' before its first '/' (a relative URL), and
// holds no blank, control character, '"', '<' or '>'.
bool is_link_url(std::string_view url);

// Appends the URL of the file name in the host directory directory (ending
// with '/'; name may hold '/' or '\' between steps) to out: the longest DIR
// of links that holds the file, then each step of the rest of its path with
// every byte outside A-Z a-z 0-9 - . _ ~ written as %XX. False, with nothing
// appended, when no DIR holds it, the path leaving every DIR through "..".
bool append_download_url(std::string& out, const std::vector<DownloadLink>& links, std::string_view directory,
                         std::string_view name);

}  // namespace talvo::listing
