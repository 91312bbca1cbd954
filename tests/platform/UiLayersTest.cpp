#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <cerrno>
#include <functional>
#include <stdexcept>

#include "platform/FailureTexts.h"
#include "platform/ToolkitTranslation.h"
#include "platform/ui/HandlerGuard.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/QtShell.h"
#include "platform/ui/TextGridView.h"
#include "support/CaseNames.h"
#include "support/GridViewChecks.h"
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

namespace {

// A program that cannot be started, made in the test's folder; its path.
struct StartFailure {
  const char* name;
  int error;
  QString (*make)(const testing_support::TempFolder& dir);
};

constexpr auto kReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

const StartFailure kStartFailures[] = {
    {"Missing", ENOENT, [](const testing_support::TempFolder& dir) { return dir.file("add2.exe"); }},
    // No x bit at all: even root may not run it.
    {"NotExecutable", EACCES,
     [](const testing_support::TempFolder& dir) {
       const QString path = dir.writeBytes("add2.exe", "#!/bin/sh\nexit 0\n");
       QFile::setPermissions(path, kReadWrite);
       return path;
     }},
    {"Folder", EACCES,
     [](const testing_support::TempFolder& dir) {
       QDir(dir.path()).mkdir("add2.exe");
       return dir.file("add2.exe");
     }},
    // A program of another system, as add2.exe itself is where nothing runs it.
    {"NoProgramOfThisSystem", ENOEXEC,
     [](const testing_support::TempFolder& dir) {
       const QString path = dir.writeBytes("add2.exe", QByteArray("\x01\x02\x03\x04 not a program"));
       QFile::setPermissions(path, kReadWrite | QFileDevice::ExeOwner | QFileDevice::ExeGroup);
       return path;
     }},
};

class StartFailures : public ::testing::TestWithParam<StartFailure> {};

}  // namespace

TEST_P(StartFailures, GiveTheSystemsReason) {
  testing_support::TempFolder dir;
  const StartResult start = QtShell().startProgram(GetParam().make(dir));
  EXPECT_FALSE(start.started());
  EXPECT_EQ(start.error, GetParam().error) << systemReason(start.error).toStdString();
}

INSTANTIATE_TEST_SUITE_P(QtShell, StartFailures, ::testing::ValuesIn(kStartFailures), testing_support::byName);

TEST(QtShell, AStartedProgramRunsOnItsOwnFromTheCurrentFolderWithOnlyTheStandardDescriptors) {
  testing_support::TempFolder dir;
  // A descriptor of ours without close-on-exec, above those the shell takes for itself (10, 255).
  const int plain = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(plain, 0);
  const int ours = fcntl(plain, F_DUPFD, 100);
  ::close(plain);
  ASSERT_GE(ours, 0);
  // It tells its folder and descriptor, then runs until the test lets it end (10 s at most).
  const QString script = QStringLiteral(
                             "#!/bin/sh\n"
                             "folder=$(pwd -P)\n"
                             "if [ -e /proc/$$/fd/%2 ]; then fd=inherited; else fd=closed; fi\n"
                             "echo \"$folder $fd\" > '%1/told.part' && mv '%1/told.part' '%1/told'\n"
                             "i=0\n"
                             "while [ ! -e '%1/release' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                             ": > '%1/finished'\n")
                             .arg(dir.path())
                             .arg(ours);
  const QString program = dir.write("reader", script);
  QFile::setPermissions(program, kReadWrite | QFileDevice::ExeOwner);

  const StartResult start = QtShell().startProgram(program);
  ::close(ours);
  ASSERT_TRUE(start.started()) << systemReason(start.error).toStdString();
  // Not waited for: it is still running, and no child of ours is left, running or a zombie.
  EXPECT_FALSE(QFile::exists(dir.file("finished")));
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.file("told")); }, 10000));
  EXPECT_EQ(dir.read("told").trimmed().toStdString(), (QDir::current().canonicalPath() + " closed").toStdString());
  dir.writeBytes("release", {});
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.file("finished")); }, 10000));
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

// Shows the real box and lets the user act on it once it is on screen, as the modal window
// that takes the keyboard.
DialogAnswer askTheShownBox(const MessageBoxRequest& request, const std::function<void(QMessageBox&)>& user) {
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    user(*box);
  });
  QtDialogs dialogs;
  return dialogs.messageBox(request);
}

// Escape where the user presses it: on the box's focused button, travelling up to the box.
void pressEscape(QMessageBox& box) { QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Escape); }

}  // namespace

TEST(QtDialogs, EscapeAndTheCloseBoxLeaveAYesNoQuestionOpenUntilAnswered) {
  // The question that guards unsaved work: Yes and No, No the default.
  const auto question = MessageBoxRequest::fromStyle(QStringLiteral("Выйти?"), QStringLiteral("Внимание"), 0x124);
  for (const auto& [chosen, answer] :
       {std::pair{QMessageBox::Yes, DialogAnswer::Yes}, std::pair{QMessageBox::No, DialogAnswer::No}}) {
    const QMessageBox::StandardButton button = chosen;  // a lambda takes no structured binding
    bool openAfterEscape = false;
    bool closeRefused = false;
    const DialogAnswer given = askTheShownBox(question, [&](QMessageBox& box) {
      pressEscape(box);
      openAfterEscape = box.isVisible() && box.clickedButton() == nullptr;
      // The title bar's close, as the window system delivers it.
      closeRefused = !box.windowHandle()->close() && box.isVisible();
      box.button(button)->click();
    });
    EXPECT_TRUE(openAfterEscape) << int(answer);
    EXPECT_TRUE(closeRefused) << int(answer);
    EXPECT_EQ(given, answer);
  }
}

TEST(QtDialogs, EscapeStillAnswersABoxThatHasAWayOut) {
  const std::pair<DialogButtons, DialogAnswer> cases[] = {{DialogButtons::Ok, DialogAnswer::Ok},
                                                          {DialogButtons::OkCancel, DialogAnswer::Cancel},
                                                          {DialogButtons::YesNoCancel, DialogAnswer::Cancel}};
  for (const auto& [buttons, onEscape] : cases) {
    const MessageBoxRequest request{QStringLiteral("t"), QStringLiteral("c"), buttons, DialogIcon::Warning, 0};
    const auto escape = [](QMessageBox& box) {
      pressEscape(box);
      // Left open, the box is ended without an answer: the case fails and the rest still run.
      if (box.isVisible()) box.done(-1);
    };
    EXPECT_EQ(askTheShownBox(request, escape), onEscape) << int(buttons);
  }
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

// A journal grid of the seven columns, titled, at a given size, in the desktop's font enlarged
// `fontScale` times.
struct JournalGridView {
  JournalGridView(int width, int height, int fontScale = 2) : view(&grid) {
    grid.setRowTexts(0, {"   №", "Дата", "Время", "Событие", "Источник", "Раздел", "Зона"});
    QFont font = view.font();
    font.setPointSize(font.pointSize() * fontScale);
    view.setFont(font);
    view.setColumns(eventJournalColumns(QStringLiteral("00.00.00"), QStringLiteral("00:00:00")));
    view.resize(width, height);
    view.show();
  }
  // A new content of `rows` numbered rows, as a download or a report puts it in.
  void fill(int rows, const QString& blanks) {
    TextGrid::Body body(grid.cols());
    for (int r = 1; r <= rows; ++r) body.appendRow({blanks + QString::number(r), "01.02.03", "04:05:06", "Взят"});
    grid.setBody(std::move(body));
    QApplication::processEvents();
  }
  bool numberFits(int row) const { return testing_support::drawnWhole(view, row); }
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

namespace {

// The journal grid as the windows show it, in the desktop's own font.
struct NumberedGridView : JournalGridView {
  NumberedGridView() : JournalGridView(800, 400, 1) {}
};

}  // namespace

TEST(TextGridView, TheNumberColumnKeepsItsDesignWidthWhileNumbersFitIt) {
  NumberedGridView g;
  g.fill(9, QStringLiteral("   "));
  EXPECT_EQ(g.view.columnWidth(0), 35);
  EXPECT_TRUE(g.numberFits(9));
}

struct ManyRows {
  const char* name;
  int rows;
  const char* blanks;
  friend void PrintTo(const ManyRows& c, std::ostream* out) { *out << c.name; }
};

class NumberColumn : public ::testing::TestWithParam<ManyRows> {};

TEST_P(NumberColumn, IsAsWideAsItsWidestNumberAndNarrowsBackWhenEmptied) {
  NumberedGridView g;
  const ManyRows& c = GetParam();
  g.fill(c.rows, QString::fromLatin1(c.blanks));
  // The widest number, and every digit of the font in numbers as long.
  for (int row : {c.rows, c.rows - 1, c.rows / 10}) EXPECT_TRUE(g.numberFits(row)) << row;
  EXPECT_GT(g.view.columnWidth(0), 35);
  g.grid.clearBody();
  QApplication::processEvents();
  EXPECT_EQ(g.view.columnWidth(0), 35);
}

INSTANTIATE_TEST_SUITE_P(Grids, NumberColumn,
                         ::testing::Values(ManyRows{"DownloadOf300WithBlanks", 300, "   "},
                                           ManyRows{"ArchiveOf128000", 128000, ""},
                                           ManyRows{"DeskFileOf96800WithBlanks", 96800, "   "}),
                         testing_support::byName);

TEST(TextGridView, TheNumberColumnWidensAsRowsAreWrittenOneByOne) {
  NumberedGridView g;
  g.grid.setRows(1001);
  for (int r = 1; r <= 1000; ++r) g.grid.setCell(0, r, QStringLiteral("   ") + QString::number(r));
  QApplication::processEvents();
  EXPECT_TRUE(g.numberFits(1000));
  g.fill(2, QStringLiteral("   "));  // a new content of two rows narrows it again
  EXPECT_EQ(g.view.columnWidth(0), 35);
}

TEST(TextGridView, ANumberColumnTheUserDraggedKeepsItsWidth) {
  NumberedGridView g;
  g.view.horizontalHeader()->resizeSection(0, 30);  // as a drag of the column's edge does
  g.fill(128000, {});
  EXPECT_EQ(g.view.columnWidth(0), 30);
  g.grid.clearBody();
  QApplication::processEvents();
  EXPECT_EQ(g.view.columnWidth(0), 30);
}

TEST(TextGridView, ANewContentShowsItsFirstRowAndAChangedCellKeepsThePlace) {
  NumberedGridView g;
  g.fill(3000, {});
  ASSERT_TRUE(testing_support::scrollToEnd(g.view));
  const int end = g.view.verticalScrollBar()->value();
  // Cells and titles changed in place are no new content: the user stays where he was.
  g.grid.setCell(3, 2990, QStringLiteral("Снят"));
  g.grid.setCell(3, 0, QStringLiteral("Событие системы"));
  QApplication::processEvents();
  EXPECT_EQ(g.view.verticalScrollBar()->value(), end);
  // A longer content, one as long, a shorter one.
  for (int rows : {3100, 3100, 40}) {
    ASSERT_TRUE(testing_support::scrollToEnd(g.view));
    g.fill(rows, {});
    EXPECT_TRUE(testing_support::showsFirstRow(g.view)) << rows;
  }
}
