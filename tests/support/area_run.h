#pragma once
#include <memory>
#include <string>

#include "driver/console_report.h"
#include "driver/list_area.h"
#include "driver/run_context.h"
#include "support/memory_file_system.h"

namespace talvo::testing {

// A run's driver with no configuration file, for listing areas one at a
// time as the run does: the console told as in a run, the outputs in memory.
struct AreaRun {
  AreaRun() : AreaRun(nullptr, nullptr) {}
  // On the file system given (one the test shapes), or on one of its own;
  // lookups on the pool given, or on the run's own thread.
  explicit AreaRun(MemoryFileSystem* given, listing::LookupPool* pool = nullptr)
      : own(given ? nullptr : std::make_unique<MemoryFileSystem>()), fs(given ? *given : *own) {
    request.lookups = pool;
  }

  void open_listing(const std::string& name = "OUT") {
    run.outputs.writers.open_listing(fs.create(name, run.reporter));
    run.outputs.listingname = name;
  }
  void open_report(const std::string& name = "EXC") {
    run.outputs.writers.open_report(fs.create(name, run.reporter));
    run.catalogue.settings.except = true;
  }
  // Lists the area whose list is path and whose files are in dir.
  void process(const std::string& path, const std::string& dir, const std::string& title) {
    driver::list_area(run, title, path, dir);
  }
  // Ends the run's outputs as a run does; nothing is put in place (a test
  // reads what they were given with staged()).
  bool close() {
    run.outputs.writers.emit(listing::Audience::every,
                             [&](listing::CatalogueWriter& w) { w.run_end(settings, totals); });
    return run.outputs.writers.close();
  }

  std::unique_ptr<MemoryFileSystem> own;
  MemoryFileSystem& fs;
  MemoryConsole console;
  driver::RunRequest request;
  driver::ConsoleReport report{console};
  driver::CreatingOpener opener{fs};
  driver::Run run{fs, request, report, opener};
  listing::Settings& settings = run.catalogue.settings;
  listing::RunTotals& totals = run.catalogue.totals;
};

}  // namespace talvo::testing
