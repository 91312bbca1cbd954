/*
 * Times the decoding of a full sample desk journal image, passing the whole image size as received
 * so that the received-bytes limit cuts off no record.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "desk/decode/JournalImageDecoder.h"
#include "tools/sample/SampleJournals.h"

namespace {

void BM_DecodeFullJournalImage(benchmark::State& state) {
  const std::vector<std::uint8_t> image = sample_data::deskJournalImage();
  for (auto _ : state) {
    desk::DecodedJournal journal = desk::DecodeJournalImage(image, image.size());
    benchmark::DoNotOptimize(journal);
  }
}
BENCHMARK(BM_DecodeFullJournalImage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
