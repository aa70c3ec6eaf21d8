/*
 * Builds download URLs by swapping the longest matching host directory for its URL and
 * percent-escaping the remaining steps. append_download_url finishes its lookup before touching
 * out, so a failed call leaves the caller's text as it was. is_link_url is a separate check on
 * base URLs, which is_feed_url also applies.
 */
#include "listing/download_links.h"

#include "host/dos_names.h"
#include "text/hex.h"

namespace talvo::listing {

namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void append_escaped_step(std::string& out, std::string_view step) {
  for (char ch : step) {
    // Where char is signed, byte 0xE9 would be -23 and its shift negative; as unsigned its high
    // digit is 14, written E.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(text::hex_digit_upper(c >> 4));
      out.push_back(text::hex_digit_upper(c));
    }
  }
}

}  // namespace

bool is_link_url(std::string_view url) {
  if (url.empty()) return false;
  for (char ch : url) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>') return false;
  }
  if (url.starts_with("http://") || url.starts_with("https://") || url.front() == '/') return true;
  // A relative URL: a scheme (javascript:, data:, file:) would come before
  // the first '/'.
  const std::size_t colon = url.find(':');
  // With no '/', find gives npos, the largest value, so "mailto:x" fails here, while "a/b:c"
  // passes with its colon at 3 after the slash at 1.
  return colon == std::string_view::npos || colon > url.find('/');
}

bool append_download_url(std::string& out, const std::vector<DownloadLink>& links, std::string_view directory,
                         std::string_view name) {
  if (links.empty() || directory.empty() || directory.front() != '/') return false;
  std::string path(directory);
  for (char c : name) path.push_back(c == '\\' ? '/' : c);
  // Matching needs the resolved path: unresolved, "/srv/bbs/../x" would still start with
  // "/srv/bbs/".
  path = host::normalize_path(path);
  const DownloadLink* best = nullptr;
  for (const DownloadLink& link : links) {
    // Whole steps only: /srv/bbs/ does not hold /srv/bbs2/x.
    if (path.size() > link.dir.size() && path.starts_with(link.dir) && (!best || link.dir.size() > best->dir.size())) {
      best = &link;
    }
  }
  if (!best) return false;
  out.append(best->url);
  // Bases "/files" and "/files/" both join as "/files/".
  if (best->url.back() != '/') out.push_back('/');
  std::string_view rest = std::string_view(path).substr(best->dir.size());
  // Escaping by step keeps separators readable: "a b/c" becomes "a%20b/c".
  for (bool first = true; !rest.empty(); first = false) {
    const std::size_t slash = rest.find('/');
    if (!first) out.push_back('/');
    append_escaped_step(out, rest.substr(0, slash));
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
  }
  return true;
}

}  // namespace talvo::listing
