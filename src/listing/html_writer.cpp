#include "listing/html_writer.h"

#include "listing/ansi_art.h"
#include "listing/html_page_assets.h"
#include "listing/html_text.h"
#include "text/dates.h"
#include "text/decimal.h"
#include "text/stack_text.h"

namespace talvo::listing {

namespace {

using namespace std::string_view_literals;

using html::append_linked_text;
using html::append_text;

constexpr std::uint64_t kRowsPerTable = 200;
// Room for a row's markup before its name and between its name and its
// description: the markup itself, a size, a shown size and three dates.
constexpr std::size_t kRowHeadRoom = 128 + text::kMaxDecimalLength + text::kMaxDateLength;
constexpr std::size_t kRowMiddleRoom = 256 + text::kMaxDecimalLength + html::kMaxHumanBytes + 3 * text::kMaxDateLength;

using html::append_bytes;
using html::counted;
using html::plural;

// The most of a table's markup held back from the spool for its height
// class; a table of longer rows keeps the default, a full table's.
constexpr std::size_t kMaxHeldTable = 2 * host::kOutputBuffer;

// Where a tag's class may still go in, in pending_.
struct HeldTag {
  std::size_t at = 0;
  bool held = false;
};

// What a table's tag holds before its height class goes in.
constexpr std::string_view kRowsTagHead = "<div class=\"rows";

// The class that reserves room for a table of this many lines off screen
// (the page's stylesheet); empty for the default, a full table's.
std::string_view rows_class(std::uint64_t lines) {
  if (lines <= 2) return " rows-2";
  if (lines <= 4) return " rows-4";
  if (lines <= 8) return " rows-8";
  if (lines <= 16) return " rows-16";
  if (lines <= 32) return " rows-32";
  if (lines <= 64) return " rows-64";
  if (lines <= 128) return " rows-128";
  return {};
}

class HtmlWriter final : public CatalogueWriter {
 public:
  HtmlWriter(std::unique_ptr<host::Output> out, TextConversion text, Presentation shown,
             std::int64_t made_at, host::OutputNotices& notices, host::Spools& spools, const PageLinks* links)
      : out_(std::move(out)), text_(std::move(text)), shown_(std::move(shown)), made_at_(made_at), notices_(notices),
        spools_(spools), links_(links) {
    // A site's page shows one area, named and anchored as the single page
    // names and anchors it.
    if (links_ != nullptr) position_ = links_->area - 1;
  }

  void area_begin(const Settings&, InputText title, std::string_view) override {
    if (in_area_) end_area(nullptr);
    end_pieces();
    ++position_;
    in_area_ = true;
    table_open_ = false;
    std::string utf8_title(utf8(title.text, title.utf8));
    anchor_ = html::area_anchor(position_, utf8_title);
    heading_.clear();
    if (title.text.empty()) {
      heading_ = "Area " + std::to_string(position_);
    } else {
      append_text(heading_, utf8_title);
    }
    pending_.append("<section id=\"");
    pending_.append(anchor_);
    pending_.append("\">\n<h2>");
    pending_.append(heading_);
    pending_.append("</h2>\n");
    body();
  }

  void file_entry(const Settings& settings, const FileEntry& entry) override {
    end_pieces();
    if (!entry.found && !settings.offline) {
      hidden_entry_ = true;
      return;
    }
    open_table();
    if (table_rows_ == kRowsPerTable) {
      close_table();
      open_table();
    }
    ++table_rows_;
    ++table_lines_;
    bool is_new = entry.found && shown_.is_new(entry.date);
    std::string& row = pending_;
    // The row's markup between its texts is put together on the stack and
    // appended whole; the size and the date, which go in more than once,
    // are written once each.
    char size_digits[text::kMaxDecimalLength];
    std::string_view size;
    char date_digits[text::kMaxDateLength];
    std::string_view date;
    text::StackText<kRowHeadRoom> head;
    head.add(!entry.found ? "<tr class=\"entry missing\""sv : is_new ? "<tr class=\"entry new\""sv : "<tr class=\"entry\""sv);
    if (entry.found) {
      size = std::string_view(size_digits, text::write_decimal(size_digits, entry.size));
      date = std::string_view(date_digits, text::write_date(date_digits, entry.date));
      // The keys that the page's script sorts by: the exact byte count (the
      // cell shows it rounded) and the date as written.
      head.add(" data-size=\""sv);
      head.add(size);
      head.add("\" data-date=\""sv);
      head.add(date);
      head.add('"');
    }
    head.add("><td class=\"name\">"sv);
    if (entry.url.empty()) {
      row.append(head.view());
      append_input(row, entry.name, entry.utf8, false);
    } else {
      // A download link is navigation, not a fetch: the page's policy stays
      // as strict.
      head.add("<a href=\""sv);
      row.append(head.view());
      append_text(row, entry.url);
      row.append("\">"sv);
      append_input(row, entry.name, entry.utf8, false);
      row.append("</a>"sv);
    }
    text::StackText<kRowMiddleRoom> middle;
    if (entry.found) {
      middle.add("</td><td class=\"size\" title=\""sv);
      middle.add(size);
      middle.add(" bytes\">"sv);
      middle.took(html::write_human_bytes(middle.end(), entry.size));
      middle.add("</td><td class=\"date\">"sv);
      // A valid date string has a year of four or more digits above 0.
      if (entry.date.year > 0) {
        middle.add("<time datetime=\""sv);
        middle.add(date);
        middle.add("\">"sv);
        middle.add(date);
        middle.add("</time>"sv);
      } else {
        middle.add(date);
      }
      // In the date's cell, out of the text that the filter searches.
      if (is_new) middle.add(" <span class=\"new\">new</span>"sv);
      middle.add("</td><td class=\"desc\">"sv);
    } else {
      middle.add("</td><td class=\"offline\" colspan=\"2\">Offline</td><td class=\"desc\">"sv);
    }
    row.append(middle.view());
    // The description is a piece of art of its own: the name's colours,
    // if any, do not carry into it.
    art_state_ = {};
    art_coloured_ = false;
    desc_tag_ = {row.size() - "\">"sv.size(), true};
    append_input(row, entry.description, entry.utf8, true);
    body();
    row_open_ = true;
  }

  void line(const Settings& settings, const CatalogueLine& line) override {
    LineKind kind = line.kind;
    if (kind == LineKind::continuation) {
      if (row_open_) {
        ++table_lines_;
        pending_.append("<br>");
        append_input(pending_, line.description, line.utf8, true);
        body();
        return;
      }
      // It continues an entry that is not shown.
      if (hidden_entry_) return;
      // With no entry above it, it is a line of the list like any other.
      kind = LineKind::other;
    }
    end_row();
    hidden_entry_ = false;
    if (kind == LineKind::other && !settings.allmode) return;
    if (!note_open_) {
      if (in_area_) {
        open_table();
        pending_.append("<tr class=\"note\"><td colspan=\"4\"><pre>\n");
        note_tag_ = {pending_.size() - ">\n"sv.size(), true};
        note_art_class_ = " class=\"art\""sv;
      } else {
        pending_.append("<pre class=\"note\">\n");
        note_tag_ = {pending_.size() - "\">\n"sv.size(), true};
        note_art_class_ = " art"sv;
      }
      body();
      note_open_ = true;
    } else if (!continues_art(kind, line)) {
      art_state_ = {};
    }
    last_line_ = kind;
    if (in_area_) ++table_lines_;
    append_input(pending_, line.text, line.utf8, false);
    pending_.push_back('\n');
    body();
  }

  void area_end(const Settings& settings, std::uint64_t files, text::ByteTotal bytes) override {
    if (!in_area_) return;
    end_pieces();
    if (table_open_) {
      close_table();
    } else {
      pending_.append("<p class=\"empty\">No files listed.</p>\n");
    }
    if (settings.totals) {
      pending_.append("<p class=\"area-total\">Total of " + plural(files, "file", "files") + " in ");
      append_bytes(pending_, bytes);
      pending_.append("</p>\n");
    }
    body();
    end_area(&files);
  }

  void grand_total(const Settings&, std::uint64_t files, text::ByteTotal bytes) override {
    end_pieces();
    pending_.append("<p class=\"grand-total\">Grand total of " + plural(files, "file", "files") + " in ");
    append_bytes(pending_, bytes);
    pending_.append("</p>\n");
    body();
  }

  void run_end(const Settings&, const RunTotals& totals) override {
    totals_ = totals;
    finish();
  }

  bool close() override {
    if (closed_) return !failed_;
    closed_ = true;
    finish();
    if (body_) spool_pending();
    if (failed_) {
      out_->close();
      return false;
    }
    write_page();
    body_.reset();
    contents_.reset();
    std::string().swap(pending_);
    std::string().swap(contents_pending_);
    bool copied = out_->close();
    return copied && !failed_;
  }

 private:
  // Text of an input (in the code page, or UTF-8) in UTF-8, without the
  // escape sequences of ANSI art. Where the code page keeps ASCII, ASCII
  // text, most of any list, is taken as it is.
  std::string_view utf8(std::string_view text, bool is_utf8) {
    if (ansi::has_escape(text)) {
      converted_ = text_.convert(ansi::without_escapes(text), is_utf8);
      return converted_;
    }
    return text_.in_utf8(text, is_utf8, converted_);
  }

  // Text of an input, escaped (linked: with its URLs as links), ANSI art in
  // its colours.
  void append_input(std::string& out, std::string_view text, bool is_utf8, bool linked) {
    if (ansi::has_escape(text) || !art_state_.is_default()) {
      append_art(out, text, is_utf8, linked);
      return;
    }
    append_plain_input(out, text, is_utf8, linked);
  }

  // ASCII text, most of any list, is escaped as it is where the code page
  // keeps ASCII, in one pass over it.
  void append_plain_input(std::string& out, std::string_view text, bool is_utf8, bool linked) {
    if (text_.keeps_ascii(is_utf8) && html::append_ascii_text(out, text, linked)) return;
    converted_ = text_.convert(text, is_utf8);
    if (linked) {
      append_linked_text(out, converted_);
    } else {
      append_text(out, converted_);
    }
  }

  // Whether a copied line goes on with the art of the line above it: the
  // next line of one included file, or of a list's lines that name no file.
  bool continues_art(LineKind kind, const CatalogueLine& line) const {
    if (kind != last_line_) return false;
    return kind == LineKind::other || (kind == LineKind::included && !line.opens_file);
  }

  // Takes what pending_ holds for the body. A page that stays small (a
  // site's page, most of all) is kept in memory to the end; past an
  // output's buffer the body goes into a spool, made then, in pieces of that
  // size or more, not one a row.
  void body() {
    if (failed_) {
      pending_.clear();
      table_tag_.held = desc_tag_.held = note_tag_.held = false;
    } else if (pending_.size() >= host::kOutputBuffer) {
      spool_pending();
    }
  }

  void spool_pending() {
    if (!body_ && !failed_) open_spools();
    // Held tags stay behind while what follows them is small enough to
    // hold, so that their class can still go in when their element ends.
    std::size_t from = pending_.size();
    for (const HeldTag* tag : {&table_tag_, &desc_tag_, &note_tag_}) {
      if (tag->held && tag->at < from) from = tag->at;
    }
    if (pending_.size() - from > kMaxHeldTable) {
      from = pending_.size();
      table_tag_.held = desc_tag_.held = note_tag_.held = false;
    }
    if (body_) body_->write(std::string_view(pending_).substr(0, from));
    pending_.erase(0, from);
    for (HeldTag* tag : {&table_tag_, &desc_tag_, &note_tag_}) tag->at = tag->held ? tag->at - from : 0;
  }

  // Puts text in at a held tag's place, if it is still held.
  void insert_at(HeldTag& tag, std::string_view text) {
    if (tag.held && !failed_) pending_.insert(tag.at, text);
    tag.held = false;
  }

  void open_spools() {
    body_ = spools_.make_spool(notices_);
    if (body_) contents_ = spools_.make_spool(notices_);
    if (!contents_) {
      body_.reset();
      failed_ = true;
      return;
    }
    contents_->write(contents_pending_);
    contents_pending_.clear();
  }

  // An area's rows go into tables of at most kRowsPerTable rows, all laid out
  // alike, so that a browser lays out and paints only the tables in view,
  // not every row of a large page before it shows the first.
  void open_table() {
    if (table_open_) return;
    table_open_ = true;
    table_rows_ = 0;
    table_lines_ = 0;
    table_tag_ = {pending_.size() + kRowsTagHead.size(), true};
    pending_.append(
        "<div class=\"rows\"><table>\n<colgroup><col class=\"name\"><col class=\"size\"><col class=\"date\"><col>"
        "</colgroup>\n<thead><tr><th scope=\"col\" data-sort=\"name\">Name</th>"
        "<th scope=\"col\" class=\"size\" data-sort=\"size\">Size</th><th scope=\"col\" data-sort=\"date\">Date</th>"
        "<th scope=\"col\">Description</th></tr></thead>\n<tbody>\n");
    body();
  }

  void close_table() {
    if (!table_open_) return;
    table_open_ = false;
    if (failed_) return;
    pending_.append("</tbody>\n</table></div>\n");
    // A table off screen keeps the room that its class reserves: the
    // stylesheet's default is a full table's.
    std::string_view size_class = rows_class(table_lines_);
    if (size_class.empty()) table_tag_.held = false;
    insert_at(table_tag_, size_class);
  }

  // Ends what is open: nothing more comes.
  void finish() {
    if (in_area_) end_area(nullptr);
    end_pieces();
  }

  // Ends the entry row whose description is still open for continuations.
  void end_row() {
    if (!row_open_) return;
    row_open_ = false;
    if (!failed_) pending_.append("</td></tr>\n"sv);
    end_art(desc_tag_, " art");
  }

  void end_note() {
    if (!note_open_) return;
    note_open_ = false;
    if (!failed_) pending_.append(in_area_ ? "</pre></td></tr>\n" : "</pre>\n");
    end_art(note_tag_, note_art_class_);
  }

  // The piece of art ends: its colours start afresh, and the element that
  // held colours is set on the art's background.
  void end_art(HeldTag& tag, std::string_view art_class) {
    if (!art_coloured_) tag.held = false;
    insert_at(tag, art_class);
    art_coloured_ = false;
    art_state_ = {};
  }

  // Text that carries ANSI art's sequences, or follows them in the same
  // piece of art: its runs in their colours.
  void append_art(std::string& out, std::string_view text, bool is_utf8, bool linked) {
    auto plain = [this, is_utf8, linked](std::string& to, std::string_view run) {
      append_plain_input(to, run, is_utf8, linked);
    };
    if (ansi::append_html(out, text, art_state_, plain)) art_coloured_ = true;
  }

  // Ends whatever a new event does not continue.
  void end_pieces() {
    end_row();
    end_note();
    hidden_entry_ = false;
  }

  // Closes the area's section and adds it to the contents; files is the
  // area's count when its end was told.
  void end_area(const std::uint64_t* files) {
    end_pieces();
    close_table();
    if (!failed_) pending_.append("</section>\n");
    in_area_ = false;
    table_open_ = false;
    if (failed_) return;
    std::string item = "<li><a href=\"#" + anchor_ + "\">" + heading_ + "</a>";
    if (files != nullptr) item.append(" <span class=\"count\">" + plural(*files, "file", "files") + "</span>");
    item.append("</li>\n");
    if (contents_) {
      contents_->write(item);
    } else {
      contents_pending_.append(item);
    }
  }

  void write(std::string_view bytes) { out_->write(bytes); }

  // A site's page: back to the index, and to the pages before and after it.
  std::string page_links() const {
    std::string nav("<nav class=\"pages\" aria-label=\"Pages\">\n<a href=\"");
    append_text(nav, links_->index);
    nav.append("\">All areas</a>");
    if (!links_->previous.empty()) {
      nav.append(" <a href=\"");
      append_text(nav, links_->previous);
      nav.append("\" rel=\"prev\">Previous page</a>");
    }
    // Paging only where the area has more than one page.
    if (!links_->previous.empty() || !links_->next.empty()) {
      nav.append(" <span>Page " + std::to_string(links_->part) + "</span>");
    }
    if (!links_->next.empty()) {
      nav.append(" <a href=\"");
      append_text(nav, links_->next);
      nav.append("\" rel=\"next\">Next page</a>");
    }
    nav.append("\n</nav>\n");
    return nav;
  }

  // The page's title and heading, escaped: the operator's title or the
  // default, and the day the listing's selection begins.
  std::string heading() {
    return html::page_heading(shown_, shown_.title.empty() ? std::string_view() : utf8(shown_.title, true));
  }

  void write_page() {
    std::string_view style = html::page_style();
    std::string_view script = html::page_script();
    const html::MadeTime made = html::made_time(made_at_);
    std::string title = heading();
    if (links_ != nullptr) {
      // The area first: what tells the pages of a site apart in a tab.
      std::string page = heading_.empty() ? std::string("Area") : heading_;
      if (links_->part > 1) page.append(" (page " + std::to_string(links_->part) + ")");
      write(html::page_top(page + " · " + title, title, style, script));
    } else {
      write(html::page_top(title, title, style, script));
    }
    write(html::header_totals(totals_, made.iso));

    if (links_ != nullptr) {
      write(page_links());
    } else if (totals_.areas > 0) {
      write("<nav aria-labelledby=\"contents\">\n<h2 id=\"contents\">Areas</h2>\n<ol>\n");
      if (contents_ && !contents_->copy_to(*out_)) failed_ = true;
      write(contents_pending_);
      write("</ol>\n</nav>\n");
    }
    // The header's count of files, for the filter's "Showing X of Y files".
    write("<main data-files=\"" + std::to_string(totals_.files) + "\">\n");
    if (totals_.areas == 0) write("<p class=\"empty\">No areas were listed.</p>\n");
    if (body_ && !body_->copy_to(*out_)) failed_ = true;
    write(pending_);
    write("</main>\n");
    if (links_ != nullptr) write(page_links());
    write(html::page_bottom(made, script));
  }

  std::unique_ptr<host::Output> out_;
  TextConversion text_;
  Presentation shown_;
  std::int64_t made_at_;

  std::unique_ptr<host::Spool> body_;      // the areas, in order
  std::unique_ptr<host::Spool> contents_;  // the table of contents' items
  std::string pending_;                        // the body's markup not yet in its spool
  std::string contents_pending_;               // the contents' items while there is no spool
  std::string converted_;                      // the last text converted to UTF-8

  host::OutputNotices& notices_;  // where a spool that cannot be made is told
  host::Spools& spools_;
  const PageLinks* links_;        // a site's page: where it links; null for the single page
  RunTotals totals_;         // the run's, for the header

  std::uint64_t position_ = 0;  // of the area being written, from 1

  // The area being written.
  bool in_area_ = false;
  bool table_open_ = false;
  std::uint64_t table_rows_ = 0;  // entry rows in the open table
  std::uint64_t table_lines_ = 0;  // lines of text in the open table: rows, continuations, copied lines
  // Tags whose class is known only at their element's end: the open
  // table's (its height), the open description's and copied lines' (ANSI
  // art), held in pending_ until then.
  HeldTag table_tag_;
  HeldTag desc_tag_;
  HeldTag note_tag_;
  std::string_view note_art_class_;  // what makes the open note's <pre> art
  ansi::SgrState art_state_;         // the colours of the art being written
  bool art_coloured_ = false;        // the open description or note shows colours
  LineKind last_line_ = LineKind::other;  // of the note being written
  std::string anchor_;
  std::string heading_;  // escaped

  bool row_open_ = false;      // an entry's description may still get continuations
  bool hidden_entry_ = false;  // the entry above is missing and not shown
  bool note_open_ = false;     // a <pre> of copied lines is open

  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<CatalogueWriter> make_html_writer(std::unique_ptr<host::Output> out,
                                                  TextConversion text, Presentation shown,
                                                  std::int64_t made_at, host::OutputNotices& notices,
                                                  host::Spools& spools, const PageLinks* links) {
  return std::make_unique<HtmlWriter>(std::move(out), std::move(text), std::move(shown), made_at, notices, spools,
                                      links);
}

}  // namespace talvo::listing
