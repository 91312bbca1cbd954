#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include "StationFixture.h"
#include "platform/TextFile.h"
#include "platform/ui/TextGridView.h"
#include "station/archive/ArchiveDb.h"
#include "station/archive/ReportFile.h"
#include "station/decode/DateTimeSeparators.h"
#include "support/GridViewChecks.h"
#include "tools/sample/SampleJournals.h"

using namespace station;
using station_app_test::StationFixture;

namespace {

// The journal and report grids of every shown window lie whole on their page: no column runs
// past its edge, so no horizontal scroll bar shows, and a date or a time is never cut.
TEST_F(StationFixture, JournalAndReportGridsFitTheirPages) {
  for (SystemTypeWindow* w : {&app->MainFormQ(), &app->MainFormNX(), &app->MainForm()}) {
    SCOPED_TRACE(w->variant().formName.toStdString());
    w->show();
    for (const auto& [page, name] : {std::pair{0, "MainStrGrid"}, std::pair{2, "ReportStrGrid"}}) {
      w->MainPageC->setCurrentIndex(page);
      QApplication::processEvents();
      auto* view = w->findChild<platform::TextGridView*>(QString::fromLatin1(name));
      ASSERT_NE(view, nullptr);
      // A date and a time as the decoder writes them, in the widest digits of the grid's font.
      const DateTimeSeparators separators = systemDateTimeSeparators();
      for (int d = 0; d <= 9; ++d) {
        const QString n(2, QChar(u'0' + d));
        view->grid()->setCell(1, d + 1, n + separators.date + n + separators.date + n);
        view->grid()->setCell(2, d + 1, n + separators.time + n + separators.time + n);
      }
      QApplication::processEvents();
      int sum = 0;
      for (int c = 0; c < 7; ++c) sum += view->columnWidth(c);
      for (int c : {1, 2}) {
        EXPECT_LE(static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c), view->columnWidth(c)) << name << c;
      }
      EXPECT_LE(sum, view->viewport()->width()) << name;
      EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << name;
    }
    w->reject();
  }
}

}  // namespace

namespace {

constexpr int kJournalPage = 0;
constexpr int kReportPage = 2;

class StationGrids : public station_app_test::StationWithFilterWords {
 protected:
  static platform::TextGridView& view(SystemTypeWindow& w, int page) {
    w.MainPageC->setCurrentIndex(page);
    QApplication::processEvents();
    return *w.findChild<platform::TextGridView*>(page == kJournalPage ? "MainStrGrid" : "ReportStrGrid");
  }
};

// A Зорган-Q device whose journal holds `records` events, oldest first.
void loadDevice(testing_support::UsbDeviceEmulator& device, int records) {
  std::vector<std::uint8_t> journal;
  for (int r = 0; r < records; ++r) {
    const std::uint8_t record[16] = {67, 0x31, 1, 2, 0, 0, 0, 1, 0, 0, 0x05, 0x30, 0x12, 0x10, 0x06, 24};
    journal.insert(journal.end(), std::begin(record), std::end(record));
  }
  auto table = [](std::uint16_t number, const std::vector<std::uint8_t>& data) {
    return testing_support::EmulatedTable{number, 0, static_cast<std::uint16_t>(data.size()), data};
  };
  device.setTables({table(1, journal), table(2, {'S', 0}), table(3, {1, 0}), table(4, {0, 0}), table(5, {1, 2})});
}

// `rows` events of the sample journal, numbered as a report file holds them.
std::unique_ptr<platform::TextGrid> sampleEvents(int rows) {
  auto grid = std::make_unique<platform::TextGrid>(7, 1);
  platform::TextGrid::Body body(grid->cols());
  const std::vector<QStringList> events = sample_data::stationEvents(rows);
  for (int r = 0; r < rows; ++r) body.appendRow(QStringList{QString::number(r + 1)} + events[std::size_t(r)]);
  grid->setBody(std::move(body));
  return grid;
}

}  // namespace

// The user scrolls each grid to its newest rows before the next content comes: every number is
// drawn whole, and every new content opens at its first row.
TEST_F(StationGrids, EveryNumberIsDrawnWholeAndEachNewContentOpensAtItsFirstRow) {
  SystemTypeWindow& q = app->MainFormQ();
  q.show();
  platform::TextGridView& journal = view(q, kJournalPage);

  loadDevice(bus.addDevice(), 300);
  q.GetJournalButtonClick();
  ASSERT_EQ(journal.grid()->rows(), 301);
  EXPECT_EQ(journal.grid()->cell(0, 300), "   300");
  EXPECT_TRUE(testing_support::drawnWhole(journal, 300));

  // The archive, 2000 events as the README's sample holds them.
  const ArchiveDb db(ArchiveDb::pathIn(dir.path()));
  db.saveToArchive(SystemType::Q, *sampleEvents(2000), 1, 0);
  ASSERT_TRUE(testing_support::scrollToEnd(journal));
  q.ArcLoadButton->click();
  ASSERT_EQ(journal.grid()->rows(), 2001);
  EXPECT_TRUE(testing_support::showsFirstRow(view(q, kJournalPage)));
  EXPECT_TRUE(testing_support::drawnWhole(journal, 2000));

  // A report file of more events over it.
  const QString file = dir.file("Reports/long.rpt");
  ASSERT_TRUE(platform::writeTextLines(file, report_file::lines(*sampleEvents(12000))).ok);
  ASSERT_TRUE(testing_support::scrollToEnd(journal));
  dialogs.fileNames.push_back(file);
  q.OpenButton->click();
  ASSERT_EQ(journal.grid()->rows(), 12001);
  EXPECT_TRUE(testing_support::showsFirstRow(view(q, kJournalPage)));
  EXPECT_TRUE(testing_support::drawnWhole(journal, 12000));

  // A period report over all of them, then a report by source.
  station_app_test::reportWholePeriod(q);
  platform::TextGridView& report = view(q, kReportPage);
  ASSERT_EQ(report.grid()->rows(), 12001);
  EXPECT_TRUE(testing_support::drawnWhole(report, 12000));
  ASSERT_TRUE(testing_support::scrollToEnd(report));
  q.BySystem->click();
  q.Rpd->click();
  q.RpdCmB->setCurrentIndex(0);
  q.CreateReportButton->click();
  ASSERT_GT(report.grid()->rows(), 100);
  EXPECT_TRUE(testing_support::showsFirstRow(view(q, kReportPage)));
  EXPECT_TRUE(dialogs.boxes.empty());
  q.reject();
}
