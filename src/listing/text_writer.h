#pragma once
#include "listing/catalogue.h"

// The text outputs of a run, as writers of the catalogue events: the listing
// (state.outputfile) and the exception report (state.exceptfile). They lay
// out exactly what TALVO has always written; the files themselves belong to
// the run, which opens and closes them.
namespace talvo::listing {

// The listing: area headers, file entries (missing ones as Offline when
// offline entries are on), copied lines, area totals when totals are on, the
// grand totals, and two empty lines at the end.
class ListingWriter final : public CatalogueWriter {
 public:
  void area_begin(const driver::RunState& settings, std::string_view title, std::string_view filesbbs) override;
  void file_entry(const driver::RunState& settings, const FileEntry& entry) override;
  void line(const driver::RunState& settings, const CatalogueLine& line) override;
  void area_end(const driver::RunState& settings, std::uint64_t files, std::int64_t bytes) override;
  void grand_total(const driver::RunState& settings, std::uint64_t files, std::int64_t bytes) override;
  void run_end(const driver::RunState& settings) override;
  bool close() override { return true; }  // the run closes the listing
};

// The exception report, while it is active: area headers, missing files,
// copied lines with runs of empty lines shrunk to one, literal and included
// lines, and two empty lines at the end. No totals.
class ReportWriter final : public CatalogueWriter {
 public:
  void area_begin(const driver::RunState& settings, std::string_view title, std::string_view filesbbs) override;
  void file_entry(const driver::RunState& settings, const FileEntry& entry) override;
  void line(const driver::RunState& settings, const CatalogueLine& line) override;
  void area_end(const driver::RunState&, std::uint64_t, std::int64_t) override {}
  void grand_total(const driver::RunState&, std::uint64_t, std::int64_t) override {}
  void run_end(const driver::RunState& settings) override;
  bool close() override { return true; }  // the run closes the report

 private:
  // The last line copied from the FILES.BBS into the report was empty.
  bool lastblank_ = false;
};

}  // namespace talvo::listing
