#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QTabWidget>

#include "DeskWindowFixture.h"
#include "desk/window/MainForm.h"
#include "platform/ui/TextGridView.h"

namespace desk {
namespace {

using GridPagesTest = testing::DeskWindowFixture;

// Both grids of the shown main window lie whole on their page, and a journal row's date, time
// and texts are not cut.
TEST_F(GridPagesTest, JournalAndFilterGridsShowTheirCellsWhole) {
  TMainForm w(context(), ReceptionDevices{});
  w.show();
  auto* pages = find<QTabWidget>(w, "PageControl1");
  for (const char* name : {"StringGrid1", "StringGrid2"}) {
    auto* view = find<platform::TextGridView>(w, name);
    pages->setCurrentWidget(view->parentWidget());
    view->grid()->setRowTexts(1, {" 1", "28.08.09", "20:58:08", "Взят", "раздел №1 ", "по коду №1", ""});
    QApplication::processEvents();
    int sum = 0;
    for (int c = 0; c < 7; ++c) {
      sum += view->columnWidth(c);
      EXPECT_LE(static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c), view->columnWidth(c)) << name << c;
    }
    EXPECT_LE(sum, view->viewport()->width()) << name;
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << name;
  }
}

}  // namespace
}  // namespace desk
