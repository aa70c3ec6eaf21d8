#include "listing/text_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "text/ascii.h"
#include "text/utf8_output.h"
#include "listing/description_layout.h"
#include "text/columns.h"
#include "text/dates.h"
#include "text/decimal.h"

namespace talvo::listing {

namespace {

// Offline mark: as wide as the size and date block of a found file, the word
// ending where the date ends.
constexpr std::string_view kOffline = "Offline  ";

// Columns that text takes: on the screen for UTF-8 text in a UTF-8 listing,
// else its bytes.
std::size_t columns_of(bool columns, std::string_view text) {
  return columns ? text::utf8_columns(text) : text.size();
}

void write_header(const Settings& state, host::Output& out, std::string_view title, bool columns) {
  const std::size_t title_columns = columns_of(columns, title);
  std::string_view indent;
  if (state.centertitles) {
    int c = (state.width - static_cast<int>(title_columns) - 3) / 2;
    if (c > 0) indent = spaces.substr(0, std::min<std::size_t>(static_cast<std::size_t>(c), spaces.size()));
  }
  std::string_view rule = dashes.substr(0, std::min(title_columns + 6, dashes.size()));
  out.line("");
  out.line("");
  out.write(indent);
  out.line(rule);
  out.write(indent);
  out.write("   ");
  out.line(title);
  out.write(indent);
  out.line(rule);
  out.line(indent);
}

void write_name_column(const Settings& state, host::Output& out, std::string_view name, bool columns) {
  std::size_t size = static_cast<std::size_t>(state.namesize);
  name = name.substr(0, columns ? text::utf8_fitting(name, size) : size);
  out.write(name);
  std::size_t pad = size - columns_of(columns, name);
  while (pad > 0) {
    std::size_t n = std::min(pad, spaces.size());
    out.write(spaces.substr(0, n));
    pad -= n;
  }
}

// The block between a found file's name and its description: the size
// right-aligned in 9 columns (wider when it has more digits), a blank, the
// date in the operator's format and two blanks. Built in place, as it is
// written for every file: no formatting engine and nothing on the heap.
constexpr std::size_t kMaxSizeAndDate = text::kMaxDecimalLength + 1 + text::kMaxListingDateLength + 2;

[[gnu::always_inline]] inline char* write_size_and_date(char* out, std::int64_t size, const host::DateTime& date,
                                                        text::DateFormat format) {
  char* p = out + 9;
  if (!text::write_right_aligned(out, size, 9)) {
    // Wider than nine digits (or below zero): as many columns as it takes.
    char digits[text::kMaxDecimalLength];
    auto n = static_cast<std::size_t>(text::write_decimal(digits, size) - digits);
    std::size_t pad = n < 9 ? 9 - n : 0;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, digits, n);
    p = out + pad + n;
  }
  *p++ = ' ';
  p = text::write_listing_date(p, date, format);
  *p++ = ' ';
  *p++ = ' ';
  return p;
}

// A found file's name column, size and date, in one write where the name
// column is bytes (not UTF-8) and of a width the options allow.
constexpr std::size_t kMaxPlainNameColumn = 80;

// Inline in both of its callers: in the one for the code page's text, as
// every entry of most lists goes through it.
[[gnu::always_inline]] inline void write_found_columns(const Settings& state, host::Output& out,
                                                       const FileEntry& entry, bool columns) {
  const auto name_columns = static_cast<std::size_t>(state.namesize);
  char block[kMaxPlainNameColumn + kMaxSizeAndDate];
  char* p = block;
  if (columns || name_columns > kMaxPlainNameColumn) {
    write_name_column(state, out, entry.name, columns);
  } else {
    const std::string_view name = entry.name.substr(0, name_columns);
    std::memcpy(p, name.data(), name.size());
    std::memset(p + name.size(), ' ', name_columns - name.size());
    p += name_columns;
  }
  p = write_size_and_date(p, entry.size, entry.date, state.date_format);
  out.write(std::string_view(block, static_cast<std::size_t>(p - block)));
}

// A missing file: its name, the offline mark and its own layout of the description.
void write_offline_entry(const Settings& state, host::Output& out, const FileEntry& entry, bool columns) {
  write_name_column(state, out, entry.name, columns);
  out.write(spaces.substr(0, static_cast<std::size_t>(fixed_block_width(state)) - kOffline.size()));
  out.write(kOffline);
  lay_out_description(state, out, entry.description, columns);
}

bool from_files_bbs(LineKind kind) { return kind == LineKind::other || kind == LineKind::continuation; }

// A continuation line under its entry: on a line of its own from the
// description column, without its leading blanks, laid out like a
// description. One with no words writes nothing.
void write_continuation(const Settings& state, host::Output& out, std::string_view words, bool columns) {
  std::size_t start = words.find_first_not_of(' ');
  if (start == std::string_view::npos) return;
  out.write(continuation_indent(state));
  lay_out_description(state, out, words.substr(start), columns);
}

}  // namespace

Utf8Text::Utf8Text(const Settings& settings, host::Output& out, bool utf8, std::uint64_t* lacking)
    : out_(out), utf8_(utf8), into_utf8_(utf8 && settings.utf8_text), page_(settings.code_page), lacking_(lacking) {
  if (into_utf8_) out_.take_utf8(true);
}

Utf8Text::~Utf8Text() {
  if (into_utf8_) out_.take_utf8(false);
}

std::string_view Utf8Text::operator()(std::string_view text, std::string& room) const {
  if (!utf8_ || into_utf8_ || text::is_ascii(text)) return text;
  const text::CodePage& page = page_ != nullptr ? *page_ : text::cp437();
  if (lacking_ != nullptr) *lacking_ += page.lacking(text);
  room.resize(text.size());
  room.resize(page.from_utf8(text, room.data()));
  return room;
}

void ListingWriter::area_begin(const Settings& settings, InputText title, std::string_view) {
  entry_ = Entry::none;
  if (title.text.empty()) return;
  const Utf8Text in(settings, *file_, title.utf8);
  write_header(settings, *file_, in(title.text, name_), in.columns());
}

void ListingWriter::file_entry(const Settings& settings, const FileEntry& entry) {
  if (entry.utf8) return utf8_entry(settings, entry);
  host::Output& out = *file_;
  entry_ = Entry::written;
  if (entry.found) {
    write_found_columns(settings, out, entry, false);
    lay_out_description(settings, out, entry.description);
  } else if (settings.offline) {
    write_offline_entry(settings, out, entry, false);
  } else {
    entry_ = Entry::left_out;
  }
}

// An entry of a list read as UTF-8, out of the way of the others.
void ListingWriter::utf8_entry(const Settings& settings, const FileEntry& entry) {
  entry_ = entry.found || settings.offline ? Entry::written : Entry::left_out;
  if (entry_ == Entry::left_out) return;
  host::Output& out = *file_;
  const Utf8Text in(settings, out, true, &lacking_);
  FileEntry shown = entry;
  shown.name = in(entry.name, name_);
  shown.description = in(entry.description, description_);
  if (!entry.found) return write_offline_entry(settings, out, shown, in.columns());
  write_found_columns(settings, out, shown, in.columns());
  lay_out_description(settings, out, shown.description, in.columns());
}

// Lines of the FILES.BBS that are no entry, continuations among them, are
// copied only when all lines are asked for; with full descriptions an entry's
// continuations go with the entry instead.
void ListingWriter::line(const Settings& settings, const CatalogueLine& line) {
  if (line.utf8) return utf8_line(settings, line);
  if (line.kind == LineKind::continuation && settings.full_descriptions && entry_ != Entry::none) {
    if (entry_ == Entry::written) write_continuation(settings, *file_, line.description, false);
    return;
  }
  entry_ = Entry::none;
  if (from_files_bbs(line.kind) && !settings.allmode) return;
  file_->line(line.text);
}

// The same for a line read as UTF-8.
void ListingWriter::utf8_line(const Settings& settings, const CatalogueLine& line) {
  const Utf8Text in(settings, *file_, true, &lacking_);
  if (line.kind == LineKind::continuation && settings.full_descriptions && entry_ != Entry::none) {
    if (entry_ == Entry::written) {
      write_continuation(settings, *file_, in(line.description, description_), in.columns());
    }
    return;
  }
  entry_ = Entry::none;
  if (from_files_bbs(line.kind) && !settings.allmode) return;
  file_->line(in(line.text, description_));
}

void ListingWriter::area_end(const Settings& settings, std::uint64_t files, text::ByteTotal bytes) {
  if (!settings.totals) return;
  host::Output& out = *file_;
  out.line("");
  out.line("Total of " + std::to_string(files) + " files in " + text::total_text(bytes) + " bytes");
  out.line("");
}

void ListingWriter::grand_total(const Settings&, std::uint64_t files, text::ByteTotal bytes) {
  host::Output& out = *file_;
  out.line("");
  out.line("Grand total of " + std::to_string(files) + " files in " + text::total_text(bytes) + " bytes");
  out.line("");
}

void ListingWriter::run_end(const Settings&, const RunTotals&) {
  file_->line("");
  file_->line("");
}

void ReportWriter::area_begin(const Settings& settings, InputText title, std::string_view) {
  lastblank_ = false;
  if (title.text.empty() || !active(settings)) return;
  const Utf8Text in(settings, *file_, title.utf8);
  write_header(settings, *file_, in(title.text, name_), in.columns());
}

void ReportWriter::file_entry(const Settings& settings, const FileEntry& entry) {
  if (entry.found || !active(settings)) return;
  lastblank_ = false;
  if (entry.utf8) return utf8_entry(settings, entry);
  write_offline_entry(settings, *file_, entry, false);
}

// A missing file of a list read as UTF-8: out of the way of the others.
void ReportWriter::utf8_entry(const Settings& settings, const FileEntry& entry) {
  const Utf8Text in(settings, *file_, true);
  FileEntry shown = entry;
  shown.name = in(entry.name, name_);
  shown.description = in(entry.description, description_);
  write_offline_entry(settings, *file_, shown, in.columns());
}

// Copied FILES.BBS lines: a run of empty lines shrinks to one.
void ReportWriter::line(const Settings& settings, const CatalogueLine& line) {
  if (!active(settings)) return;
  if (line.utf8) return utf8_line(settings, line);
  copy(settings, line, line.text);
}

void ReportWriter::utf8_line(const Settings& settings, const CatalogueLine& line) {
  const Utf8Text in(settings, *file_, true);
  copy(settings, line, in(line.text, text_));
}

void ReportWriter::copy(const Settings& settings, const CatalogueLine& line, std::string_view text) {
  host::Output& out = *file_;
  if (!from_files_bbs(line.kind)) {
    out.line(text);
    return;
  }
  if (!settings.allmode) return;
  if (!text.empty()) {
    out.line(text);
    lastblank_ = false;
  } else if (!lastblank_) {
    out.line(text);
    lastblank_ = true;
  }
}

void ReportWriter::run_end(const Settings& settings, const RunTotals&) {
  if (!active(settings)) return;
  file_->line("");
  file_->line("");
}

}  // namespace talvo::listing
