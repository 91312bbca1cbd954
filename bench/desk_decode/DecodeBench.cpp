#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "desk/decode/JournalImageDecoder.h"

namespace {

// A full image: 968 records of varied codes and times, rotated so that both reorderings work.
std::vector<std::uint8_t> fullImage() {
  std::vector<std::uint8_t> image(desk::kJournalImageSize, 0);
  const unsigned count = desk::kEventRecordCapacity;
  image[0] = static_cast<std::uint8_t>(count >> 8);
  image[1] = static_cast<std::uint8_t>(count);
  image[3] = 100;
  for (int s = 0; s < 16; ++s) image[4 + static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s * 3 + 1);
  auto toBcd = [](unsigned v) { return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10)); };
  for (unsigned r = 0; r < count; ++r) {
    std::uint8_t* rec = image.data() + desk::kJournalHeaderSize + r * desk::kEventRecordSize;
    const unsigned minute = (r + 300) % count;  // the ring wraps at record 668
    rec[0] = static_cast<std::uint8_t>(r % 42);
    rec[1] = static_cast<std::uint8_t>(r % 48 + 1);
    rec[2] = toBcd(minute % 60);
    rec[3] = toBcd(minute / 60 % 60);
    rec[4] = toBcd(minute / 3600 + 8);
    rec[5] = toBcd(1);
    rec[6] = toBcd(12);
    rec[7] = 9;
    rec[8] = static_cast<std::uint8_t>(r % 16 + 1);
    rec[9] = static_cast<std::uint8_t>(r % 4);
  }
  return image;
}

void BM_DecodeFullJournalImage(benchmark::State& state) {
  const std::vector<std::uint8_t> image = fullImage();
  for (auto _ : state) {
    desk::DecodedJournal journal = desk::DecodeJournalImage(image, image.size());
    benchmark::DoNotOptimize(journal);
  }
}
BENCHMARK(BM_DecodeFullJournalImage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
