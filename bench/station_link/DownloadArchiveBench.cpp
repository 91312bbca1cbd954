// What the download adds over the device's own transfer, and the cost of the archive's bulk
// operations on a journal grid of 100 000 rows.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/TextGrid.h"
#include "station/archive/ArchiveDb.h"
#include "station/link/Frames.h"
#include "station/link/JournalDownload.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/usbdevice/UsbDeviceEmulator.h"

namespace {

// Row 0 of the big grid is left empty; rows 1 to 100000 are filled by bigGrid.
constexpr int kGridRows = 100000;
constexpr std::size_t kJournalBytes = 4096;

// Builds a 7-column grid whose rows differ only in the row number and the event text, e.g. row 3
// holds 3, 01.02.24, 10:00:00, Тревога 3 and the same area, detail and source as every other row.
std::unique_ptr<platform::TextGrid> bigGrid() {
  auto grid = std::make_unique<platform::TextGrid>(7, kGridRows + 1);
  for (int r = 1; r <= kGridRows; ++r) {
    grid->setRowTexts(r, {QString::number(r), "01.02.24", "10:00:00", QStringLiteral("Тревога %1").arg(r), "Раздел 3",
                          "Шлейф 2", "Прибор 5"});
  }
  return grid;
}

void BM_StoreGridToCurrentTable(benchmark::State& state) {
  const auto grid = bigGrid();
  QTemporaryDir dir;
  const station::ArchiveDb db(station::ArchiveDb::pathIn(dir.path()));
  // Every iteration runs against the same archive file, which is created once before the loop.
  for (auto _ : state) db.refillCurrentTable(*grid);
  state.SetItemsProcessed(state.iterations() * kGridRows);
}
BENCHMARK(BM_StoreGridToCurrentTable)->Unit(benchmark::kMillisecond);

// Each iteration makes a fresh temporary folder and archive while the timer is paused, so only
// saveToArchive is measured and it always starts from an archive that has never been saved to.
void BM_ArchiveSave(benchmark::State& state) {
  const auto grid = bigGrid();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const station::ArchiveDb db(station::ArchiveDb::pathIn(dir.path()));
    db.storedVector(station::SystemType::Q);  // the file and its tables exist before the clock runs
    state.ResumeTiming();
    benchmark::DoNotOptimize(db.saveToArchive(station::SystemType::Q, *grid, 1, 0));
  }
  state.SetItemsProcessed(state.iterations() * kGridRows);
}
BENCHMARK(BM_ArchiveSave)->Unit(benchmark::kMillisecond);

// Satisfies the download's window interface with no effect: every notification is dropped and both
// link checks report false, so the timing holds only the download's own work.
class NullWindow final : public station::DownloadWindow {
 public:
  void clearJournalGrid() override {}
  void setProgress(int) override {}
  void setStatusText(const QString&) override {}
  void appendTrace(const QString&) override {}
  void downloadBufferCleared() override {}
  void downloadBufferAppended(std::span<const std::uint8_t>) override {}
  void processPendingMessages() override {}
  void decodeJournal(const std::vector<std::uint8_t>&, const station::DownloadTables&) override {}
  void enableArcSaveButton(std::uint16_t, int) override {}
  void disableArcSaveButton() override {}
  void refreshCurrentTable() override {}
  bool comLinkChecked() const override { return false; }
  bool k629LinkChecked() const override { return false; }
  void closeWindow() override {}
};

// Adds one emulated device to the bus, with a 4096-byte table 1 filled with a single repeated byte
// and a two-byte table 4 holding {1, 0}.
testing_support::UsbDeviceEmulator& journalDevice(testing_support::EmulatedDeviceBus& bus) {
  auto& device = bus.addDevice(16);
  device.setTables({{1, 0, kJournalBytes, std::vector<std::uint8_t>(kJournalBytes, 0x5A)}, {4, 0, 2, {1, 0}}});
  return device;
}

// The whole NX download: session, directory, two tables, with trace, checks and progress.
void BM_Download(benchmark::State& state) {
  testing_support::EmulatedDeviceBus bus;
  journalDevice(bus);
  testing_support::ScriptedDialogs dialogs;
  testing_support::RecordingSleeper sleeper;
  testing_support::RecordingShell shell;
  const station::LanguageTables texts;
  NullWindow window;
  // Built once; each iteration runs GetJournalButtonClick again against the same emulated device.
  station::JournalDownload download(station::SystemType::NX, window, dialogs, bus, sleeper, shell, texts, {});
  for (auto _ : state) {
    download.GetJournalButtonClick();
    // The recording sleeper keeps every wait it is asked for, and clearing it each iteration stops
    // that list from growing over the run.
    sleeper.waits.clear();
  }
  state.SetBytesProcessed(state.iterations() * kJournalBytes);
}
BENCHMARK(BM_Download);

// The same exchanges straight on the emulator's pipes: the device's own transfer.
void BM_EmulatorTransfer(benchmark::State& state) {
  testing_support::EmulatedDeviceBus bus;
  journalDevice(bus);
  const QString path = bus.presentInterfaces().front();
  auto write = bus.openPipe(path, platform::PipeDirection::Write).pipe;
  auto read = bus.openPipe(path, platform::PipeDirection::Read).pipe;
  std::vector<std::uint8_t> reply(station::frames::kBlockReplyLength);
  // One round trip: send the request, read one block reply into the reused buffer, then
  // acknowledge it.
  auto exchange = [&](const std::vector<std::uint8_t>& request) {
    write->write(request);
    read->read(reply);
    write->write(station::frames::kAckFrame);
  };
  for (auto _ : state) {
    exchange(station::frames::openSessionRequest());
    exchange(station::frames::directoryRequest());
    exchange(station::frames::blockRequest(4, 0));
    // Addresses 0, 255 and so on up to 4080 give 17 block requests, and the last one starts 16
    // bytes before the end of the 4096-byte table.
    for (std::uint16_t address = 0; address < kJournalBytes; address += 255) {
      exchange(station::frames::blockRequest(1, address));
    }
  }
  // Reports the same byte count per iteration as BM_Download, so the two throughputs can be set
  // side by side.
  state.SetBytesProcessed(state.iterations() * kJournalBytes);
}
BENCHMARK(BM_EmulatorTransfer);

}  // namespace

int main(int argc, char** argv) {
  // The application object exists for the whole run and is created before the benchmark library
  // reads its own flags from argc and argv.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
