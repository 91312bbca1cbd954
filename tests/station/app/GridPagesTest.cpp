#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTabWidget>

#include "StationFixture.h"
#include "platform/ui/TextGridView.h"

using namespace station;
using station_app_test::StationFixture;

namespace {

// The journal and report grids of every shown window lie whole on their page: no column runs
// past its edge, so an empty grid shows no horizontal scroll bar.
TEST_F(StationFixture, JournalAndReportGridsFitTheirPages) {
  for (SystemTypeWindow* w : {&app->MainFormQ(), &app->MainFormNX(), &app->MainForm()}) {
    SCOPED_TRACE(w->variant().formName.toStdString());
    w->show();
    for (const auto& [page, name] : {std::pair{0, "MainStrGrid"}, std::pair{2, "ReportStrGrid"}}) {
      w->MainPageC->setCurrentIndex(page);
      QApplication::processEvents();
      auto* view = w->findChild<platform::TextGridView*>(QString::fromLatin1(name));
      ASSERT_NE(view, nullptr);
      int sum = 0;
      for (int c = 0; c < 7; ++c) sum += view->columnWidth(c);
      EXPECT_LE(sum, view->viewport()->width()) << name;
      EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << name;
    }
    w->reject();
  }
}

}  // namespace
