#include "listing/html_text.h"

#include <algorithm>
#include <array>

#include "host/utf8.h"
#include "text/decimal.h"

namespace talvo::listing::html {

namespace {

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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
    if (lower(s[i]) != prefix[i]) return false;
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

// Printable ASCII that needs no reference: most of any text.
bool is_plain(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7F && c != '<' && c != '>' && c != '&' && c != '"' && c != '\'';
}

}  // namespace

void append_text(std::string& out, std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t plain = i;
    while (plain < utf8.size() && is_plain(utf8[plain])) ++plain;
    if (plain > i) {
      out.append(utf8.substr(i, plain - i));
      i = plain;
      if (i == utf8.size()) break;
    }
    char c = utf8[i];
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      switch (c) {
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '&': out.append("&amp;"); break;
        case '"': out.append("&quot;"); break;
        case '\'': out.append("&#39;"); break;
        case '\t': out.push_back(c); break;
        default:
          if (byte < 0x20 || byte == 0x7F) {
            out.append(host::kReplacementCharacter);
          } else {
            out.push_back(c);
          }
      }
      ++i;
      continue;
    }
    host::Utf8Sequence sequence = host::utf8_sequence(utf8.substr(i));
    std::size_t n = sequence.length;
    if (n == 0) {
      out.append(host::kReplacementCharacter);
      ++i;
      continue;
    }
    if (is_unwanted(sequence.code_point)) {
      out.append(host::kReplacementCharacter);
    } else {
      out.append(utf8.substr(i, n));
    }
    i += n;
  }
}

void append_linked_text(std::string& out, std::string_view utf8) {
  std::size_t plain = 0;  // start of the text not yet written
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (lower(utf8[i]) != 'h' || (i > 0 && is_ascii_alnum(utf8[i - 1]))) continue;
    std::size_t n = url_length(utf8.substr(i));
    if (n == 0) continue;
    append_text(out, utf8.substr(plain, i - plain));
    std::string_view url = utf8.substr(i, n);
    out.append("<a href=\"");
    append_text(out, url);
    out.append("\" rel=\"nofollow noopener\">");
    append_text(out, url);
    out.append("</a>");
    i += n - 1;
    plain = i + 1;
  }
  append_text(out, utf8.substr(plain));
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
      words.push_back(lower(c));
      gap = false;
    } else {
      gap = true;
    }
  }
  if (!words.empty()) anchor += "-" + words;
  return anchor;
}

void append_human_bytes(std::string& out, text::ByteTotal bytes) {
  // Up to the unit that keeps the largest total a run can reach, 2^127
  // bytes, within a few digits.
  static constexpr std::array<std::string_view, 9> kUnits = {" B",   " KiB", " MiB", " GiB", " TiB",
                                                             " PiB", " EiB", " ZiB", " YiB"};
  if (bytes < 1024) {
    text::append_total(out, bytes);
    out.append(kUnits[0]);
    return;
  }
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  // A value that would round up to 1024.0 shows in the next unit.
  while (unit + 1 < kUnits.size() && value >= 1023.95) {
    value /= 1024;
    ++unit;
  }
  auto tenths = static_cast<std::int64_t>(value * 10 + 0.5);
  text::append_decimal(out, tenths / 10);
  out.push_back('.');
  out.push_back(static_cast<char>('0' + tenths % 10));
  out.append(kUnits[unit]);
}

std::string human_bytes(text::ByteTotal bytes) {
  std::string out;
  append_human_bytes(out, bytes);
  return out;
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
