/*
 * Makes feed links absolute. resolve_url splits both the reference and the base, takes each part
 * from one or the other, passes the path through merge and remove_dot_segments where needed, and
 * appends the parts in order. Since each part keeps its own delimiters, an absent part simply adds
 * nothing. is_feed_url tests whether an address is absolute and has a host.
 */
#include "listing/feed_url.h"

#include "listing/download_links.h"

namespace talvo::listing {

namespace {

// The parts of a URL reference (RFC 3986, appendix B); absent parts are
// told apart from empty ones.
struct UrlParts {
  std::string_view scheme;  // with its ':'
  std::string_view authority;  // with its "//"
  std::string_view path;
  std::string_view query;  // with its '?'
  std::string_view fragment;  // with its '#'
};

bool is_scheme_char(char c, bool first) {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// The parts are views into url, so its text must outlive them.
UrlParts split(std::string_view url) {
  UrlParts parts;
  // Stopping at the first delimiter keeps the colon of "a/b:c" in the path.
  std::size_t colon = url.find_first_of(":/?#");
  if (colon != std::string_view::npos && colon > 0 && url[colon] == ':') {
    bool scheme = true;
    for (std::size_t i = 0; i < colon; ++i) scheme = scheme && is_scheme_char(url[i], i == 0);
    if (scheme) {
      parts.scheme = url.substr(0, colon + 1);
      url.remove_prefix(colon + 1);
    }
  }
  if (url.starts_with("//")) {
    std::size_t end = url.find_first_of("/?#", 2);
    parts.authority = url.substr(0, end);
    url.remove_prefix(parts.authority.size());
  }
  // The fragment goes first because it may hold a '?': "p#a?b" has the fragment "#a?b" and no
  // query.
  std::size_t hash = url.find('#');
  if (hash != std::string_view::npos) {
    parts.fragment = url.substr(hash);
    url = url.substr(0, hash);
  }
  std::size_t question = url.find('?');
  if (question != std::string_view::npos) {
    parts.query = url.substr(question);
    url = url.substr(0, question);
  }
  parts.path = url;
  return parts;
}

// RFC 3986 5.2.4.
std::string remove_dot_segments(std::string_view in) {
  // For "/a/b/../c", out grows to "/a/b", the ".." step cuts it to "/a", and "/c" makes it "/a/c".
  std::string out;
  while (!in.empty()) {
    if (in.starts_with("../")) {
      in.remove_prefix(3);
    } else if (in.starts_with("./")) {
      in.remove_prefix(2);
    } else if (in.starts_with("/./")) {
      in.remove_prefix(2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.starts_with("/../") || in == "/..") {
      in = in.size() == 3 ? std::string_view("/") : in.substr(3);
      // With out already empty there is no step to drop, so "/../x" gives "/x".
      std::size_t slash = out.rfind('/');
      out.resize(slash == std::string::npos ? 0 : slash);
    } else if (in == "." || in == "..") {
      in = {};
    } else {
      // Searching from 1 keeps a leading '/' with its step.
      std::size_t next = in.find('/', 1);
      std::string_view step = in.substr(0, next);
      out.append(step);
      in.remove_prefix(step.size());
    }
  }
  return out;
}

// RFC 3986 5.2.3.
std::string merge(const UrlParts& base, std::string_view path) {
  std::string merged;
  if (!base.authority.empty() && base.path.empty()) {
    merged.push_back('/');
  } else {
    // The base's last step is replaced: "/feeds/new.xml" with "a.zip" gives "/feeds/a.zip".
    std::size_t slash = base.path.rfind('/');
    if (slash != std::string_view::npos) merged.append(base.path.substr(0, slash + 1));
  }
  merged.append(path);
  return merged;
}

}  // namespace

bool is_feed_url(std::string_view url) {
  std::size_t host;
  if (url.starts_with("http://")) {
    host = 7;
  } else if (url.starts_with("https://")) {
    host = 8;
  } else {
    return false;
  }
  return url.size() > host && url.find_first_of("/?#", host) != host && is_link_url(url);
}

std::string resolve_url(std::string_view base, std::string_view ref) {
  const UrlParts r = split(ref);
  const UrlParts b = split(base);
  std::string out;
  std::string_view query = r.query;
  // A reference with its own scheme is returned unchanged, dot steps included.
  if (!r.scheme.empty()) return std::string(ref);
  out.append(b.scheme);
  if (!r.authority.empty()) {
    out.append(r.authority);
    out.append(remove_dot_segments(r.path));
  } else {
    out.append(b.authority);
    if (r.path.empty()) {
      out.append(b.path);
      // The base's query is inherited only when the reference has neither path nor query; the
      // base's fragment is dropped in every case.
      if (query.empty()) query = b.query;
    } else if (r.path.front() == '/') {
      out.append(remove_dot_segments(r.path));
    } else {
      out.append(remove_dot_segments(merge(b, r.path)));
    }
  }
  out.append(query);
  out.append(r.fragment);
  return out;
}

}  // namespace talvo::listing
