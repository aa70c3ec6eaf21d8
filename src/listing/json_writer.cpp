#include "listing/json_writer.h"

#include "host/ascii.h"
#include "host/local_date.h"
#include "host/utf8.h"
#include "text/dates.h"
#include "text/decimal.h"

namespace talvo::listing {

namespace {

// A byte that goes into a JSON string as it is.
bool verbatim(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

// Dates and times as JSON strings, in the feed's form.
void append_date(std::string& json, const host::DateTime& date) {
  json += '"';
  text::append_date(json, date);
  json += '"';
}

void append_time(std::string& json, std::int64_t seconds) {
  json += '"';
  text::append_utc_time(json, seconds);
  json += '"';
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
  JsonWriter(std::unique_ptr<host::Output> out, TextConversion text, Presentation shown,
             std::int64_t made_at)
      : out_(std::move(out)), text_(std::move(text)), shown_(std::move(shown)) {
    buffer_ = "{\"generator\": \"TALVO " TALVO_VERSION "\", \"made\": ";
    append_time(buffer_, made_at);
    buffer_ += ", \"title\": ";
    if (shown_.title.empty()) {
      append_json_string(buffer_, kDefaultTitle);
    } else {
      append_text(shown_.title);
    }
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
      text::append_decimal(buffer_, entry.size);
      buffer_ += ", \"date\": ";
      append_date(buffer_, entry.date);
      buffer_ += ", \"missing\": false";
      // Absent for the files that are not new, as in feeds made before the mark.
      if (shown_.is_new(entry.date)) buffer_ += ", \"new\": true";
      if (!entry.url.empty()) {
        buffer_ += ", \"url\": ";
        append_json_string(buffer_, entry.url);
      }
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

  void area_end(const Settings&, std::uint64_t files, text::ByteTotal bytes) override {
    end_entry();
    buffer_ += "\n], \"totals\": {\"files\": ";
    text::append_decimal(buffer_, static_cast<std::int64_t>(files));
    buffer_ += ", \"bytes\": ";
    text::append_total(buffer_, bytes);
    buffer_ += "}}";
    first_ = false;
    flush();
  }

  // The run's totals close the document; a grand total on the way adds nothing.
  void grand_total(const Settings&, std::uint64_t, text::ByteTotal) override {}

  void run_end(const Settings&, const RunTotals& totals) override {
    end_entry();
    buffer_ += "\n], \"totals\": {\"areas\": " + std::to_string(totals.areas) +
               ", \"files\": " + std::to_string(totals.files) + ", \"bytes\": " + text::total_text(totals.bytes) +
               ", \"missing\": " + std::to_string(totals.missing) + "}}\n";
    flush();
  }

  bool close() override { return out_->close(); }

 private:
  enum class Entry { none, open, left_out };

  // Printable ASCII reads the same in UTF-8 as in a code page that keeps
  // ASCII: it needs no conversion, which would cost a string for every name
  // and description.
  void append_text(std::string_view text) {
    if (text_.ascii_kept && host::is_printable_ascii(text)) {
      append_json_string(buffer_, text);
    } else {
      append_json_string(buffer_, text_.to_utf8(text));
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
  TextConversion text_;
  Presentation shown_;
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
    std::size_t n = host::utf8_sequence(text).length;
    if (n == 0) {
      json += host::kReplacementCharacter;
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
                                                  TextConversion text, Presentation shown,
                                                  std::int64_t made_at) {
  return std::make_unique<JsonWriter>(std::move(out), std::move(text), std::move(shown), made_at);
}

}  // namespace talvo::listing
