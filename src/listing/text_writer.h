#pragma once
#include <memory>

#include "host/output.h"
#include "listing/catalogue.h"

// The text outputs of a run, as writers of the catalogue events: the listing
// and the exception report. They lay out exactly what TALVO has always
// written, each into the file it owns.
namespace talvo::listing {

// The listing: area headers, file entries (missing ones as Offline when
// offline entries are on), copied lines, area totals when totals are on, the
// grand totals, and two empty lines at the end. With full descriptions, the
// continuation lines of a written entry are laid out under it.
class ListingWriter final : public CatalogueWriter {
 public:
  void open(std::unique_ptr<host::Output> file) { file_ = std::move(file); }
  void area_begin(const Settings& settings, std::string_view title, std::string_view filesbbs) override;
  void file_entry(const Settings& settings, const FileEntry& entry) override;
  void line(const Settings& settings, const CatalogueLine& line) override;
  void area_end(const Settings& settings, std::uint64_t files, text::ByteTotal bytes) override;
  void grand_total(const Settings& settings, std::uint64_t files, text::ByteTotal bytes) override;
  void run_end(const Settings& settings, const RunTotals& totals) override;
  bool close() override { return !file_ || file_->close(); }

 private:
  // The entry that continuation lines go on with.
  enum class Entry {
    none,      // none: a continuation is a line like any other
    written,   // written: its continuations are laid out under it
    left_out,  // missing and not shown: its continuations are left out too
  };

  std::unique_ptr<host::Output> file_;
  Entry entry_ = Entry::none;
};

// The exception report, while it exists and is on: area headers, missing
// files, copied lines with runs of empty lines shrunk to one, literal and
// included lines, and two empty lines at the end. No totals.
class ReportWriter final : public CatalogueWriter {
 public:
  void open(std::unique_ptr<host::Output> file) { file_ = std::move(file); }
  bool is_open() const { return file_ != nullptr; }
  void area_begin(const Settings& settings, std::string_view title, std::string_view filesbbs) override;
  void file_entry(const Settings& settings, const FileEntry& entry) override;
  void line(const Settings& settings, const CatalogueLine& line) override;
  void area_end(const Settings&, std::uint64_t, text::ByteTotal) override {}
  void grand_total(const Settings&, std::uint64_t, text::ByteTotal) override {}
  void run_end(const Settings& settings, const RunTotals& totals) override;
  bool close() override { return !file_ || file_->close(); }

 private:
  bool active(const Settings& settings) const { return settings.except && file_; }

  std::unique_ptr<host::Output> file_;
  // The last line copied from the FILES.BBS into the report was empty.
  bool lastblank_ = false;
};

}  // namespace talvo::listing
