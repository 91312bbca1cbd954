/*
 * Measures how fast a synthetic journal of 4095 records is decoded and written into a text grid
 * for the Q, NX and NXM system types. The message texts, device tables and journal bytes are built
 * once per benchmark, outside the timed loop. Each iteration copies the journal, because
 * DecodeJournal rotates its buffer in place, then decodes the copy and writes the rows into one
 * grid that is reused across iterations. Throughput is reported as records per second.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/StringLibrary.h"
#include "platform/TextGrid.h"
#include "station/decode/JournalDecoder.h"

namespace {

// Number of 16-byte records, so the journal is 65520 bytes; the grid gets one more row, 4096 in
// all.
constexpr int kRecords = 4095;

// The Russian texts of the decoders, as the window has them.
station::MessageTexts messageTexts() {
  station::MessageTexts texts;
  const platform::StringLibrary library = platform::StringLibrary::load(QStringLiteral(DECODE_MESSAGES));
  // Fills each slot k of MessageTexts from library entry 1000 + k, passing 150 as the length
  // limit.
  for (std::size_t k = 0; k < texts.size(); ++k) library.lookup(1000 + static_cast<int>(k), 150, texts[k]);
  return texts;
}

// 64 sections with names, 16 registered devices, and the journal vector in the middle.
station::DownloadTables deviceTables() {
  station::DownloadTables t;
  t.JournalVector = 1500;
  for (int s = 0; s < 64; ++s) {
    // Sections 0, 3, 6 and so on get a Cyrillic name and the rest a Latin one, so both kinds of
    // text reach the decoder.
    t.SectionNames << (s % 3 == 0 ? QStringLiteral("раздел %1").arg(s) : QStringLiteral("Office %1 West").arg(s));
    t.SectionPointers.push_back(s + 1);
  }
  for (int d = 0; d < 16; ++d) t.RegisteredDevices.push_back({d, d % 3 == 0 ? 20 : 7});
  t.DeviceDescriptor.Length = 32;
  return t;
}

// A full journal cycling through events of every class, with changing fields, times and dates.
std::vector<std::uint8_t> fullJournal() {
  struct Event {
    std::uint8_t recordClass;
    std::uint8_t code;
  };
  const Event events[] = {{0x33, 0},  {0x33, 56},  {0x33, 112}, {0x33, 129}, {0x31, 67},  {0x13, 83},
                          {0x13, 66}, {0x13, 131}, {0x11, 16},  {0x11, 24},  {0x11, 48},  {0x11, 71},
                          {0x14, 2},  {0x14, 6},   {0x34, 2},   {0x34, 86},  {0x15, 112}, {0x35, 112}};
  // Packs 0 to 99 as two decimal digits in the high and low nibble, e.g. 37 becomes 0x37.
  const auto bcd = [](int v) { return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10)); };
  std::vector<std::uint8_t> items;
  items.reserve(kRecords * 16);
  for (int r = 0; r < kRecords; ++r) {
    // The 18 entries repeat in order, so record r uses entry r % 18.
    const Event& e = events[r % std::size(events)];
    // The middle bytes cycle with different periods so that neighbouring records differ, and r *
    // 37 wraps modulo 256 in the cast; the last byte is 8 for records 0 to 1999, 9 for 2000 to
    // 3999 and 10 from 4000 on.
    const std::uint8_t record[16] = {e.code,
                                     e.recordClass,
                                     static_cast<std::uint8_t>(r % 16),
                                     static_cast<std::uint8_t>(r % 7),
                                     static_cast<std::uint8_t>(r * 37),
                                     static_cast<std::uint8_t>(r % 5),
                                     0,
                                     static_cast<std::uint8_t>(r % 70),
                                     0,
                                     static_cast<std::uint8_t>(r % 9),
                                     bcd(r % 60),
                                     bcd(r / 60 % 60),
                                     bcd(r / 3600 % 24),
                                     bcd(r % 28 + 1),
                                     bcd(r % 12 + 1),
                                     static_cast<std::uint8_t>(8 + r / 2000)};
    items.insert(items.end(), std::begin(record), std::end(record));
  }
  return items;
}

// One download's worth: decode the journal (it is rotated in place, so each run starts from the
// journal as read) and write the rows into a journal grid of 4096 rows.
void decodeIntoGrid(benchmark::State& state, station::SystemType type) {
  const station::MessageTexts texts = messageTexts();
  const station::DownloadTables tables = deviceTables();
  const std::vector<std::uint8_t> journal = fullJournal();
  const station::DateTimeSeparators separators;
  platform::TextGrid grid(7, kRecords + 1);
  for (auto _ : state) {
    // The copy is made inside the timed loop, so its cost is part of each measured run.
    std::vector<std::uint8_t> tmpListB = journal;
    const std::vector<station::EventRow> rows = station::DecodeJournal(type, tmpListB, tables, texts, separators);
    station::WriteEventRows(grid, rows);
    // Keeps the compiler from dropping the decode and grid write as unused.
    benchmark::DoNotOptimize(grid.cell(3, kRecords));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_DecodeJournalQ(benchmark::State& state) { decodeIntoGrid(state, station::SystemType::Q); }
void BM_DecodeJournalNX(benchmark::State& state) { decodeIntoGrid(state, station::SystemType::NX); }
void BM_DecodeJournalNXM(benchmark::State& state) { decodeIntoGrid(state, station::SystemType::NXM); }

}  // namespace

BENCHMARK(BM_DecodeJournalQ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJournalNX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJournalNXM)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
