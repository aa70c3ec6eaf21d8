#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "host/output.h"
#include "listing/catalogue.h"
#include "listing/text_writer.h"

namespace talvo::listing {

// Who takes an event. A new-files selection leaves the files it does not show
// out of every output but the exception report, which lists every missing
// file whatever its area shows.
enum class Audience {
  every,        // the listing, the report and the extra outputs
  report_only,  // the exception report alone
  shown,        // every writer but the report
};

// Every output of a run with its writer: the text listing, the exception
// report once it is made, and the extra outputs (the feed, the page). Events
// reach them in a fixed order: the listing, the report, then the extra
// outputs in the order they were added.
class Outputs {
 public:
  void open_listing(std::unique_ptr<host::Output> file) { listing_.open(std::move(file)); }
  void open_report(std::unique_ptr<host::Output> file) { report_.open(std::move(file)); }
  bool has_report() const { return report_.is_open(); }
  // See ListingWriter::lacking.
  std::uint64_t listing_lacking() const { return listing_.lacking(); }
  void add(std::unique_ptr<CatalogueWriter> writer) { extras_.push_back(std::move(writer)); }

  template <class Event>
  void emit(Audience to, const Event& event) {
    if (to != Audience::report_only) event(static_cast<CatalogueWriter&>(listing_));
    if (to != Audience::shown) event(static_cast<CatalogueWriter&>(report_));
    if (to == Audience::report_only) return;
    for (const std::unique_ptr<CatalogueWriter>& writer : extras_) event(*writer);
  }

  // Writes out and ends every output, each one whatever became of the others;
  // false when any write into any of them failed.
  bool close() {
    bool written = listing_.close();
    if (!report_.close()) written = false;
    for (const std::unique_ptr<CatalogueWriter>& writer : extras_) {
      if (!writer->close()) written = false;
    }
    return written;
  }

 private:
  ListingWriter listing_;
  ReportWriter report_;
  std::vector<std::unique_ptr<CatalogueWriter>> extras_;
};

}  // namespace talvo::listing
