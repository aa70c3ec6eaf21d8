/*
 * Times the layout of one set of nine descriptions, once per registered style. The texts are made
 * before the timed loop and the output only counts bytes, so neither making nor storing text
 * enters the result.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "listing/description_layout.h"
#include "micro_support.h"

namespace {

// Each style over descriptions of the lengths that lists have, at the
// default width and name size.
void BM_Displaydesc(benchmark::State& state, int style) {
  talvo::listing::Settings run;
  run.desc = static_cast<talvo::listing::DescriptionStyle>(style);
  std::vector<std::string> descriptions;
  std::int64_t bytes = 0;
  // Length 0 gives an empty description; the others may end up to 11 characters past their figure,
  // so bytes sums the real sizes.
  for (std::size_t length : {0, 20, 35, 48, 49, 70, 110, 160, 230}) {
    descriptions.push_back(talvo::bench::sample_description(length, static_cast<unsigned>(length)));
    bytes += static_cast<std::int64_t>(descriptions.back().size());
  }
  talvo::bench::NullOutput out;
  for (auto _ : state) {
    for (const std::string& d : descriptions) talvo::listing::lay_out_description(run, out, d);
  }
  benchmark::DoNotOptimize(out.bytes());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * descriptions.size()));
}
BENCHMARK_CAPTURE(BM_Displaydesc, long, 0);
BENCHMARK_CAPTURE(BM_Displaydesc, hyphenated, 1);
BENCHMARK_CAPTURE(BM_Displaydesc, truncated, 2);
BENCHMARK_CAPTURE(BM_Displaydesc, wrapped, 3);

}  // namespace
