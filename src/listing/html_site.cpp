#include "listing/html_site.h"

#include <vector>

#include "host/descriptor_sink.h"
#include "listing/ansi_art.h"
#include "listing/html_page_assets.h"
#include "listing/html_text.h"
#include "listing/html_writer.h"
#include "text/dates.h"
#include "text/decimal.h"

namespace talvo::listing {

std::string site_page_name(std::uint64_t area, std::uint64_t part) {
  std::string name("area-");
  name.append(std::to_string(area));
  if (part > 1) {
    name.push_back('-');
    name.append(std::to_string(part));
  }
  name.append(".html");
  return name;
}

namespace {

// A run of decimal digits that site_page_name could write: no leading zero.
bool is_number(std::string_view digits) {
  if (digits.empty() || digits.front() == '0') return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool is_site_page_name(std::string_view name) {
  constexpr std::string_view head = "area-";
  constexpr std::string_view tail = ".html";
  if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) return false;
  std::string_view middle = name.substr(head.size(), name.size() - head.size() - tail.size());
  const std::size_t dash = middle.find('-');
  if (dash == std::string_view::npos) return is_number(middle);
  // The second page is the first with a number of its own.
  std::string_view part = middle.substr(dash + 1);
  return is_number(middle.substr(0, dash)) && is_number(part) && part != "1";
}

namespace {

using html::append_text;

using html::append_bytes;
using html::counted;
using html::plural;

// A page's output as its writer sees it: the site keeps the output itself,
// which goes in place only with the run's other outputs, and lets the
// writer go once the page is written.
class PageOutput final : public host::Output, public host::DescriptorSink {
 public:
  explicit PageOutput(host::Output& out) : out_(out) {}
  bool close() override { return out_.close(); }
  int sink_descriptor() override {
    host::DescriptorSink* sink = host::descriptor_sink(out_);
    return sink != nullptr ? sink->sink_descriptor() : -1;
  }

 protected:
  void write_out(std::string_view bytes) override { out_.write(bytes); }

 private:
  host::Output& out_;
};

// The page being written.
struct Page {
  PageLinks links;
  std::unique_ptr<CatalogueWriter> writer;
  RunTotals totals;             // what the page shows, for its header
  std::uint64_t rows = 0;       // entries shown on it
};

class SiteWriter final : public CatalogueWriter {
 public:
  SiteWriter(std::unique_ptr<host::Output> index, OpenSitePage open_page, TextConversion text, Presentation shown,
             std::int64_t made_at, host::OutputNotices& notices, host::Spools& spools)
      : index_(std::move(index)),
        open_page_(std::move(open_page)),
        text_(std::move(text)),
        shown_(std::move(shown)),
        made_at_(made_at),
        notices_(notices),
        spools_(spools) {}

  void area_begin(const Settings& settings, InputText title, std::string_view filesbbs) override {
    if (in_area_) end_area(settings, nullptr);
    end_note();
    ++position_;
    in_area_ = true;
    title_.assign(title.text);
    title_utf8_ = title.utf8;
    filesbbs_.assign(filesbbs);
    heading_.clear();
    if (title.text.empty()) {
      heading_ = "Area " + std::to_string(position_);
    } else {
      append_text(heading_, utf8(title.text, title.utf8));
    }
    area_new_ = 0;
    parts_ = 0;
    open_page(settings, "");
  }

  void file_entry(const Settings& settings, const FileEntry& entry) override {
    if (!in_area_) return;
    const bool shown = entry.found || settings.offline;
    // The entry past a full page begins the next one; what came between
    // (the lines after the last entry) stays with the entry it follows.
    if (shown && page_ != nullptr && page_->rows == kEntriesPerPage) {
      const std::string name = site_page_name(position_, parts_ + 1);
      page_->links.next = name;
      Settings part_only = settings;
      part_only.totals = false;  // the area's total is told once, on its last page
      end_page(part_only, page_->totals.files, page_->totals.bytes);
      open_page(settings, site_page_name(position_, parts_));
    }
    if (page_ == nullptr) return;
    page_->writer->file_entry(settings, entry);
    if (!shown) return;
    ++page_->rows;
    if (entry.found) {
      ++page_->totals.files;
      page_->totals.bytes += static_cast<text::ByteTotal>(entry.size);
      if (shown_.is_new(entry.date)) ++area_new_;
    } else {
      ++page_->totals.offline;
    }
  }

  void line(const Settings& settings, const CatalogueLine& line) override {
    if (in_area_) {
      if (page_ != nullptr) page_->writer->line(settings, line);
      return;
    }
    // Between the areas: copied lines only, as the single page shows them.
    if (line.kind == LineKind::continuation || (line.kind == LineKind::other && !settings.allmode)) return;
    if (!note_open_) {
      end_list();
      piece_.assign("<pre class=\"note\">\n");
      note_open_ = true;
    } else {
      piece_.clear();
    }
    // ANSI art: its colours, each span on the art's background; they carry
    // through the lines of one included file.
    if (line.kind != LineKind::included || line.opens_file) art_state_ = {};
    if (ansi::has_escape(line.text) || !art_state_.is_default()) {
      ansi::append_html(piece_, line.text, art_state_, [this, &line](std::string& out, std::string_view run) {
        append_text(out, utf8(run, line.utf8));
      });
    } else {
      append_text(piece_, utf8(line.text, line.utf8));
    }
    piece_.push_back('\n');
    body();
  }

  void area_end(const Settings& settings, std::uint64_t files, text::ByteTotal bytes) override {
    if (in_area_) end_area(settings, &files, bytes);
  }

  void grand_total(const Settings&, std::uint64_t files, text::ByteTotal bytes) override {
    end_note();
    end_list();
    piece_.assign("<p class=\"grand-total\">Grand total of " + plural(files, "file", "files") + " in ");
    append_bytes(piece_, bytes);
    piece_.append("</p>\n");
    body();
  }

  void run_end(const Settings& settings, const RunTotals& totals) override {
    totals_ = totals;
    if (in_area_) end_area(settings, nullptr);
    end_note();
    end_list();
  }

  bool close() override {
    if (closed_) return !failed_;
    closed_ = true;
    if (in_area_) end_area(Settings{}, nullptr);
    end_note();
    end_list();
    if (!failed_) write_index();
    if (!index_->close()) failed_ = true;
    return !failed_;
  }

 private:
  std::string_view utf8(std::string_view text, bool is_utf8) {
    return text_.in_utf8(text, is_utf8, converted_);
  }

  void body() {
    if (!spool_ && !failed_) {
      spool_ = spools_.make_spool(notices_);
      if (!spool_) failed_ = true;
    }
    if (spool_) spool_->write(piece_);
  }

  // The next page of the area, previous being the name of the one before
  // it (empty for the first).
  void open_page(const Settings& settings, const std::string& previous) {
    ++parts_;
    page_.reset();
    std::unique_ptr<host::Output> out = open_page_(site_page_name(position_, parts_));
    if (!out) {
      failed_ = true;
      return;
    }
    page_ = std::make_unique<Page>();
    page_->links = PageLinks{.index = std::string(kSiteIndex), .previous = previous, .next = {}, .area = position_,
                             .part = parts_};
    page_->totals.areas = 1;
    page_->writer =
        make_html_writer(std::make_unique<PageOutput>(*out), text_, shown_, made_at_, notices_, spools_, &page_->links);
    outputs_.push_back(std::move(out));
    page_->writer->area_begin(settings, InputText(title_, title_utf8_), filesbbs_);
  }

  // Ends the page being written: its area's end as the page tells it, then
  // the page itself.
  void end_page(const Settings& settings, std::uint64_t files, text::ByteTotal bytes) {
    if (page_ == nullptr) return;
    page_->writer->area_end(settings, files, bytes);
    finish_page();
  }

  void finish_page() {
    if (page_ == nullptr) return;
    page_->writer->run_end(Settings{}, page_->totals);
    if (!page_->writer->close()) failed_ = true;
    page_.reset();
  }

  // files: the area's count when its end was told; null when it never was.
  void end_area(const Settings& settings, const std::uint64_t* files, text::ByteTotal bytes = 0) {
    if (files != nullptr) {
      end_page(settings, *files, bytes);
    } else {
      finish_page();
    }
    in_area_ = false;
    if (!list_open_) {
      piece_.assign(listed_ == 0 ? "<ol class=\"areas\">\n" : "<ol class=\"areas\" start=\"" +
                                                                   std::to_string(listed_ + 1) + "\">\n");
      body();
      list_open_ = true;
    }
    ++listed_;
    piece_.assign("<li><a href=\"" + site_page_name(position_, 1) + "\">" + heading_ + "</a>");
    if (files != nullptr) piece_.append(" <span class=\"count\">" + plural(*files, "file", "files") + "</span>");
    if (shown_.new_from) piece_.append(" <span class=\"count\">" + std::to_string(area_new_) + " new</span>");
    if (parts_ > 1) piece_.append(" <span class=\"count\">" + std::to_string(parts_) + " pages</span>");
    piece_.append("</li>\n");
    body();
  }

  void end_list() {
    if (!list_open_) return;
    list_open_ = false;
    piece_.assign("</ol>\n");
    body();
  }

  void end_note() {
    if (!note_open_) return;
    note_open_ = false;
    piece_.assign("</pre>\n");
    body();
  }

  void write(std::string_view bytes) { index_->write(bytes); }

  void write_index() {
    std::string_view style = html::page_style();
    const html::MadeTime made = html::made_time(made_at_);
    const std::string title =
        html::page_heading(shown_, shown_.title.empty() ? std::string_view() : utf8(shown_.title, true));
    // No script: the index has nothing to filter.
    write(html::page_top(title, title, style, {}));
    write(html::header_totals(totals_, made.iso));
    write("<main>\n<h2 id=\"contents\">Areas</h2>\n");
    if (totals_.areas == 0 && listed_ == 0) write("<p class=\"empty\">No areas were listed.</p>\n");
    if (spool_ && !spool_->copy_to(*index_)) failed_ = true;
    write("</main>\n");
    write(html::page_bottom(made, {}));
    spool_.reset();
  }

  std::unique_ptr<host::Output> index_;
  OpenSitePage open_page_;
  TextConversion text_;
  Presentation shown_;
  std::int64_t made_at_;
  host::OutputNotices& notices_;
  host::Spools& spools_;

  std::unique_ptr<host::Spool> spool_;  // the index's list and notes, in order
  std::string piece_;
  std::string converted_;
  RunTotals totals_;
  ansi::SgrState art_state_;  // the colours of the copied lines' art

  // Every page's output, closed but not yet in place, and the page being
  // written (null when it could not be made).
  std::vector<std::unique_ptr<host::Output>> outputs_;
  std::unique_ptr<Page> page_;

  std::uint64_t position_ = 0;  // of the area being written, from 1
  bool in_area_ = false;
  std::string title_;     // as the configuration wrote it, for each of its pages
  bool title_utf8_ = false;
  std::string filesbbs_;
  std::string heading_;   // escaped, for the index
  std::uint64_t parts_ = 0;     // pages of the area so far
  std::uint64_t area_new_ = 0;  // its files marked new

  std::uint64_t listed_ = 0;  // areas in the index's list
  bool list_open_ = false;
  bool note_open_ = false;
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<CatalogueWriter> make_html_site_writer(std::unique_ptr<host::Output> index, OpenSitePage open_page,
                                                       TextConversion text, Presentation shown, std::int64_t made_at,
                                                       host::OutputNotices& notices, host::Spools& spools) {
  return std::make_unique<SiteWriter>(std::move(index), std::move(open_page), std::move(text), std::move(shown),
                                      made_at, notices, spools);
}

}  // namespace talvo::listing
