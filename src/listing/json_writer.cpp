#include "listing/json_writer.h"

#include <charconv>
#include <cstdio>
#include <iterator>

#include "host/local_date.h"

namespace talvo::listing {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 character at the start of s, or 0.
std::size_t utf8_length(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  auto tail = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  unsigned char b = byte(0);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return tail(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!tail(1) || !tail(2)) return 0;
    if (b == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (b == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!tail(1) || !tail(2) || !tail(3)) return 0;
    if (b == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (b == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

void append_number(std::string& json, std::int64_t n) {
  char digits[24];
  json.append(digits, static_cast<std::size_t>(std::to_chars(digits, std::end(digits), n).ptr - digits));
}

void append_two(std::string& json, int n) {
  json += static_cast<char>('0' + n / 10);
  json += static_cast<char>('0' + n % 10);
}

// "YYYY-MM-DD"; years beyond 9999 take the digits they need. Built by hand:
// it is written for every file.
void append_date(std::string& json, const host::DateTime& d) {
  json += '"';
  if (d.Year >= 0 && d.Year < 10000) {
    append_two(json, static_cast<int>(d.Year / 100));
    append_two(json, static_cast<int>(d.Year % 100));
  } else {
    append_number(json, d.Year);
  }
  json += '-';
  append_two(json, d.Month);
  json += '-';
  append_two(json, d.Day);
  json += '"';
}

// True when every byte is a printable ASCII character: such text reads the
// same in every DOS code page and in UTF-8, so it needs no conversion (which
// would cost a string for every name and description).
bool plain_ascii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// A byte that goes into a JSON string as it is.
bool verbatim(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

void append_time(std::string& json, std::int64_t seconds) {
  host::DateTime d = host::utc_date(seconds);
  char text[64];
  int n = std::snprintf(text, sizeof text, "\"%04lld-%02d-%02dT%02d:%02d:%02dZ\"", static_cast<long long>(d.Year),
                        d.Month, d.Day, d.Hour, d.Min, d.Sec);
  json.append(text, static_cast<std::size_t>(n));
}

std::string_view kind_name(LineKind kind) {
  switch (kind) {
    case LineKind::other: return "other";
    case LineKind::continuation: return "continuation";
    case LineKind::literal: return "literal";
    case LineKind::included: return "included";
  }
  return "other";
}

class JsonWriter final : public CatalogueWriter {
 public:
  JsonWriter(std::unique_ptr<host::Output> out, std::function<std::string(std::string_view)> to_utf8,
             std::int64_t made_at)
      : out_(std::move(out)), to_utf8_(std::move(to_utf8)) {
    buffer_ = "{\"generator\": \"TALVO " TALVO_VERSION "\", \"made\": ";
    append_time(buffer_, made_at);
    buffer_ += ", \"catalogue\": [";
    flush();
  }

  void area_begin(const Settings&, std::string_view title, std::string_view filesbbs) override {
    end_entry();
    next_item();
    buffer_ += "{\"kind\": \"area\", \"title\": ";
    append_text(title);
    buffer_ += ", \"filesbbs\": ";
    append_json_string(buffer_, filesbbs);
    buffer_ += ", \"entries\": [";
    first_ = true;
    flush();
  }

  // Missing files are in the feed when the listing shows them (offline
  // entries on). The description stays open for continuation lines.
  void file_entry(const Settings& settings, const FileEntry& entry) override {
    end_entry();
    if (!entry.found && !settings.offline) {
      entry_ = Entry::left_out;
      return;
    }
    next_item();
    buffer_ += "{\"kind\": \"file\", \"name\": ";
    append_text(entry.name);
    if (entry.found) {
      buffer_ += ", \"size\": ";
      append_number(buffer_, entry.size);
      buffer_ += ", \"date\": ";
      append_date(buffer_, entry.date);
      buffer_ += ", \"missing\": false";
    } else {
      buffer_ += ", \"missing\": true";
    }
    buffer_ += ", \"description\": [";
    append_text(entry.description);
    entry_ = Entry::open;
    flush();
  }

  void line(const Settings& settings, const CatalogueLine& line) override {
    if (line.kind == LineKind::continuation && entry_ != Entry::none) {
      if (entry_ == Entry::open) {
        buffer_ += ", ";
        append_text(line.description);
        flush();
      }
      return;
    }
    end_entry();
    // The lists' other lines are copied as the listing copies them: with all
    // lines asked for.
    bool from_list = line.kind == LineKind::other || line.kind == LineKind::continuation;
    if (from_list && !settings.allmode) return;
    next_item();
    buffer_ += "{\"kind\": \"";
    buffer_ += kind_name(line.kind == LineKind::continuation ? LineKind::other : line.kind);
    buffer_ += "\", \"text\": ";
    append_text(line.text);
    buffer_ += "}";
    flush();
  }

  void area_end(const Settings&, std::uint64_t files, std::int64_t bytes) override {
    end_entry();
    buffer_ += "\n], \"totals\": {\"files\": ";
    append_number(buffer_, static_cast<std::int64_t>(files));
    buffer_ += ", \"bytes\": ";
    append_number(buffer_, bytes);
    buffer_ += "}}";
    first_ = false;
    flush();
  }

  // The run's totals close the document; a grand total on the way adds nothing.
  void grand_total(const Settings&, std::uint64_t, std::int64_t) override {}

  void run_end(const Settings&, const RunTotals& totals) override {
    end_entry();
    buffer_ += "\n], \"totals\": {\"areas\": " + std::to_string(totals.areas) +
               ", \"files\": " + std::to_string(totals.files) + ", \"bytes\": " + std::to_string(totals.bytes) +
               ", \"missing\": " + std::to_string(totals.missing) + "}}\n";
    flush();
  }

  bool close() override { return out_->close(); }

 private:
  enum class Entry { none, open, left_out };

  void append_text(std::string_view text) {
    if (plain_ascii(text)) {
      append_json_string(buffer_, text);
    } else {
      append_json_string(buffer_, to_utf8_(text));
    }
  }

  // A new item of the open array: the catalogue's, or the area's entries.
  void next_item() {
    buffer_ += first_ ? "\n" : ",\n";
    first_ = false;
  }

  void end_entry() {
    if (entry_ == Entry::open) buffer_ += "]}";
    entry_ = Entry::none;
  }

  void flush() {
    out_->write(buffer_);
    buffer_.clear();
  }

  std::unique_ptr<host::Output> out_;
  std::function<std::string(std::string_view)> to_utf8_;
  std::string buffer_;
  bool first_ = true;  // no item yet in the array that is open
  Entry entry_ = Entry::none;
};

}  // namespace

void append_json_string(std::string& json, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  json += '"';
  while (!text.empty()) {
    std::size_t run = 0;
    while (run < text.size() && verbatim(static_cast<unsigned char>(text[run]))) ++run;
    json.append(text.substr(0, run));
    text.remove_prefix(run);
    if (text.empty()) break;
    unsigned char c = static_cast<unsigned char>(text.front());
    std::size_t n = utf8_length(text);
    if (n == 0) {
      json += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    if (n > 1) {
      json.append(text.substr(0, n));
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\r') {
      json += "\\r";
    } else if (c == '\t') {
      json += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      json += "\\u00";
      json += kHex[c >> 4];
      json += kHex[c & 0xF];
    } else {
      json += static_cast<char>(c);
    }
    text.remove_prefix(n);
  }
  json += '"';
}

std::unique_ptr<CatalogueWriter> make_json_writer(std::unique_ptr<host::Output> out,
                                                  std::function<std::string(std::string_view)> to_utf8,
                                                  std::int64_t made_at) {
  return std::make_unique<JsonWriter>(std::move(out), std::move(to_utf8), made_at);
}

}  // namespace talvo::listing
