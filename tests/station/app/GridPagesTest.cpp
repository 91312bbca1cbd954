#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QTabWidget>

#include "StationFixture.h"
#include "platform/ui/TextGridView.h"
#include "station/decode/DateTimeSeparators.h"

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
