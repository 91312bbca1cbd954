/*
 * Drives ArchiveActions for the Q system against a fixture database in a temporary folder, with
 * ScriptedDialogs recording each message box instead of showing it. enableSave arms a single save
 * with a journal vector and ring size, and a save that succeeds disarms it. ArcLoadButtonClick
 * replaces the grid and the working table and also disarms a pending save. Failures are forced by
 * writing bytes that are not a database over the file, and the tests check that grid, working
 * table and save flag stay as they were while a box reports the failure.
 */
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "station/archive/ArchiveActions.h"
#include "support/ScriptedDialogs.h"

namespace {

using archive_test::eventNames;
using archive_test::journalGrid;
using archive_test::names;
using station::SystemType;

class ArchiveActionsTest : public ::testing::Test, protected archive_test::ArchiveFixture {
 protected:
  testing_support::ScriptedDialogs dialogs;
  // Bound to the Q type, so the saves and loads here read and write MessArc and the Q vector.
  station::ArchiveActions actions{db, SystemType::Q, dialogs};
};

TEST_F(ArchiveActionsTest, SaveOnlyWhileTheGridHoldsTheDownloadItWasEnabledFor) {
  auto grid = journalGrid(3);
  // The save is not armed yet, so nothing reaches the archive.
  actions.ArcSaveButtonClick(*grid);
  EXPECT_TRUE(db.archive(SystemType::Q).empty());

  actions.enableSave(12, 256);
  actions.ArcSaveButtonClick(*grid);
  EXPECT_FALSE(actions.saveEnabled());
  EXPECT_EQ(eventNames(db.archive(SystemType::Q)), names(1, 3));
  EXPECT_EQ(db.storedVector(SystemType::Q), 12);

  // The save above disarmed the actions, so the archive stays at E1..E3.
  actions.ArcSaveButtonClick(*grid);
  EXPECT_EQ(db.archive(SystemType::Q).size(), 3u);
}

TEST_F(ArchiveActionsTest, LoadReplacesGridAndWorkingTableAndASaveAfterItAppendsNothing) {
  // Seeds the Q archive with E1..E3 at vector 1, then arms a save at vector 5 over a longer grid.
  actions.enableSave(1, 256);
  actions.ArcSaveButtonClick(*journalGrid(3));
  auto grid = journalGrid(8);
  actions.enableSave(5, 256);

  EXPECT_TRUE(actions.ArcLoadButtonClick(*grid));
  EXPECT_FALSE(actions.saveEnabled());
  // The nine-row grid shrinks to the header plus the three archived events, renumbered from 1
  // without the leading spaces journalGrid puts in column 0.
  EXPECT_EQ(grid->rows(), 4);
  EXPECT_EQ(grid->rowTexts(1), (QStringList{"1", "01.02.24", "10:00:00", "E1", "Area", "", "Src"}));
  EXPECT_EQ(grid->cell(0, 3), "3");
  EXPECT_EQ(eventNames(db.currentTable()), names(1, 3));

  // The load disarmed the save armed at vector 5, so this click writes neither events nor vector
  // and shows no box.
  actions.ArcSaveButtonClick(*grid);
  EXPECT_EQ(db.archive(SystemType::Q).size(), 3u);
  EXPECT_EQ(db.storedVector(SystemType::Q), 1);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Saving order is Code order, whatever order the rows were written in; the working table takes
// the texts exactly, in that order, after the rows it held before.
TEST_F(ArchiveActionsTest, LoadKeepsTheSavingOrderAndTheTextsInGridAndWorkingTable) {
  db.refillCurrentTable(*journalGrid(4));
  {
    auto connection = db.connect();
    // Codes 9, 2 and 5 go in out of order, with a trailing space, a pair differing only in case
    // and non-ASCII texts, so the load can be seen to sort by Code and change no text.
    connection->exec(
        "insert into MessArc (Code, EvDate, EvTime, Event, EvRange, EvDetail, EvSource) values"
        " (9, '03.01.24', '10:00:00', 'Пожар ', 'склад_1', '', 'РПД #2'),"
        " (2, '01.01.24', '09:00:00', 'Тревога', 'A', 'b', 'c'),"
        " (5, '02.01.24', '08:00:00', 'ТРЕВОГА', 'A', 'b', 'c')");
  }
  auto grid = journalGrid(1);
  EXPECT_TRUE(actions.ArcLoadButtonClick(*grid));
  ASSERT_EQ(grid->rows(), 4);
  EXPECT_EQ(grid->rowTexts(0), (QStringList{"N", "Date", "Time", "Event", "Area", "Detail", "Source"}));
  EXPECT_EQ(grid->rowTexts(1), (QStringList{"1", "01.01.24", "09:00:00", "Тревога", "A", "b", "c"}));
  EXPECT_EQ(grid->rowTexts(2), (QStringList{"2", "02.01.24", "08:00:00", "ТРЕВОГА", "A", "b", "c"}));
  EXPECT_EQ(grid->rowTexts(3), (QStringList{"3", "03.01.24", "10:00:00", "Пожар ", "склад_1", "", "РПД #2"}));
  // A plain read-only SQLite handle, so codes and texts are compared as the file stores them.
  const archive_test::PlainSqlite tool(db.path());
  // Codes 5 to 7 follow the four rows refilled first, and 'Пожар ' keeps its trailing space.
  EXPECT_EQ(tool.query("select Code, EvDate, Event, EvRange from currentTable order by Code"),
            "5|01.01.24|Тревога|A;6|02.01.24|ТРЕВОГА|A;7|03.01.24|Пожар |склад_1");
}

// A journal that runs over a month's end: the saving order is not the order of the date texts.
TEST_F(ArchiveActionsTest, LoadFollowsTheSavingOrderWhereTheDatesSortOtherwise) {
  {
    auto connection = db.connect();
    connection->exec(
        "insert into MessArc (Code, EvDate, EvTime, Event) values"
        " (2, '01.02.24', '00:00:01', 'Взятие'), (1, '31.01.24', '23:59:59', 'Тревога')");
  }
  auto grid = journalGrid(1);
  EXPECT_TRUE(actions.ArcLoadButtonClick(*grid));
  ASSERT_EQ(grid->rows(), 3);
  // Code 1 comes first although its date text '31.01.24' sorts after '01.02.24'.
  EXPECT_EQ(grid->rowTexts(1).mid(0, 4), (QStringList{"1", "31.01.24", "23:59:59", "Тревога"}));
  EXPECT_EQ(grid->rowTexts(2).mid(0, 4), (QStringList{"2", "01.02.24", "00:00:01", "Взятие"}));
  const archive_test::PlainSqlite tool(db.path());
  EXPECT_EQ(tool.query("select EvDate, Event from currentTable order by Code"), "31.01.24|Тревога;01.02.24|Взятие");
}

TEST_F(ArchiveActionsTest, AnEmptyArchiveIsReportedAndLeavesGridAndWorkingTable) {
  // Header, E1, E2 and one emptied row: the four rows the failed load must leave alone.
  auto grid = journalGrid(2, 1);
  ASSERT_TRUE(actions.refreshCurrentTable(*grid));
  actions.enableSave(4, 256);
  EXPECT_FALSE(actions.ArcLoadButtonClick(*grid));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "No records found in archive!");
  EXPECT_EQ(dialogs.boxes[0].caption, "System message");
  EXPECT_EQ(dialogs.boxes[0].icon, platform::DialogIcon::Information);
  EXPECT_EQ(grid->rows(), 4);
  EXPECT_EQ(grid->cell(3, 2), "E2");
  EXPECT_EQ(eventNames(db.currentTable()), names(1, 2));
  EXPECT_TRUE(actions.saveEnabled());
}

TEST_F(ArchiveActionsTest, ASaveThatFailsStoresNothingAndCanBeTriedAgain) {
  auto grid = journalGrid(3);
  actions.enableSave(7, 256);
  // Nothing has opened the database yet, so the Reports folder must be made before the garbage
  // file can be written into it.
  QDir().mkpath(folder.file("Reports"));
  folder.writeBytes("Reports/MessArc.db", QByteArray(2048, 'z'));
  actions.ArcSaveButtonClick(*grid);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Error");
  EXPECT_TRUE(actions.saveEnabled());

  // With the file gone, the still-armed save creates a new database and stores E1..E3 and vector
  // 7.
  ASSERT_TRUE(QFile::remove(db.path()));
  actions.ArcSaveButtonClick(*grid);
  EXPECT_FALSE(actions.saveEnabled());
  EXPECT_EQ(eventNames(db.archive(SystemType::Q)), names(1, 3));
  EXPECT_EQ(db.storedVector(SystemType::Q), 7);
}

// A refill that failed is owed to the rows the grid held: once the grid is emptied, a report
// serves the working table as it stands, as after a refill that worked.
TEST_F(ArchiveActionsTest, EmptyingTheGridEndsTheRefillOwedAndTheWorkingTableStands) {
  ASSERT_TRUE(actions.refreshCurrentTable(*journalGrid(3)));
  // Snapshot of a sound file holding E1..E3, written back after the refill below fails.
  const QByteArray intact = dbBytes();
  folder.writeBytes("Reports/MessArc.db", QByteArray(2048, 'z'));
  auto grid = journalGrid(5);
  // The refill fails on the garbage file and shows this test's only box; the working table keeps
  // E1..E3.
  EXPECT_FALSE(actions.refreshCurrentTable(*grid));
  folder.writeBytes("Reports/MessArc.db", intact);

  // Clearing empties the cells but keeps all six rows; with no event left, readyForReport succeeds
  // on E1..E3 and shows no new box.
  actions.clearJournalGrid(*grid);
  EXPECT_EQ(grid->rows(), 6);
  EXPECT_EQ(grid->cell(3, 1), "");
  EXPECT_TRUE(actions.readyForReport(*grid));
  EXPECT_EQ(eventNames(db.currentTable()), names(1, 3));
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(ArchiveActionsTest, ADatabaseFailureShowsTheErrorBoxNamingTheFile) {
  QDir().mkpath(folder.file("Reports"));
  folder.writeBytes("Reports/MessArc.db", QByteArray(2048, 'z'));
  auto grid = journalGrid(2);
  // Both calls fail on the garbage file, each with its own box, and the grid keeps its events.
  EXPECT_FALSE(actions.refreshCurrentTable(*grid));
  EXPECT_FALSE(actions.ArcLoadButtonClick(*grid));
  EXPECT_EQ(grid->cell(3, 1), "E1");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].caption, "Error");
  EXPECT_TRUE(dialogs.boxes[0].text.contains(db.path()));
}

}  // namespace
