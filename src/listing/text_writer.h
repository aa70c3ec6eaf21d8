#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/output.h"
#include "listing/catalogue.h"

// The text outputs of a run, as writers of the catalogue events: the listing
// and the exception report, each written into the file it owns.
namespace talvo::listing {

// Text read as UTF-8 on its way into the listing or the report: into a
// UTF-8 output as it is (the output told so while this lives, and its layout
// counted in columns), into a code page output turned into that code page
// first, so that its layout counts the bytes that go out. Text in the code
// page is left as it is.
class Utf8Text {
 public:
  // lacking, when given, counts the characters that the code page lacks
  // ('?' in the output).
  Utf8Text(const Settings& settings, host::Output& out, bool utf8, std::uint64_t* lacking = nullptr);
  ~Utf8Text();
  Utf8Text(const Utf8Text&) = delete;
  Utf8Text& operator=(const Utf8Text&) = delete;
  // text as it goes into the output; room holds it where it was converted.
  std::string_view operator()(std::string_view text, std::string& room) const;
  // Its layout counts columns on the screen.
  bool columns() const { return into_utf8_; }

 private:
  host::Output& out_;
  bool utf8_;
  bool into_utf8_;
  const text::CodePage* page_;  // null: code page 437
  std::uint64_t* lacking_;
};

// The listing: area headers, file entries (missing ones as Offline when
// offline entries are on), copied lines, area totals when totals are on, the
// grand totals, and two empty lines at the end. With full descriptions, the
// continuation lines of a written entry are laid out under it.
class ListingWriter final : public CatalogueWriter {
 public:
  void open(std::unique_ptr<host::Output> file) { file_ = std::move(file); }
  void area_begin(const Settings& settings, InputText title, std::string_view filesbbs) override;
  void file_entry(const Settings& settings, const FileEntry& entry) override;
  void line(const Settings& settings, const CatalogueLine& line) override;
  void area_end(const Settings& settings, std::uint64_t files, text::ByteTotal bytes) override;
  void grand_total(const Settings& settings, std::uint64_t files, text::ByteTotal bytes) override;
  void run_end(const Settings& settings, const RunTotals& totals) override;
  bool close() override { return !file_ || file_->close(); }
  // The characters of lists read as UTF-8 that the listing's code page
  // lacks, written as '?', so far.
  std::uint64_t lacking() const { return lacking_; }

 private:
  // The entry that continuation lines go on with.
  enum class Entry {
    none,      // none: a continuation is a line like any other
    written,   // written: its continuations are laid out under it
    left_out,  // missing and not shown: its continuations are left out too
  };

  // Text read as UTF-8, out of line: the common case stays as lean as ever.
  [[gnu::noinline]] void utf8_entry(const Settings& settings, const FileEntry& entry);
  [[gnu::noinline]] void utf8_line(const Settings& settings, const CatalogueLine& line);

  std::unique_ptr<host::Output> file_;
  Entry entry_ = Entry::none;
  std::string name_, description_;  // UTF-8 text turned into the code page
  std::uint64_t lacking_ = 0;
};

// The exception report, while it exists and is on: area headers, missing
// files, copied lines with runs of empty lines shrunk to one, literal and
// included lines, and two empty lines at the end. No totals.
class ReportWriter final : public CatalogueWriter {
 public:
  void open(std::unique_ptr<host::Output> file) { file_ = std::move(file); }
  bool is_open() const { return file_ != nullptr; }
  void area_begin(const Settings& settings, InputText title, std::string_view filesbbs) override;
  void file_entry(const Settings& settings, const FileEntry& entry) override;
  void line(const Settings& settings, const CatalogueLine& line) override;
  void area_end(const Settings&, std::uint64_t, text::ByteTotal) override {}
  void grand_total(const Settings&, std::uint64_t, text::ByteTotal) override {}
  void run_end(const Settings& settings, const RunTotals& totals) override;
  bool close() override { return !file_ || file_->close(); }

 private:
  bool active(const Settings& settings) const { return settings.except && file_; }
  [[gnu::noinline]] void utf8_entry(const Settings& settings, const FileEntry& entry);
  [[gnu::noinline]] void utf8_line(const Settings& settings, const CatalogueLine& line);
  // Copies a FILES.BBS, literal or included line, as text.
  void copy(const Settings& settings, const CatalogueLine& line, std::string_view text);

  std::unique_ptr<host::Output> file_;
  // The last line copied from the FILES.BBS into the report was empty.
  bool lastblank_ = false;
  std::string name_, description_, text_;  // UTF-8 text turned into the code page
};

}  // namespace talvo::listing
