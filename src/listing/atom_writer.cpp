#include "listing/atom_writer.h"

#include <algorithm>
#include <vector>

#include "text/ascii.h"
#include "text/utf8.h"
#include "listing/ansi_art.h"
#include "listing/feed_url.h"
#include "text/dates.h"
#include "text/uuid.h"
#include "text/version.h"

namespace talvo::listing {

namespace {

// The years that RFC 3339 (and so Atom's dates) can write.
bool writable_year(std::int64_t year) { return year >= 1 && year <= 9999; }

// The urn:uuid: id of a name (RFC 4122 version 5 in the URL name space).
std::string urn_of(std::string_view name) {
  return "urn:uuid:" + text::uuid_text(text::uuid_v5(text::kUrlNamespace, name));
}

struct AtomEntry {
  std::int64_t mtime = 0;
  std::uint64_t order = 0;  // place in the catalogue
  std::string id;
  std::string name;         // UTF-8
  std::string description;  // UTF-8, continuation lines after a LF each
  std::string url;          // the download link (--url); empty: none
  std::string area;         // the area's title, UTF-8; empty: untitled
};

// True when a belongs before b in the feed: newer, or as new and earlier in
// the catalogue.
bool before(const AtomEntry& a, const AtomEntry& b) {
  return a.mtime != b.mtime ? a.mtime > b.mtime : a.order < b.order;
}

class AtomWriter final : public CatalogueWriter {
 public:
  AtomWriter(std::unique_ptr<host::Output> out, TextConversion text, AtomSettings settings, std::int64_t made_at)
      : out_(std::move(out)), text_(std::move(text)), settings_(std::move(settings)), made_at_(made_at) {}

  void area_begin(const Settings&, InputText title, std::string_view) override {
    end_entry();
    area_ = utf8(title.text, title.utf8);
  }

  void file_entry(const Settings&, const FileEntry& entry) override {
    end_entry();
    ++order_;
    if (!entry.found || !settings_.since || !host::on_or_after(entry.date, *settings_.since)) return;
    if (!writable_year(host::utc_date(entry.mtime).year) || !writable_year(entry.date.year)) return;
    AtomEntry next;
    next.mtime = entry.mtime;
    next.order = order_;
    // A file that would not make the feed is not gathered at all.
    if (kept_.size() == kMaxAtomEntries && !before(next, kept_.front())) return;
    next.name = utf8(entry.name, entry.utf8);
    next.description = utf8(entry.description, entry.utf8);
    next.url.assign(entry.url);
    if (!next.url.empty() && !settings_.feed_url.empty()) next.url = resolve_url(settings_.feed_url, next.url);
    next.area = area_;
    // Fields joined by NUL bytes, which none of them holds: no two files give
    // the same name.
    std::string key = settings_.title;
    for (std::string_view field : {std::string_view(area_), std::string_view(next.name)}) {
      key += '\0';
      key += field;
    }
    key += '\0';
    text::append_date(key, entry.date);
    next.id = urn_of(key);
    pending_ = std::move(next);
    open_ = true;
  }

  void line(const Settings&, const CatalogueLine& line) override {
    // The continuation lines of a file left out go with it: nothing is open.
    if (line.kind == LineKind::continuation && open_) {
      pending_.description += '\n';
      pending_.description += utf8(line.description, line.utf8);
      return;
    }
    end_entry();
  }

  void area_end(const Settings&, std::uint64_t, text::ByteTotal) override { end_entry(); }
  void grand_total(const Settings&, std::uint64_t, text::ByteTotal) override { end_entry(); }

  void run_end(const Settings&, const RunTotals&) override {
    end_entry();
    std::sort_heap(kept_.begin(), kept_.end(), before);
    write_feed();
    kept_.clear();
  }

  bool close() override { return out_->close(); }

 private:
  std::string utf8(std::string_view text, bool is_utf8) const {
    // Feed readers show text: no escape sequence of ANSI art gets in.
    if (ansi::has_escape(text)) return text_.convert(ansi::without_escapes(text), is_utf8);
    std::string room;
    const std::string_view shown = text_.in_utf8<text::is_printable_ascii>(text, is_utf8, room);
    if (shown.data() != room.data()) room.assign(shown);
    return room;
  }

  // The entry whose continuation lines may still come is complete: into the
  // selection, which keeps the newest kMaxAtomEntries as a heap with the one
  // to drop first at its front.
  void end_entry() {
    if (!open_) return;
    open_ = false;
    if (kept_.size() == kMaxAtomEntries) {
      std::pop_heap(kept_.begin(), kept_.end(), before);
      kept_.pop_back();
    }
    kept_.push_back(std::move(pending_));
    std::push_heap(kept_.begin(), kept_.end(), before);
  }

  void write_feed() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n"
        "  <id>";
    xml += urn_of(settings_.title);
    xml += "</id>\n  <title type=\"text\">";
    append_xml_text(xml, settings_.title);
    xml += "</title>\n";
    if (!settings_.feed_url.empty()) {
      xml += "  <link rel=\"self\" type=\"application/atom+xml\" href=\"";
      append_xml_text(xml, settings_.feed_url, true);
      xml += "\"/>\n";
    }
    xml += "  <author><name>";
    append_xml_text(xml, settings_.title);
    xml += "</name></author>\n  <updated>";
    text::append_utc_time(xml, kept_.empty() ? made_at_ : kept_.front().mtime);
    xml += "</updated>\n  <generator version=\"";
    append_xml_text(xml, TALVO_VERSION, true);
    xml += "\">TALVO</generator>\n";
    out_->write(xml);
    for (const AtomEntry& entry : kept_) {
      xml = "  <entry>\n    <id>";
      xml += entry.id;
      xml += "</id>\n    <title type=\"text\">";
      append_xml_text(xml, entry.name);
      xml += "</title>\n    <updated>";
      text::append_utc_time(xml, entry.mtime);
      xml += "</updated>\n";
      // With its address the feed is one for readers to follow, which sort
      // entries by category; without it, it stays as it always was.
      if (!entry.area.empty() && !settings_.feed_url.empty()) {
        xml += "    <category term=\"";
        append_xml_text(xml, entry.area, true);
        xml += "\"/>\n";
      }
      if (entry.url.empty()) {
        xml += "    <content type=\"text\">";
        append_xml_text(xml, entry.description);
        xml += "</content>\n";
      } else {
        // The file itself is where the link leads; the description sums it up.
        xml += "    <link rel=\"alternate\" href=\"";
        append_xml_text(xml, entry.url, true);
        xml += "\"/>\n    <summary type=\"text\">";
        append_xml_text(xml, entry.description);
        xml += "</summary>\n";
      }
      xml += "  </entry>\n";
      out_->write(xml);
    }
    out_->write("</feed>\n");
  }

  std::unique_ptr<host::Output> out_;
  TextConversion text_;
  AtomSettings settings_;
  std::int64_t made_at_;
  std::string area_;       // the current area's title, UTF-8
  std::uint64_t order_ = 0;  // file entries so far
  std::vector<AtomEntry> kept_;  // a heap by before(): the worst kept at the front
  AtomEntry pending_;      // the entry that may still get continuation lines
  bool open_ = false;      // pending_ holds one
};

}  // namespace

void append_xml_text(std::string& xml, std::string_view text, bool attribute) {
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text.front());
    const text::Utf8Sequence sequence = text::utf8_sequence(text);
    if (sequence.length == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || sequence.code_point == 0xFFFE ||
        sequence.code_point == 0xFFFF) {
      xml += text::kReplacementCharacter;
      text.remove_prefix(sequence.length == 0 ? 1 : sequence.length);
      continue;
    }
    if (c == '&') {
      xml += "&amp;";
    } else if (c == '<') {
      xml += "&lt;";
    } else if (c == '>') {
      xml += "&gt;";
    } else if (c == '"' && attribute) {
      xml += "&quot;";
    } else if (c == '\r') {
      xml += "&#13;";
    } else if (c == '\n' && attribute) {
      xml += "&#10;";
    } else if (c == '\t' && attribute) {
      xml += "&#9;";
    } else {
      xml.append(text.substr(0, sequence.length));
    }
    text.remove_prefix(sequence.length);
  }
}

std::unique_ptr<CatalogueWriter> make_atom_writer(std::unique_ptr<host::Output> out, TextConversion text,
                                                  AtomSettings settings, std::int64_t made_at) {
  return std::make_unique<AtomWriter>(std::move(out), std::move(text), std::move(settings), made_at);
}

}  // namespace talvo::listing
