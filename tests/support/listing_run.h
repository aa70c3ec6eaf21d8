#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/local_date.h"
#include "host/output_notice.h"
#include "listing/area_source.h"
#include "listing/outputs.h"
#include "listing/process.h"
#include "listing/settings.h"
#include "listing/totals.h"
#include "support/memory_file_system.h"

namespace talvo::testing {

// The notices of outputs, kept as they come.
class KeptNotices : public host::OutputNotices {
 public:
  void notice(const host::OutputNotice& notice) override { kinds.push_back(notice.kind); }
  std::vector<host::OutputNotice::Kind> kinds;
};

// The listing layer as a run drives it, areas listed one at a time with no
// configuration file: the settings, the totals and the outputs, in memory.
struct ListingRun {
  ListingRun() : ListingRun(nullptr) {}
  // On the file system given (one the test shapes), or on one of its own.
  explicit ListingRun(MemoryFileSystem* given)
      : own(given ? nullptr : std::make_unique<MemoryFileSystem>()), fs(given ? *given : *own) {}

  void open_listing(const std::string& name = "OUT") { writers.open_listing(fs.create(name, notices)); }
  void open_report(const std::string& name = "EXC") {
    writers.open_report(fs.create(name, notices));
    settings.except = true;
  }
  // Lists the area whose list is path and whose files are in dir; false
  // when the list cannot be opened.
  bool process(const std::string& path, const std::string& dir, const std::string& title) {
    const listing::AreaPaths paths = listing::host_paths(fs, path, dir);
    std::unique_ptr<listing::AreaSource> source =
        listing::AreaSource::open(fs, nullptr, paths.list, paths.dir, settings.filestyle);
    if (!source) return false;
    totals.add(listing::process(settings, writers, *source, listing::InputText(title, false), paths.list, dates));
    return true;
  }
  // A literal or included line of the configuration, for every output.
  void line(listing::LineKind kind, std::string_view text, bool opens_file = false) {
    listing::CatalogueLine line;
    line.kind = kind;
    line.text = text;
    line.opens_file = opens_file;
    writers.emit(listing::Audience::every, [&](listing::CatalogueWriter& w) { w.line(settings, line); });
  }
  // Ends the outputs as a run does; nothing is put in place (a test reads
  // what they were given with staged()).
  bool close() {
    writers.emit(listing::Audience::every, [&](listing::CatalogueWriter& w) { w.run_end(settings, totals); });
    return writers.close();
  }

  std::unique_ptr<MemoryFileSystem> own;
  MemoryFileSystem& fs;
  KeptNotices notices;
  listing::Settings settings;
  listing::RunTotals totals;
  host::LocalDates dates;
  listing::Outputs writers;  // last: dropped first, while the rest is there
};

}  // namespace talvo::testing
