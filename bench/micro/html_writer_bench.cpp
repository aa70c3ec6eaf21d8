/*
 * Feeds one HTML writer the same area again and again, each pass going from area_begin through
 * 1,000 entries to area_end. Names and descriptions are made once before the timed loop; run_end
 * and close follow it, a single time for all passes. The output only counts, and its count is read
 * after close.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "host/output/outputs.h"
#include "text/utf8_output.h"
#include "listing/html_writer.h"
#include "micro_support.h"
#include "support/cp437.h"
#include "support/notice_recorder.h"

namespace {

// The web page's cost per file entry: an area of 1,000 entries (every
// twentieth missing, offline on) through the HTML writer into its spool, and
// the page written out at the end into an output that keeps nothing.
void BM_HtmlWriterArea(benchmark::State& state) {
  constexpr int kEntries = 1000;
  talvo::testing::NoticeRecorder notices;
  talvo::host::TempFileSpools spools;
  talvo::listing::Settings run;
  run.offline = true;
  run.totals = true;
  std::vector<std::string> names;
  std::vector<std::string> descriptions;
  for (int i = 0; i < kEntries; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "FILE%04d.ZIP", i);
    names.emplace_back(name);
    // The lengths cycle through 40, 55, 70 and so on to 130, and the entry number as seed varies
    // the words.
    descriptions.push_back(talvo::bench::sample_description(40 + static_cast<std::size_t>(i % 7) * 15,
                                                            static_cast<unsigned>(i)));
  }
  auto page = std::make_unique<talvo::bench::NullOutput>();
  // The page moves into the writer below, so this plain pointer is kept to read the count.
  talvo::bench::NullOutput* out = page.get();
  auto writer = talvo::listing::make_html_writer(std::move(page), {talvo::testing::cp437_to_utf8}, {}, 0, notices, spools);
  for (auto _ : state) {
    writer->area_begin(run, "Benchmark area", "/bbs/area/FILES.BBS");
    for (int i = 0; i < kEntries; ++i) {
      talvo::listing::FileEntry entry;
      entry.name = names[static_cast<std::size_t>(i)];
      entry.description = descriptions[static_cast<std::size_t>(i)];
      entry.found = i % 20 != 19;
      entry.size = 1000 + i * 977;
      entry.date.year = 1994;
      entry.date.month = 1 + i % 12;
      // Days stop at 28, so that each one exists in every month.
      entry.date.day = 1 + i % 28;
      writer->file_entry(run, entry);
    }
    writer->area_end(run, kEntries, 0);
  }
  writer->run_end(run, talvo::listing::RunTotals());
  writer->close();
  benchmark::DoNotOptimize(out->bytes());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntries);
  // A running total over all passes, hence no factor of iterations.
  state.SetBytesProcessed(static_cast<std::int64_t>(out->bytes()));
}
BENCHMARK(BM_HtmlWriterArea);

}  // namespace
