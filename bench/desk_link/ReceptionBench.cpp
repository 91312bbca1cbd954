#include <benchmark/benchmark.h>

#include "desk/link/JournalReceiver.h"
#include "platform/Sleeper.h"
#include "platform/serial/SerialLinks.h"
#include "support/panel/PanelEmulator.h"
#include "support/panel/PanelFrames.h"
#include "support/panel/PtyPair.h"
#include "support/panel/ScriptedLink.h"

namespace {

class NoWait final : public platform::Sleeper {
 public:
  void sleep(int) override {}
};

// The receiver's own work for a full journal (125 frames, 16625 bytes plus the echoes) over a
// link that never waits: what the reception adds to the line time.
void BM_FullJournalOverInstantLink(benchmark::State& state) {
  const auto image = testing_support::panelImage(967 + 1);
  std::vector<std::uint8_t> stream;
  for (int block = 0; block < 125; ++block) {
    const auto frame = testing_support::panelFrame(image, block);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  NoWait sleeper;
  for (auto _ : state) {
    testing_support::ScriptedLink link;
    link.incoming.assign(stream.begin(), stream.end());
    auto outcome = desk::receiveJournal(link, sleeper, {}, {});
    benchmark::DoNotOptimize(outcome.journal.image.data());
    if (outcome.journal.blocksReceived != 125) state.SkipWithError("incomplete reception");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_FullJournalOverInstantLink)->Unit(benchmark::kMicrosecond);

// A reception of `blocks` frames through the termios port and a pty, the panel pacing its frames
// at 4800 baud (10 bits a byte), against the time those bytes take on the wire.
void BM_PtyReceptionAt4800(benchmark::State& state) {
  const int events = static_cast<int>((state.range(0) - 5) * 8);
  NoWait sleeper;
  for (auto _ : state) {
    testing_support::PtyPair pty;
    testing_support::PanelBehaviour paced;
    paced.baudRate = 4800;
    testing_support::PanelEmulator panel(pty, testing_support::panelImage(events), paced);
    auto port = platform::makeTermiosSerialPort();
    port->open(pty.slavePath());
    port->setTimeouts({1000, 100, 10, 100, 10});
    port->setLineSettings({4800});
    auto link = platform::makeComLink(*port);
    panel.start();
    auto outcome = desk::receiveJournal(link, sleeper, {}, {});
    if (outcome.ending != desk::ReceptionEnding::Complete) state.SkipWithError("incomplete reception");
    state.PauseTiming();
    port->close();
    panel.join();
    state.ResumeTiming();
  }
  const double wireSeconds = static_cast<double>(state.range(0)) * 133 * 10 / 4800.0;
  state.counters["wire_s"] = wireSeconds;
}
BENCHMARK(BM_PtyReceptionAt4800)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
