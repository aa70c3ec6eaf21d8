/*
 * Runs one in-memory area through process() over and over. The list text and the files are made
 * separately and meet only by name, so the setup loop must form names just as sample_files_bbs
 * does. Settings, file system and outputs serve all passes, while the area source is opened anew
 * for each.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "listing/process.h"
#include "micro_support.h"
#include "support/memory_file_system.h"

namespace {

// One area of 1,000 entries, every twentieth missing, through process() on the
// in-memory file system: the per-entry path without the disk. The lookups
// themselves are the memory file system's; the rest is TALVO's.
void BM_ProcessArea(benchmark::State& state) {
  constexpr int kEntries = 1000;
  talvo::testing::MemoryFileSystem fs;
  std::string list = talvo::bench::sample_files_bbs(kEntries);
  fs.add("/bbs/area/FILES.BBS", list);
  for (int i = 0; i < kEntries; ++i) {
    // Entries 19, 39 and so on to 999 stay in the list but get no file: 50 of 1,000.
    if (i % 20 == 19) continue;
    char name[16];
    std::snprintf(name, sizeof name, "FILE%04d.ZIP", i);
    fs.add_sized(std::string("/bbs/area/") + name, 1000 + i * 977, 700000000 + i * 86400);
  }
  talvo::listing::Settings settings;
  settings.desc = talvo::listing::DescriptionStyle::wrapped;
  settings.totals = true;
  settings.offline = true;
  settings.except = true;
  auto listing = std::make_unique<talvo::bench::NullOutput>();
  // Ownership moves to outputs below; this pointer is for reading the count.
  talvo::bench::NullOutput* out = listing.get();
  talvo::listing::Outputs outputs;
  outputs.open_listing(std::move(listing));
  outputs.open_report(std::make_unique<talvo::bench::NullOutput>());
  talvo::host::LocalDates dates;
  for (auto _ : state) {
    auto source = talvo::listing::AreaSource::open(fs, nullptr, "/bbs/area/FILES.BBS", "/bbs/area/", settings.filestyle);
    benchmark::DoNotOptimize(
        talvo::listing::process(settings, outputs, *source, "Benchmark area", "/bbs/area/FILES.BBS", dates));
  }
  benchmark::DoNotOptimize(out->bytes());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntries);
  // Counts the bytes of the list, not those of the listing written.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_ProcessArea);

}  // namespace
