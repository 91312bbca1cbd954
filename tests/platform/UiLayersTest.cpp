#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <stdexcept>

#include "platform/ToolkitTranslation.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/QtShell.h"
#include "platform/ui/TextGridView.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

using namespace platform;

TEST(HandlerGuard, AnEscapingExceptionBecomesAnErrorBoxAndTheProgramGoesOn) {
  testing_support::ScriptedDialogs dialogs;
  bool after = false;
  runGuarded(dialogs, [] { throw std::runtime_error("Cannot open file \"x.rpt\""); });
  runGuarded(dialogs, [&] { after = true; });
  EXPECT_TRUE(after);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "Cannot open file \"x.rpt\"");
  EXPECT_EQ(dialogs.boxes[0].icon, DialogIcon::Error);
}

TEST(QtShell, ADocumentWithoutADesktopHandlerOpensInTheBuiltInViewer) {
  testing_support::TempFolder dir;
  const QString help = dir.write("HELP.hlp", "<html><body><h1>Справка</h1></body></html>");
  QString askedFor;
  QtShell shell([&](const QString& mime) {
    askedFor = mime;
    return QString();
  });
  EXPECT_TRUE(shell.openDocument(help));
  EXPECT_FALSE(askedFor.isEmpty());
  QDialog* viewer = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "DocumentViewer" && w->isVisible()) viewer = qobject_cast<QDialog*>(w);
  }
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->findChild<QTextBrowser*>()->toPlainText().contains(QStringLiteral("Справка")));
  viewer->close();
  EXPECT_FALSE(shell.openDocument(dir.file("missing.hlp")));
  // A workbook is no text: without a handler it cannot be opened at all.
  const QString book = dir.writeBytes("book.xlsx", QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(64, '\0'));
  EXPECT_FALSE(shell.openDocument(book));
}

TEST(QtShell, TheViewerOpenedFromAModalWindowBelongsToIt) {
  testing_support::TempFolder dir;
  const QString help = dir.write("HELP.hlp", "<html><body>Справка</body></html>");
  QtShell shell([](const QString&) { return QString(); });
  QDialog modal;
  QWidget* owner = nullptr;
  QTimer::singleShot(0, &modal, [&] {
    shell.openDocument(help);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "DocumentViewer" && w->isVisible()) owner = w->parentWidget();
    }
    modal.reject();
  });
  modal.exec();
  // A viewer outside the modal window's family could not take the user's input.
  EXPECT_EQ(owner, &modal);
}

TEST(MessageBoxStyle, WindowsValuesMapToButtonsIconAndDefault) {
  const auto exitQuestion = MessageBoxRequest::fromStyle("t", "c", 0x124);
  EXPECT_EQ(exitQuestion.buttons, DialogButtons::YesNo);
  EXPECT_EQ(exitQuestion.icon, DialogIcon::Question);
  EXPECT_EQ(exitQuestion.defaultButton, 1);
  EXPECT_EQ(MessageBoxRequest::fromStyle("t", "c", 0x40).icon, DialogIcon::Information);
  EXPECT_EQ(MessageBoxRequest::fromStyle("t", "c", 0x10).icon, DialogIcon::Error);
  EXPECT_EQ(MessageBoxRequest::fromStyle("t", "c", 0x10).buttons, DialogButtons::Ok);
}

namespace {

QString yesText() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("c"), QStringLiteral("t"), QMessageBox::Yes | QMessageBox::No);
  return box.button(QMessageBox::Yes)->text().remove(u'&');
}

}  // namespace

TEST(ToolkitTranslation, ALanguageTheSystemHasNoTranslationForKeepsTheToolkitDefaults) {
  ASSERT_TRUE(useToolkitTranslation(QStringLiteral("ru")));
  ASSERT_EQ(yesText(), QStringLiteral("Да"));
  EXPECT_FALSE(useToolkitTranslation(QStringLiteral("xx")));
  EXPECT_EQ(yesText(), QStringLiteral("Yes"));
}

namespace {

// A journal grid of the seven columns, titled, at a given size, in a font larger than the
// desktop's.
struct JournalGridView {
  JournalGridView(int width, int height) : view(&grid) {
    grid.setRowTexts(0, {"   №", "Дата", "Время", "Событие", "Источник", "Раздел", "Зона"});
    QFont font = view.font();
    font.setPointSize(font.pointSize() * 2);
    view.setFont(font);
    view.setColumns(eventJournalColumns(QStringLiteral("00.00.00"), QStringLiteral("00:00:00")));
    view.resize(width, height);
    view.show();
  }
  int columnsWidth() const {
    int sum = 0;
    for (int c = 0; c < grid.cols(); ++c) sum += view.columnWidth(c);
    return sum;
  }
  TextGrid grid{7, 12};
  TextGridView view;
};

}  // namespace

TEST(TextGridView, DateAndTimeColumnsShowEveryDigitWhole) {
  JournalGridView g(900, 400);
  // Rows of each digit: the delegate's own size hint tells whether a text would be cut.
  for (int d = 0; d <= 9; ++d) {
    const QString n = QString(2, QChar(u'0' + d));
    g.grid.setCell(1, d + 1, n + u'.' + n + u'.' + n);
    g.grid.setCell(2, d + 1, n + u':' + n + u':' + n);
  }
  for (int c : {1, 2}) {
    EXPECT_LE(static_cast<const QAbstractItemView&>(g.view).sizeHintForColumn(c), g.view.columnWidth(c)) << c;
    EXPECT_LE(g.view.horizontalHeader()->sectionSizeHint(c), g.view.columnWidth(c)) << c;
  }
}

TEST(TextGridView, TextColumnsShareThePageAsItsWidthChanges) {
  JournalGridView g(700, 300);
  for (int width : {700, 1100, 640}) {
    g.view.resize(width, 300);
    QApplication::processEvents();
    EXPECT_EQ(g.columnsWidth(), g.view.viewport()->width()) << width;
    EXPECT_EQ(g.view.horizontalScrollBar()->maximum(), 0) << width;
    // In the design proportions: the source column wider than the event column.
    EXPECT_GT(g.view.columnWidth(4), g.view.columnWidth(3)) << width;
  }
}

TEST(TextGridView, AColumnTheUserResizedKeepsItsWidth) {
  JournalGridView g(800, 300);
  g.view.horizontalHeader()->resizeSection(4, 260);  // as a drag of the column's edge does
  g.view.resize(1000, 300);
  QApplication::processEvents();
  EXPECT_EQ(g.view.columnWidth(4), 260);
  EXPECT_EQ(g.columnsWidth(), g.view.viewport()->width());
}

TEST(TextGridView, ATextColumnIsNeverNarrowerThanItsTitle) {
  JournalGridView g(300, 300);
  g.grid.setCell(5, 0, QStringLiteral("Раздел охраняемого объекта"));
  QApplication::processEvents();
  for (int c = 0; c < 7; ++c) EXPECT_GE(g.view.columnWidth(c), g.view.horizontalHeader()->sectionSizeHint(c)) << c;
}
