// The web page, the JSON feed and the Atom feed on any text: titles, names,
// descriptions, copied lines and download links of arbitrary bytes, in code
// page 437 or in UTF-8. The page must stay well-formed markup that only the
// writer made (no element or attribute opened from the text, no script
// handler, no link of another scheme), the feed valid JSON, the Atom feed
// well-formed XML, all valid UTF-8.
//
// The input is cut at each 0x1E into fields. The first byte of the first
// field picks the run's code page and the events' order; the fields then feed
// the page's title, area titles, entries (name, description, URL), continuation
// and other lines in turn.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_page.h"
#include "host/output/outputs.h"
#include "host/output_notice.h"
#include "text/utf8.h"
#include "text/utf8_output.h"
#include "listing/atom_writer.h"
#include "listing/download_links.h"
#include "listing/html_writer.h"
#include "listing/json_writer.h"
#include "support/string_output.h"
#include "support/utf8_check.h"

namespace {

using talvo::listing::CatalogueLine;
using talvo::listing::CatalogueWriter;
using talvo::listing::FileEntry;
using talvo::listing::LineKind;

void check(bool ok, int line = __builtin_LINE()) {
  if (!ok) {
    std::fprintf(stderr, "writers_fuzz.cpp:%d: check failed\n", line);
    std::abort();
  }
}

class IgnoredNotices : public talvo::host::OutputNotices {
 public:
  void notice(const talvo::host::OutputNotice&) override {}
};

// Text of a document: well-formed UTF-8, and no control character but tab,
// CR and LF.
void check_text(std::string_view doc) {
  check(talvo::testing::is_well_formed_utf8(doc));
  for (char c : doc) {
    const unsigned char b = static_cast<unsigned char>(c);
    check(b >= 0x20 || b == '\t' || b == '\n' || b == '\r');
  }
}

// JSON, read by the grammar of RFC 8259.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}
  bool document() {
    blanks();
    if (!value(0)) return false;
    blanks();
    return at_ == s_.size();
  }

 private:
  bool value(int depth) {
    if (depth > 64 || at_ >= s_.size()) return false;
    switch (s_[at_]) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': return string();
      case 't': return word("true");
      case 'f': return word("false");
      case 'n': return word("null");
      default: return number();
    }
  }
  bool object(int depth) {
    ++at_;
    blanks();
    if (peek('}')) return ++at_, true;
    for (;;) {
      blanks();
      if (!string()) return false;
      blanks();
      if (!peek(':')) return false;
      ++at_;
      blanks();
      if (!value(depth + 1)) return false;
      blanks();
      if (peek('}')) return ++at_, true;
      if (!peek(',')) return false;
      ++at_;
    }
  }
  bool array(int depth) {
    ++at_;
    blanks();
    if (peek(']')) return ++at_, true;
    for (;;) {
      blanks();
      if (!value(depth + 1)) return false;
      blanks();
      if (peek(']')) return ++at_, true;
      if (!peek(',')) return false;
      ++at_;
    }
  }
  bool string() {
    if (!peek('"')) return false;
    for (++at_; at_ < s_.size(); ++at_) {
      const unsigned char c = static_cast<unsigned char>(s_[at_]);
      if (c == '"') return ++at_, true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (++at_ >= s_.size()) return false;
      const char e = s_[at_];
      if (e == 'u') {
        for (int i = 0; i < 4; ++i) {
          if (++at_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[at_]))) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }
  bool number() {
    const std::size_t start = at_;
    if (peek('-')) ++at_;
    std::size_t digits = at_;
    while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
    if (at_ == digits || (s_[digits] == '0' && at_ - digits > 1)) return false;
    if (peek('.')) {
      digits = ++at_;
      while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) ++at_;
      if (at_ == digits) return false;
    }
    return at_ > start;
  }
  bool word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool peek(char c) const { return at_ < s_.size() && s_[at_] == c; }
  void blanks() {
    while (at_ < s_.size() && std::string_view(" \t\r\n").find(s_[at_]) != std::string_view::npos) ++at_;
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// The elements the page is made of; anything else came from text.
bool is_page_element(std::string_view name) {
  static constexpr std::string_view kElements[] = {
      "html", "head", "meta",  "title", "style", "body",  "header", "h1",       "h2",  "p",     "strong",
      "span", "time", "nav",   "ol",    "li",    "a",     "main",   "section",  "table", "thead", "tbody",
      "tr",   "th",   "td",    "pre",   "br",    "footer", "script", "div",     "label", "input", "colgroup",
      "col",  "button", "ul"};
  for (std::string_view e : kElements) {
    if (name == e) return true;
  }
  return false;
}

// An entity reference at the start of text: &name; &#digits; or &#xhex;.
bool is_reference(std::string_view text) {
  std::size_t i = 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex) ++i;
    const std::size_t start = i;
    while (i < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[i]))
                                   : std::isdigit(static_cast<unsigned char>(text[i]))) != 0) {
      ++i;
    }
    return i > start && i < text.size() && text[i] == ';';
  }
  const std::size_t start = i;
  while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i])) != 0) ++i;
  return i > start && i < text.size() && text[i] == ';';
}

// A link the page may hold: to an anchor of its own, to http(s), or relative.
bool is_page_link(std::string_view href) {
  std::string scheme(href.substr(0, 8));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A scheme is written in either case.
  if (href.starts_with("#") || scheme.starts_with("http://") || scheme.starts_with("https://")) return true;
  const std::size_t colon = href.find(':');
  return colon == std::string_view::npos || colon > href.find('/');
}

// The page, read as markup: every tag one of the page's own elements with
// attributes of plain names (no on* handler, no style or src) and quoted
// values; text between tags holds no '<' or '>' and only references after '&';
// the script's and the style's contents are the writer's own.
void check_page(std::string_view page) {
  check_text(page);
  std::size_t at = 0;
  while (at < page.size()) {
    const std::size_t open = page.find('<', at);
    const std::string_view text = page.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at);
    check(text.find('>') == std::string_view::npos);
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
      check(is_reference(text.substr(amp)));
    }
    if (open == std::string_view::npos) break;
    at = open + 1;
    if (page.substr(open).starts_with("<!DOCTYPE html>")) {
      at = open + 15;
      continue;
    }
    const bool closing = at < page.size() && page[at] == '/';
    if (closing) ++at;
    const std::size_t name_start = at;
    while (at < page.size() && is_name_char(page[at])) ++at;
    const std::string_view name = page.substr(name_start, at - name_start);
    check(is_page_element(name));
    for (;;) {
      while (at < page.size() && page[at] == ' ') ++at;
      check(at < page.size());
      if (page[at] == '>') break;
      check(!closing);
      const std::size_t attr_start = at;
      while (at < page.size() && is_name_char(page[at])) ++at;
      const std::string_view attr = page.substr(attr_start, at - attr_start);
      check(!attr.empty() && !attr.starts_with("on") && attr != "style" && attr != "src" && attr != "srcdoc");
      if (at < page.size() && page[at] == '=') {
        check(++at < page.size() && page[at] == '"');
        const std::size_t end = page.find('"', ++at);
        check(end != std::string_view::npos);
        const std::string_view value = page.substr(at, end - at);
        check(value.find('<') == std::string_view::npos);
        if (attr == "href") check(is_page_link(value));
        at = end + 1;
      }
    }
    ++at;
    // The script and the style are the writer's own text: skip to their end.
    if (!closing && (name == "script" || name == "style")) {
      const std::string end = "</" + std::string(name) + ">";
      const std::size_t close = page.find(end, at);
      check(close != std::string_view::npos);
      at = close;
    }
  }
}

// XML 1.0 as the Atom feed must be: the declaration, then elements opened
// and closed in order, attributes quoted, text with no '<' and only
// references after '&'.
void check_xml(std::string_view xml) {
  check_text(xml);
  const std::string_view declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  check(xml.starts_with(declaration));
  std::size_t at = declaration.size();
  std::vector<std::string_view> open;
  bool root_seen = false;
  while (at < xml.size()) {
    const std::size_t lt = xml.find('<', at);
    const std::string_view text = xml.substr(at, lt == std::string_view::npos ? std::string_view::npos : lt - at);
    check(text.find('>') == std::string_view::npos);
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
      check(is_reference(text.substr(amp)));
    }
    // Text outside the root element is blank.
    if (open.empty()) check(text.find_first_not_of("\n") == std::string_view::npos);
    if (lt == std::string_view::npos) break;
    at = lt + 1;
    const bool closing = at < xml.size() && xml[at] == '/';
    if (closing) ++at;
    const std::size_t name_start = at;
    while (at < xml.size() && (std::isalnum(static_cast<unsigned char>(xml[at])) != 0 || xml[at] == ':')) ++at;
    const std::string_view name = xml.substr(name_start, at - name_start);
    check(!name.empty());
    bool empty_element = false;
    for (;;) {
      while (at < xml.size() && xml[at] == ' ') ++at;
      check(at < xml.size());
      if (xml[at] == '>') break;
      if (xml[at] == '/') {
        check(!closing && ++at < xml.size() && xml[at] == '>');
        empty_element = true;
        break;
      }
      check(!closing);
      const std::size_t attr_start = at;
      while (at < xml.size() && (std::isalpha(static_cast<unsigned char>(xml[at])) != 0 || xml[at] == ':')) ++at;
      check(at > attr_start && at + 1 < xml.size() && xml[at] == '=' && xml[at + 1] == '"');
      const std::size_t end = xml.find('"', at + 2);
      check(end != std::string_view::npos);
      const std::string_view value = xml.substr(at + 2, end - at - 2);
      check(value.find('<') == std::string_view::npos);
      for (std::size_t amp = value.find('&'); amp != std::string_view::npos; amp = value.find('&', amp + 1)) {
        check(is_reference(value.substr(amp)));
      }
      at = end + 1;
    }
    ++at;
    if (closing) {
      check(!open.empty() && open.back() == name);
      open.pop_back();
    } else if (!empty_element) {
      check(!root_seen || !open.empty());  // one root element
      root_seen = true;
      open.push_back(name);
    }
  }
  check(root_seen && open.empty());
}

// The fields of the input, taken in turn; empty once they run out.
class Fields {
 public:
  explicit Fields(std::string_view input) : rest_(input) {}
  std::string_view next() {
    const std::size_t cut = rest_.find('\x1e');
    const std::string_view field = rest_.substr(0, cut);
    rest_ = cut == std::string_view::npos ? std::string_view() : rest_.substr(cut + 1);
    return field;
  }
  bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = bytes[0];
  Fields fields(std::string_view(reinterpret_cast<const char*>(bytes) + 1, size - 1));
  const talvo::text::CodePage page_of_run = (mode & 1) ? talvo::text::CodePage::utf8() : talvo::text::cp437();
  const talvo::listing::TextConversion text{[&](std::string_view s) { return page_of_run.to_utf8(s); },
                                            page_of_run.keeps_ascii()};
  // Text of a list read as UTF-8, whatever the run's code page.
  const bool utf8_list = (mode & 64) != 0;
  talvo::listing::Presentation shown;
  shown.title = page_of_run.to_utf8(fields.next());
  if (mode & 2) shown.listed_since = talvo::host::DateTime{2024, 1, 1};
  if (mode & 4) shown.new_from = talvo::host::DateTime{2000, 1, 1};

  IgnoredNotices notices;
  talvo::host::TempFileSpools spools;
  auto page_out = std::make_unique<talvo::testing::StringOutput>();
  auto feed_out = std::make_unique<talvo::testing::StringOutput>();
  const std::string& page = page_out->text;
  const std::string& feed = feed_out->text;
  std::vector<std::unique_ptr<CatalogueWriter>> writers;
  writers.push_back(talvo::listing::make_html_writer(std::move(page_out), text, shown, 1700000000, notices, spools));
  writers.push_back(talvo::listing::make_json_writer(std::move(feed_out), text, shown, 1700000000));
  auto atom_out = std::make_unique<talvo::testing::StringOutput>();
  const std::string& atom = atom_out->text;
  talvo::listing::AtomSettings atom_settings;
  atom_settings.title = shown.title;
  if (mode & 32) atom_settings.since = talvo::host::DateTime{2000, 1, 1};
  writers.push_back(talvo::listing::make_atom_writer(std::move(atom_out), text, atom_settings, 1700000000));

  talvo::listing::Settings settings;
  settings.offline = (mode & 8) != 0;
  settings.allmode = true;
  settings.totals = (mode & 16) != 0;
  talvo::listing::RunTotals totals;
  int entries = 0;
  while (!fields.empty() && entries < 64) {
    const std::string area_title(fields.next());
    for (auto& w : writers) w->area_begin(settings, {area_title, utf8_list}, "/srv/bbs/A/FILES.BBS");
    // Up to four entries an area, each followed by a copied line.
    for (int i = 0; i < 4 && !fields.empty(); ++i, ++entries) {
      const std::string name(fields.next());
      const std::string description(fields.next());
      const std::string url(fields.next());
      FileEntry entry;
      entry.name = name;
      entry.description = description;
      entry.found = (name.size() % 3) != 0;
      entry.utf8 = utf8_list;
      entry.size = static_cast<std::int64_t>(description.size()) * 1000;
      entry.mtime = 1700000000;
      entry.date = talvo::host::DateTime{static_cast<std::int16_t>(1990 + name.size() % 40), 6, 15};
      // Download links reach the writers only as the command line takes them.
      if (entry.found && talvo::listing::is_link_url(url)) entry.url = url;
      for (auto& w : writers) w->file_entry(settings, entry);
      const std::string copied(fields.next());
      CatalogueLine line;
      line.kind = static_cast<LineKind>(copied.size() % 4);
      line.text = copied;
      line.description = copied;
      line.utf8 = utf8_list;
      for (auto& w : writers) w->line(settings, line);
    }
    for (auto& w : writers) w->area_end(settings, 1, 1000);
  }
  for (auto& w : writers) w->grand_total(settings, 1, 1000);
  for (auto& w : writers) w->run_end(settings, totals);
  for (auto& w : writers) check(w->close());

  check_page(page);
  check_text(feed);
  check(JsonReader(feed).document());
  check_xml(atom);
  return 0;
}
