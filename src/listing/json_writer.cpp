#include "listing/json_writer.h"

#include "host/local_date.h"
#include "text/utf8.h"
#include "listing/ansi_art.h"
#include "text/byte_blocks.h"
#include "text/dates.h"
#include "text/decimal.h"
#include "text/hex.h"
#include "text/stack_text.h"
#include "text/version.h"

namespace talvo::listing {

namespace {

using namespace std::string_view_literals;

// A byte below 0x80 that does not go in as it is, or a byte that begins no
// well-formed UTF-8 character (U+FFFD).
void append_escape(std::string& json, unsigned char c) {
  if (c >= 0x80) {
    json += text::kReplacementCharacter;
  } else if (c == '"' || c == '\\') {
    const char escaped[] = {'\\', static_cast<char>(c)};
    json.append(escaped, sizeof escaped);
  } else if (c == '\n') {
    json += "\\n";
  } else if (c == '\r') {
    json += "\\r";
  } else if (c == '\t') {
    json += "\\t";
  } else {
    const char escaped[] = {'\\', 'u', '0', '0', text::hex_digit(c >> 4u), text::hex_digit(c)};
    json.append(escaped, sizeof escaped);
  }
}

// The first byte from at on that does not go into a JSON string as it is
// (printable ASCII but the quote and the backslash), or end; begin is where
// the text starts. Looked for a block at a time (text/byte_blocks.h), so
// that runs of bytes that go in as they are, most of any text, are found
// fast and appended whole.
const char* skip_verbatim(const char* begin, const char* at, const char* end) {
  using text::block_of;
  auto flags = [](text::ByteBlock b) {
    return (b < block_of(0x20)) | (b >= block_of(0x7F)) | (b == block_of('"')) | (b == block_of('\\'));
  };
  return text::find_flagged(begin, at, end, flags, 'a');
}

// append_json_string's escaper. With kPrintableOnly, text with a byte that
// is not printable ASCII is left alone: json is as it was and the result
// false.
template <bool kPrintableOnly>
bool append_json(std::string& json, std::string_view text) {
  const std::size_t json_size = json.size();
  json += '"';
  const char* const end = text.data() + text.size();
  const char* run = text.data();  // the first byte not yet written
  const char* at = run;
  for (;;) {
    at = skip_verbatim(text.data(), at, end);
    if (at == end) break;
    auto c = static_cast<unsigned char>(*at);
    if (kPrintableOnly && c != '"' && c != '\\') {
      json.resize(json_size);
      return false;
    }
    std::size_t length = 1;
    if (c >= 0x80) {
      length = text::utf8_sequence(std::string_view(at, static_cast<std::size_t>(end - at))).length;
      if (length > 0) {
        at += length;
        continue;
      }
      length = 1;
    }
    json.append(run, static_cast<std::size_t>(at - run));
    append_escape(json, c);
    at += length;
    run = at;
  }
  json.append(run, static_cast<std::size_t>(end - run));
  json += '"';
  return true;
}

// A time as a JSON string, in the feed's form.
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

// Room for a file's members between its name and its description: their
// names, a size and a date.
constexpr std::size_t kFactsRoom = 64 + text::kMaxDecimalLength + text::kMaxDateLength;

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
      append_text(shown_.title, true);
    }
    buffer_ += ", \"catalogue\": [";
    flush();
  }

  void area_begin(const Settings&, InputText title, std::string_view filesbbs) override {
    end_entry();
    next_item();
    buffer_ += "{\"kind\": \"area\", \"title\": ";
    append_text(title.text, title.utf8);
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
    buffer_ += "{\"kind\": \"file\", \"name\": "sv;
    append_text(entry.name, entry.utf8);
    if (entry.found) {
      // The members between the texts are put together on the stack and
      // appended whole.
      text::StackText<kFactsRoom> facts;
      facts.add(", \"size\": "sv);
      facts.took(text::write_decimal(facts.end(), entry.size));
      facts.add(", \"date\": \""sv);
      facts.took(text::write_date(facts.end(), entry.date));
      facts.add("\", \"missing\": false"sv);
      // Absent for the files that are not new, as in feeds made before the mark.
      if (shown_.is_new(entry.date)) facts.add(", \"new\": true"sv);
      buffer_.append(facts.view());
      if (!entry.url.empty()) {
        buffer_ += ", \"url\": "sv;
        append_json_string(buffer_, entry.url);
      }
    } else {
      buffer_ += ", \"missing\": true"sv;
    }
    buffer_ += ", \"description\": ["sv;
    append_text(entry.description, entry.utf8);
    entry_ = Entry::open;
    flush();
  }

  void line(const Settings& settings, const CatalogueLine& line) override {
    if (line.kind == LineKind::continuation && entry_ != Entry::none) {
      if (entry_ == Entry::open) {
        buffer_ += ", ";
        append_text(line.description, line.utf8);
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
    append_text(line.text, line.utf8);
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
    write_out();
  }

  bool close() override {
    write_out();
    return out_->close();
  }

 private:
  enum class Entry { none, open, left_out };

  // Printable ASCII reads the same in UTF-8 as in a code page that keeps
  // ASCII: it needs no conversion, which would cost a string for every name
  // and description. It is escaped in the same pass that finds it.
  void append_text(std::string_view text, bool is_utf8) {
    if (text_.keeps_ascii(is_utf8) && append_json<true>(buffer_, text)) return;
    // Scripts read this text: no escape sequence of ANSI art gets in.
    if (ansi::has_escape(text)) {
      append_json_string(buffer_, text_.convert(ansi::without_escapes(text), is_utf8));
      return;
    }
    append_json_string(buffer_, text_.convert(text, is_utf8));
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

  // The document goes out in pieces of an output's buffer or more, not one
  // an event.
  void flush() {
    if (buffer_.size() >= host::kOutputBuffer) write_out();
  }

  void write_out() {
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

void append_json_string(std::string& json, std::string_view text) { append_json<false>(json, text); }

std::unique_ptr<CatalogueWriter> make_json_writer(std::unique_ptr<host::Output> out,
                                                  TextConversion text, Presentation shown,
                                                  std::int64_t made_at) {
  return std::make_unique<JsonWriter>(std::move(out), std::move(text), std::move(shown), made_at);
}

}  // namespace talvo::listing
