/*
 * Times the splitting of one in-memory list into lines, once with CR LF ends and once with the CRs
 * taken out beforehand.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "micro_support.h"
#include "support/string_source.h"
#include "text/line_reader.h"

namespace {


// A FILES.BBS of 10,000 entries, read line by line.
void BM_LineReader(benchmark::State& state, bool lf_ends) {
  std::string data = talvo::bench::sample_files_bbs(10000);
  if (lf_ends) {
    std::string lf;
    for (char c : data)
      if (c != '\r') lf.push_back(c);
    data = lf;
  }
  std::string line;
  std::int64_t lines = 0;
  for (auto _ : state) {
    // A pass uses up its source, so each one starts with a new source and reader.
    talvo::testing::StringSource source(data);
    talvo::text::LineReader reader(source);
    while (reader.next(line)) ++lines;
    benchmark::DoNotOptimize(line.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
  // lines already adds up over all passes, while data.size() is for one.
  state.SetItemsProcessed(lines);
}
BENCHMARK_CAPTURE(BM_LineReader, crlf, false);
BENCHMARK_CAPTURE(BM_LineReader, lf, true);

}  // namespace
