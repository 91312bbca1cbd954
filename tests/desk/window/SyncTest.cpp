/*
 * Drives the main window's event synchronisation with scripted dialogs. Each test puts events on
 * the journal tab, queues the file the open dialog returns and any answers, then clicks. It then
 * checks the boxes shown, the archive Archive_Message-NXM.mes with its report, and the status
 * line. window() must be called first, because showOnTab writes into the window it creates. A sync
 * that stops or fails must leave the archive, the report and the status as they were.
 */
#include <QPushButton>

#include "DeskWindowFixture.h"
#include "desk/files/EventFile.h"
#include "desk/window/MainForm.h"
#include "support/CaseNames.h"
#include "support/FileSizeLimit.h"
#include "support/WithoutRoot.h"

namespace desk {
namespace {

using platform::DialogAnswer;

// Asked last before the archive is written; answering No here stops with nothing written
// (ArchiveDeclined).
const QString kArchiveQuestion = QStringLiteral(
    "Внимание, файл 'Archive_Message-NXM.mes' будет изменен! Продолжить процедуру синхронизации событий?");

QStringList row(int day, int minute, const QString& name) {
  return {"",
          QStringLiteral("%1.03.09").arg(day, 2, 10, QChar(u'0')),
          QStringLiteral("10:%1:00").arg(minute, 2, 10, QChar(u'0')),
          name,
          "раздел №1 ",
          "по коду №1",
          ""};
}

// Events named by letters, one minute apart: A on minute 0.
QStringList lines(char from, char to, int day = 1) {
  QStringList out;
  // The minute is the letter's distance from 'A', so K is 10:10 and P is 10:15. The range K..P
  // gives six events one minute apart on the same day.
  for (char c = from; c <= to; ++c) out.append(RowLine(row(day, c - 'A', QString(QChar(c))).mid(1)));
  return out;
}

class SyncTest : public testing::DeskWindowFixture {
 protected:
  TMainForm& window() {
    // Each call replaces the window with a fresh one, so a test calls it once, before showOnTab
    // and the clicks.
    m_window = std::make_unique<TMainForm>(context(), ReceptionDevices{});
    return *m_window;
  }
  void showOnTab(const QStringList& events) {
    platform::TextGrid& grid = m_window->journalGrid();
    // Row 0 stays the header, so n events need n + 1 rows; each event row starts with its number
    // after a space.
    grid.setRows(static_cast<int>(events.size()) + 1);
    for (int r = 1; r <= events.size(); ++r)
      grid.setRowTexts(r, QStringList{" " + QString::number(r)} + *RowLineFields(events[r - 1]));
  }
  QString pick(const QString& name, const QStringList& events) {
    const QString path = folder.file(name);
    // The events are saved as a real event file and its path is queued, so the next file dialog
    // returns it. Call this before the click that opens that dialog.
    EventFile::save(path, events);
    dialogs.fileNames.push_back(path);
    return path;
  }
  // Split on CRLF, the archive gives its event count first and an empty last entry after the final
  // line ending. That is why the expectations wrap the events in the count and "".
  QStringList archive() const { return platform::decodeCp1251(folder.read("Archive_Message-NXM.mes")).split("\r\n"); }

  std::unique_ptr<TMainForm> m_window;
};

TEST_F(SyncTest, MergesIntoTheArchiveWithItsReport) {
  TMainForm& w = window();
  w.ReportIsDoc = false;
  showOnTab(lines('K', 'P'));
  pick("old.mes", lines('A', 'M'));
  find<QPushButton>(w, "SaveSyncBut")->click();

  // No answers are queued, yet the run gets past both questions and writes.
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Attention");
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith("Укажите файл, на основе данных которого"));
  EXPECT_EQ(dialogs.boxes[1].text, kArchiveQuestion);
  EXPECT_EQ(dialogs.fileDialogs[0].caption, "Указать файл с событиями");
  EXPECT_EQ(dialogs.fileDialogs[0].fileName, "");
  EXPECT_FALSE(dialogs.fileDialogs[0].confirmOverwrite);  // it picks a file to read
  // Tab K..P and file A..M share K, L and M, which appear once in the result: A to P, 16 events.
  EXPECT_EQ(archive(), QStringList{"16"} + lines('A', 'P') + QStringList{""});
  const QStringList report = platform::decodeCp1251(folder.read("Archive_Message-NXM.txt")).split("\r\n");
  // With ReportIsDoc false the report is the .txt file: 5 heading lines, 16 events and the empty
  // entry after the last CRLF, 22 in all. Entry 20 is the 16th event, P at 10:15.
  ASSERT_EQ(report.size(), 5 + 16 + 1);
  EXPECT_EQ(report[0], "             Содержимое журнала из файла Archive_Message-NXM.txt - полный архив событий");
  EXPECT_TRUE(report[20].startsWith("16)     01.03.09  10:15:00  P"));
  EXPECT_EQ(w.statusText(), "Синхронизация завершена. Данные записаны в файл Archive_Message-NXM.");
}

// A synchronisation on a disk that fills up: the file that does not fit is named with the
// reason and keeps its bytes, and no success is shown. The sixteen events take about 700 bytes
// as an event file and twice that as a report.
struct SyncFullDiskCase {
  const char* name;
  // A cap of 100 bytes stops the archive itself; 1000 lets the archive through and stops its
  // report.
  long limit;
  const char* failedFile;
  bool archiveWritten;  // the archive went through before its report failed
};

class SyncOnFullDiskTest : public SyncTest, public ::testing::WithParamInterface<SyncFullDiskCase> {};

TEST_P(SyncOnFullDiskTest, StopsAtTheFileThatDidNotFit) {
  const SyncFullDiskCase& c = GetParam();
  TMainForm& w = window();
  w.setStatusText("before");
  showOnTab(lines('K', 'P'));
  pick("old.mes", lines('A', 'M'));
  folder.writeBytes("Archive_Message-NXM.mes", "earlier archive");
  folder.writeBytes("Archive_Message-NXM.doc", "earlier report");
  // Only the click runs under the size limit; what it showed is gathered inside the run and
  // returned as one list.
  const QStringList seen = testing_support::runWithFileSizeLimit(c.limit, [&] {
    find<QPushButton>(w, "SaveSyncBut")->click();
    return QStringList{w.statusText(), dialogs.boxes.back().caption, dialogs.boxes.back().text};
  });
  // The status keeps "before" even where the archive was written and only its report failed.
  EXPECT_EQ(seen, QStringList({"before", "Error",
                               "Не удаётся создать файл \"" + folder.file(QString::fromLatin1(c.failedFile)) +
                                   "\". File too large"}));
  if (c.archiveWritten) {
    EXPECT_EQ(archive().mid(1, 16), lines('A', 'P'));
  } else {
    EXPECT_EQ(folder.read("Archive_Message-NXM.mes"), "earlier archive");
  }
  // The earlier .doc report stays in both cases: either its own write failed or it was never
  // reached.
  EXPECT_EQ(folder.read("Archive_Message-NXM.doc"), "earlier report");
}

INSTANTIATE_TEST_SUITE_P(Files, SyncOnFullDiskTest,
                         ::testing::Values(SyncFullDiskCase{"Archive", 100, "Archive_Message-NXM.mes", false},
                                           SyncFullDiskCase{"ReportAfterTheArchive", 1000, "Archive_Message-NXM.doc",
                                                            true}),
                         testing_support::byName);

// An archive the user made read-only is refused as opening it for writing refuses it, though the
// folder is the user's own: no event of it is dropped, no report written, no success shown.
TEST_F(SyncTest, AReadOnlyArchiveIsRefusedAndKeepsEveryEvent) {
  TMainForm& w = window();
  // With 3 days kept, a sync that went through would trim days 1 to 8. The unchanged bytes and 102
  // entries (count, 100 events, empty) show that nothing was dropped.
  w.ArchiveDays = 3;
  w.setStatusText("before");
  QStringList old;
  for (int day = 1; day <= 10; ++day) old += lines('A', 'J', day);
  const QString path = pick("Archive_Message-NXM.mes", old);
  showOnTab(lines('F', 'J', 10) + lines('A', 'E', 11));
  ASSERT_TRUE(testing_support::makeUsersFileReadOnly(folder.path(), path));
  const QByteArray before = folder.read("Archive_Message-NXM.mes");

  // The click runs without root so the read-only mode holds, and the box and status are gathered
  // inside that run.
  const QStringList seen = testing_support::runLinesWithoutRoot([&] {
    w.SaveSyncButClick();
    const auto& box = dialogs.boxes.back();
    return QStringList{box.caption, box.text, w.statusText()};
  });
  ASSERT_EQ(seen.size(), 3) << seen.join('|').toStdString();
  EXPECT_EQ(seen[0], "Error");
  EXPECT_TRUE(seen[1].contains(path) && seen[1].endsWith("Permission denied")) << seen[1].toStdString();
  EXPECT_EQ(seen[2], "before");
  EXPECT_EQ(folder.read("Archive_Message-NXM.mes"), before);
  EXPECT_EQ(archive().size(), 1 + 100 + 1);
  EXPECT_EQ(folder.entries(), QStringList{"Archive_Message-NXM.mes"});
}

TEST_F(SyncTest, ExtendsTheArchiveItselfKeepingTheNewestDates) {
  TMainForm& w = window();
  // With 2 days kept, day 1 (A..C) goes. D and E, shared by the file and the tab, appear once, so
  // the count is 4.
  w.ArchiveDays = 2;
  const QStringList old = lines('A', 'C', 1) + lines('D', 'E', 2);
  // The chosen file is the archive itself, so the merged result replaces the file that was read.
  pick("Archive_Message-NXM.mes", old);
  showOnTab(lines('D', 'E', 2) + lines('F', 'G', 3));
  w.SaveSyncButClick();
  EXPECT_EQ(archive(), QStringList{"4"} + lines('D', 'E', 2) + lines('F', 'G', 3) + QStringList{""});
}

TEST_F(SyncTest, TheArchiveKeepsOnlyTheNewestDatesOfTheSettings) {
  TMainForm& w = window();
  // With 1 day kept, only day 3 survives: F and G, count 2.
  w.ArchiveDays = 1;
  pick("old.mes", lines('A', 'C', 1) + lines('D', 'E', 2));
  showOnTab(lines('D', 'E', 2) + lines('F', 'G', 3));
  w.SaveSyncButClick();
  EXPECT_EQ(archive(), QStringList{"2"} + lines('F', 'G', 3) + QStringList{""});
}

TEST_F(SyncTest, JoinAcrossAGapAsksAndMarksIt) {
  TMainForm& w = window();
  // Day 5 against day 8 with no shared event brings a gap warning between the first question and
  // the archive question: 3 boxes.
  pick("old.mes", lines('A', 'B', 5));
  showOnTab(lines('C', 'D', 8));
  w.SaveSyncButClick();
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_TRUE(dialogs.boxes[1].text.startsWith("Внимание! Синхронизируемые пакеты событий не имеют общей границы."));
  // Entry 3 is the marker, after the count, A and B, and it names the span of days 5 to 8.
  EXPECT_EQ(archive()[3], " R!!!RВОЗМОЖНАRПОТЕРЯ СОБЫТИЙRЗА ПЕРИОДR5-8 дн.    !!!R");

  // Opened again, the marker heads nothing special: a further journal merges by its events.
  dialogs.boxes.clear();
  // C, D and E share C and D with the archive, so no gap question comes. The result is A, B,
  // marker, C, D, E: six entries.
  showOnTab(lines('C', 'E', 8));
  dialogs.fileNames.push_back(folder.file("Archive_Message-NXM.mes"));
  w.SaveSyncButClick();
  EXPECT_EQ(dialogs.boxes.back().text, kArchiveQuestion);
  EXPECT_EQ(archive().size(), 1 + 6 + 1);
}

// The text of an event file holding `events`.
QString fileText(const QStringList& events) { return EventFile::fileLines(events).join("\r\n") + "\r\n"; }

struct StopCase {
  const char* name;
  QStringList tab;
  QString file;  // the chosen file's text; none: the dialog is cancelled
  std::vector<DialogAnswer> answers;
  QString lastBox;
};

class SyncStopTest : public SyncTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SyncStopTest, WritesNothing) {
  const StopCase& c = GetParam();
  TMainForm& w = window();
  w.setStatusText("before");
  if (!c.tab.isEmpty()) showOnTab(c.tab);
  if (!c.file.isEmpty()) dialogs.fileNames.push_back(folder.write("x.mes", c.file));
  for (DialogAnswer a : c.answers) dialogs.answers.push_back(a);
  w.SaveSyncButClick();
  // value() gives an empty string at index -1, so a run that showed no box compares as "".
  EXPECT_EQ(dialogs.texts().value(dialogs.texts().size() - 1), c.lastBox);
  EXPECT_TRUE(folder.read("Archive_Message-NXM.mes").isEmpty());
  EXPECT_TRUE(folder.read("Archive_Message-NXM.doc").isEmpty());
  EXPECT_EQ(w.statusText(), "before");
}

// A date with letters or a three-digit year on the tab gets the same "file does not fit the
// program" box as a foreign file. Refused stops because every event of the file is already on the
// tab. The Declined cases answer Yes to the first question and No to the next.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncStopTest,
    ::testing::Values(
        StopCase{"EmptyTab",
                 {},
                 fileText(lines('A', 'B')),
                 {},
                 "Вкладка 'Содержимое журнала' пустая. Синхронизация событий невозможна."},
        StopCase{"TabOutOfOrder",
                 lines('C', 'D', 2) + lines('A', 'B', 1),
                 {},
                 {},
                 "Синхронизация событий невозможна, т.к. события на вкладке 'Содержимое журнала' не в хронологическом "
                 "порядке."},
        StopCase{"TabDateWithLetters",
                 QStringList{"ab.03.09R10:00:00RВзятRраздел №1 Rпо коду №1RR"} + lines('B', 'C'),
                 {},
                 {},
                 "Синхронизация событий невозможна, т.к. указанный файл не соответствует программе!"},
        StopCase{"TabDateOfADamagedRecord",
                 lines('A', 'B') + QStringList{"01.03.160R10:00:00RВзятRраздел №1 Rпо коду №1RR"},
                 {},
                 {},
                 "Синхронизация событий невозможна, т.к. указанный файл не соответствует программе!"},
        StopCase{"FileNotOurs",
                 lines('A', 'B'),
                 "1\r\nhello\r\n",
                 {},
                 "Синхронизация событий невозможна, т.к. указанный файл не соответствует программе!"},
        StopCase{"FileCountBeyondItsLines",
                 lines('A', 'B'),
                 "3\r\n" + lines('A', 'A')[0] + "\r\n",
                 {},
                 "Синхронизация событий невозможна, т.к. указанный файл не соответствует программе!"},
        StopCase{"FileOfMarkersOnly",
                 lines('A', 'B'),
                 fileText({LostEventsMarker("1-2 дн.    !!!")}),
                 {},
                 "Синхронизация событий невозможна, т.к. указанный файл не соответствует программе!"},
        StopCase{"FileOutOfOrder",
                 lines('A', 'B'),
                 fileText(lines('C', 'D', 2) + lines('A', 'B', 1)),
                 {},
                 "Синхронизация событий невозможна, т.к. события указанного файла не в хронологическом порядке."},
        StopCase{"Refused",
                 lines('A', 'F'),
                 fileText(lines('B', 'C')),
                 {},
                 "Архивный файл не обновлен, т.к. все события из указанного файла содержатся на вкладке 'Содержимое "
                 "журнала'."},
        StopCase{"GapDeclined",
                 lines('A', 'B', 8),
                 fileText(lines('A', 'B', 1)),
                 {DialogAnswer::Yes, DialogAnswer::No},
                 "Внимание! Синхронизируемые пакеты событий не имеют общей границы. События будут синхронизированы с "
                 "временным разрывом. Продожить?"},
        StopCase{"ArchiveDeclined",
                 lines('C', 'F'),
                 fileText(lines('A', 'D')),
                 {DialogAnswer::Yes, DialogAnswer::No},
                 kArchiveQuestion},
        StopCase{
            "FileDialogCancelled",
            lines('C', 'F'),
            {},
            {},
            "Укажите файл, на основе данных которого будут сохранены текущие события в хронологическом порядке в "
            "соответствии с настройками из меню 'Сервис'. Продолжить процедуру сохранения с текущими настройками? "}),
    testing_support::byName);

TEST_F(SyncTest, SavesAfterASynchronisationStillAskBeforeReplacing) {
  TMainForm& w = window();
  showOnTab(lines('K', 'P'));
  pick("old.mes", lines('A', 'M'));
  w.SaveSyncButClick();
  ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
  EXPECT_FALSE(dialogs.fileDialogs[0].confirmOverwrite);
  dialogs.fileNames.push_back(folder.file("old.mes"));
  find<QPushButton>(w, "SaveButton")->click();
  ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
  EXPECT_EQ(dialogs.fileDialogs[1].caption, "Сохранить всё содержимое журнала");
  // The sync's dialog only picks a file to read, while the later save dialog still confirms
  // overwriting.
  EXPECT_TRUE(dialogs.fileDialogs[1].confirmOverwrite);
}

TEST_F(SyncTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  TMainForm& w = window();
  w.setStatusText("before");
  showOnTab(lines('A', 'B'));
  // The sync cannot open the queued name, and the error box names folder.file("dir.mes") with the
  // reason.
  dialogs.fileNames.push_back(unreadableFile());
  w.SaveSyncButClick();
  ASSERT_EQ(dialogs.boxes.size(), 2u);  // the first question, then the error
  EXPECT_EQ(dialogs.boxes[1].icon, platform::DialogIcon::Error);
  EXPECT_EQ(dialogs.boxes[1].text, cannotOpen(folder.file("dir.mes")));
  EXPECT_EQ(w.statusText(), "before");
}

TEST_F(SyncTest, NoToTheFirstQuestionAsksForNoFile) {
  TMainForm& w = window();
  showOnTab(lines('A', 'B'));
  // No to the first question ends the sync before any file dialog opens.
  dialogs.answers.push_back(DialogAnswer::No);
  w.SaveSyncButClick();
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.fileDialogs.empty());
}

}  // namespace
}  // namespace desk
