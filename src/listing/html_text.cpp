#include "listing/html_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/ascii_case.h"
#include "text/utf8.h"
#include "text/byte_blocks.h"
#include "text/dates.h"
#include "text/decimal.h"

namespace talvo::listing::html {

namespace {

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Characters that a page must not carry raw, though they are valid UTF-8.
bool is_unwanted(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

// Whether a byte may be part of a linked URL: printable ASCII but blanks,
// quotes and the characters that delimit URLs in text.
bool is_url_byte(char c) {
  if (c <= 0x20 || c >= 0x7F) return false;
  return std::string_view("\"'<>\\^`{|}").find(c) == std::string_view::npos;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (host::ascii_lower(s[i]) != prefix[i]) return false;
  }
  return true;
}

// The length of the http(s) URL at the start of s, or 0. Punctuation that
// ends a sentence, and closing brackets that no opening one in the URL
// matches, are left out, as readers expect.
std::size_t url_length(std::string_view s) {
  std::size_t scheme;
  if (starts_with_nocase(s, "http://")) {
    scheme = 7;
  } else if (starts_with_nocase(s, "https://")) {
    scheme = 8;
  } else {
    return 0;
  }
  std::size_t n = scheme;
  while (n < s.size() && is_url_byte(s[n])) ++n;
  auto unbalanced = [&](char open, char close) {
    std::string_view url = s.substr(0, n);
    return std::count(url.begin(), url.end(), close) > std::count(url.begin(), url.end(), open);
  };
  while (n > scheme) {
    char c = s[n - 1];
    if (std::string_view(".,;:!?").find(c) != std::string_view::npos || (c == ')' && unbalanced('(', ')')) ||
        (c == ']' && unbalanced('[', ']'))) {
      --n;
    } else {
      break;
    }
  }
  // A host must follow the scheme.
  if (n == scheme || !is_ascii_alnum(s[scheme])) return 0;
  return n;
}

// What each byte asks of the escaper. Runs of bytes that go out as they are
// (printable ASCII, the tab, well-formed characters above ASCII) are found a
// block at a time (text/byte_blocks.h) and appended whole: most of any text
// is such a run.
enum ByteClass : unsigned char {
  kPlain,    // goes out as it is
  kMarkup,   // < > & " ': a reference
  kControl,  // C0 but the tab, DEL: U+FFFD
  kColon,    // ':', plain, but may follow the scheme of a URL
  kHigh,     // 0x80 and above: part of a character above ASCII, or not UTF-8
};

constexpr std::array<ByteClass, 256> make_classes() {
  std::array<ByteClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    ByteClass k = kPlain;
    if (c >= 0x80) {
      k = kHigh;
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      k = kControl;
    } else if (c == '<' || c == '>' || c == '&' || c == '"' || c == '\'') {
      k = kMarkup;
    } else if (c == ':') {
      k = kColon;
    }
    classes[static_cast<std::size_t>(c)] = k;
  }
  return classes;
}

constexpr std::array<ByteClass, 256> kClasses = make_classes();

std::string_view reference(char c) {
  switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '"': return "&quot;";
    default: return "&#39;";
  }
}

// The first byte from at on that is not plain (with kLinks, a ':' counts as
// not plain), or end; begin is where the text starts. Looked for a block at
// a time, which flags a few plain bytes too (the tab): the caller passes
// them over.
template <bool kLinks>
const char* skip_plain(const char* begin, const char* at, const char* end) {
  using text::block_of;
  auto flags = [](text::ByteBlock b) {
    // Below 0x20 or from 0x7F; '<' or '>' (0x3C, 0x3E); '&' or '\'' (0x26,
    // 0x27); '"'.
    text::BlockMask flagged = (b < block_of(0x20)) | (b >= block_of(0x7F)) |
                              ((b | block_of(0x02)) == block_of(0x3E)) |
                              ((b | block_of(0x01)) == block_of(0x27)) | (b == block_of('"'));
    if constexpr (kLinks) flagged |= b == block_of(':');
    return flagged;
  };
  return text::find_flagged(begin, at, end, flags, 'a');
}

// Where the http(s) URL whose ':' is at colon begins, or null: at "http" or
// "https" right before it, in any letter case, not inside a word of the text
// from begin on, and from first on.
const char* url_start(const char* begin, const char* first, const char* colon) {
  for (std::size_t scheme : {std::size_t{4}, std::size_t{5}}) {
    if (static_cast<std::size_t>(colon - first) < scheme) break;
    const char* start = colon - scheme;
    if (host::ascii_lower(*start) != 'h') continue;
    if (start != begin && is_ascii_alnum(start[-1])) continue;
    return start;
  }
  return nullptr;
}

// The escaper of append_text and append_linked_text, in one pass: with
// kLinks, an http(s) URL that starts at a letter h (not inside a word)
// becomes a link. It is found from its ':': a URL's scheme is "http" or
// "https", so the ':' is the fifth or the sixth byte. With kAsciiOnly, text
// with a byte above ASCII is left alone: out is as it was and the result
// false.
template <bool kLinks, bool kAsciiOnly = false>
bool append_escaped(std::string& out, std::string_view utf8) {
  const std::size_t out_size = out.size();
  const char* const begin = utf8.data();
  const char* const end = begin + utf8.size();
  const char* run = begin;  // the first byte not yet written
  const char* at = begin;
  for (;;) {
    at = skip_plain<kLinks>(begin, at, end);
    if (at == end) break;
    ByteClass k = kClasses[static_cast<unsigned char>(*at)];
    if (k == kPlain) {
      ++at;
      continue;
    }
    if (k == kColon) {
      // Bytes before run are written already: a URL in them was found.
      const char* start = kLinks ? url_start(begin, run, at) : nullptr;
      std::size_t n = start ? url_length(std::string_view(start, static_cast<std::size_t>(end - start))) : 0;
      if (n == 0) {
        ++at;
        continue;
      }
      out.append(run, static_cast<std::size_t>(start - run));
      std::string_view url(start, n);
      out.append("<a href=\"");
      append_escaped<false>(out, url);
      out.append("\" rel=\"nofollow noopener\">");
      append_escaped<false>(out, url);
      out.append("</a>");
      at = start + n;
      run = at;
      continue;
    }
    std::size_t length = 1;
    if (kAsciiOnly && k == kHigh) {
      out.resize(out_size);
      return false;
    }
    if (k == kHigh) {
      text::Utf8Sequence sequence = text::utf8_sequence(std::string_view(at, static_cast<std::size_t>(end - at)));
      if (sequence.length > 0 && !is_unwanted(sequence.code_point)) {
        at += sequence.length;
        continue;
      }
      // A character that must not go out raw is one U+FFFD; a byte that is
      // not UTF-8 is one each.
      if (sequence.length > 0) length = sequence.length;
    }
    out.append(run, static_cast<std::size_t>(at - run));
    out.append(k == kMarkup ? reference(*at) : text::kReplacementCharacter);
    at += length;
    run = at;
  }
  out.append(run, static_cast<std::size_t>(end - run));
  return true;
}

}  // namespace

void append_text(std::string& out, std::string_view utf8) { append_escaped<false>(out, utf8); }

void append_linked_text(std::string& out, std::string_view utf8) { append_escaped<true>(out, utf8); }

bool append_ascii_text(std::string& out, std::string_view text, bool linked) {
  return linked ? append_escaped<true, true>(out, text) : append_escaped<false, true>(out, text);
}

std::string area_anchor(std::uint64_t position, std::string_view title_utf8) {
  constexpr std::size_t kMaxWords = 48;  // keeps links short for long titles
  std::string anchor = "area-" + std::to_string(position);
  std::string words;
  bool gap = true;
  for (char c : title_utf8) {
    if (words.size() >= kMaxWords) break;
    if (is_ascii_alnum(c)) {
      if (gap && !words.empty()) words.push_back('-');
      words.push_back(host::ascii_lower(c));
      gap = false;
    } else {
      gap = true;
    }
  }
  if (!words.empty()) anchor += "-" + words;
  return anchor;
}

char* write_human_bytes(char* out, text::ByteTotal bytes) {
  // Up to the unit that keeps the largest total a run can reach, 2^127
  // bytes, within a few digits.
  static constexpr std::array<std::string_view, 9> kUnits = {" B",   " KiB", " MiB", " GiB", " TiB",
                                                             " PiB", " EiB", " ZiB", " YiB"};
  auto unit_at = [](char* at, std::string_view unit) {
    std::memcpy(at, unit.data(), unit.size());
    return at + unit.size();
  };
  if (bytes < 1024) {
    if (bytes >= 0) return unit_at(text::write_decimal(out, static_cast<std::int64_t>(bytes)), kUnits[0]);
    const std::string digits = text::total_text(bytes);
    return unit_at(unit_at(out, digits), kUnits[0]);
  }
  // The same double either way; from 64 bits it takes no call into the
  // compiler's runtime.
  double value = bytes <= INT64_MAX ? static_cast<double>(static_cast<std::int64_t>(bytes)) : static_cast<double>(bytes);
  std::size_t unit = 0;
  // A value that would round up to 1024.0 shows in the next unit.
  while (unit + 1 < kUnits.size() && value >= 1023.95) {
    value /= 1024;
    ++unit;
  }
  auto tenths = static_cast<std::int64_t>(value * 10 + 0.5);
  out = text::write_decimal(out, tenths / 10);
  *out++ = '.';
  *out++ = static_cast<char>('0' + tenths % 10);
  return unit_at(out, kUnits[unit]);
}

void append_human_bytes(std::string& out, text::ByteTotal bytes) {
  char shown[kMaxHumanBytes];
  out.append(shown, write_human_bytes(shown, bytes));
}

std::string plural(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return "<strong>" + std::to_string(n) + "</strong> " + std::string(n == 1 ? one : many);
}

void append_bytes(std::string& out, text::ByteTotal bytes) {
  out.append("<span title=\"");
  text::append_total(out, bytes);
  out.append(" bytes\">");
  append_human_bytes(out, bytes);
  out.append("</span>");
}

std::string page_heading(const Presentation& shown, std::string_view title_utf8) {
  std::string heading;
  if (shown.title.empty()) {
    heading.assign(kDefaultTitle);
  } else {
    append_text(heading, title_utf8);
  }
  if (shown.listed_since) {
    heading.append(": new since ");
    text::append_date(heading, *shown.listed_since);
  }
  return heading;
}

std::string header_totals(const RunTotals& totals, std::string_view made) {
  const std::string shown = std::string(made.substr(0, 10)) + " " + std::string(made.substr(11, 5)) + " UTC";
  std::string out = counted(totals.areas, "area", "areas") + " · " + counted(totals.files, "file", "files") +
                    " in <strong>";
  append_bytes(out, totals.bytes);
  out.append("</strong>");
  if (totals.offline > 0) out.append(" · " + plural(totals.offline, "file", "files") + " offline");
  out.append(" · made <time datetime=\"");
  out.append(made);
  out.append("\">" + shown + "</time></p>\n</header>\n");
  return out;
}

}  // namespace talvo::listing::html
