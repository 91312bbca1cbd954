#include <gtest/gtest.h>

#include <functional>

#include "ArchiveTestSupport.h"
#include "station/archive/ArchiveActions.h"
#include "station/archive/ReportQuery.h"
#include "support/CaseNames.h"
#include "support/ScriptedDialogs.h"
#include "support/SqliteLock.h"

// Another program holding the archive's write lock: the sqlite3 command line in a transaction of
// its own, on the real file.
namespace {

using archive_test::eventNames;
using archive_test::journalGrid;
using archive_test::names;
using station::SystemType;
using testing_support::SqliteLock;

// The Q archive holds E1..E3 saved at vector 7; the working table holds the same.
class HeldArchive : public ::testing::Test, protected archive_test::ArchiveFixture {
 protected:
  void SetUp() override {
    db.saveToArchive(SystemType::Q, *journalGrid(3), 7, 256);
    db.refillCurrentTable(*journalGrid(3));
  }
  testing_support::ScriptedDialogs dialogs;
  station::ArchiveActions actions{db, SystemType::Q, dialogs};
};

struct WaitingWrite {
  const char* name;
  // Runs the operation and returns what it left, for comparison with `left`.
  std::function<QString(station::ArchiveActions&, const station::ArchiveDb&)> run;
  const char* left;
};

class OperationThatWrites : public HeldArchive, public ::testing::WithParamInterface<WaitingWrite> {};

// The other program commits about a second after the operation began: the operation waits for it
// as a save always did, and lands whole.
TEST_P(OperationThatWrites, WaitsForTheOtherProgramsCommit) {
  SqliteLock lock(db.path(), "begin immediate; insert into MessArc (Event) values ('other');");
  ASSERT_TRUE(lock.held()) << lock.errors().toStdString();
  lock.commitAfter(1000);
  const QString left = GetParam().run(actions, db);
  EXPECT_EQ(dialogs.texts().join('\n').toStdString(), "");
  EXPECT_EQ(left.toStdString(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    Archive, OperationThatWrites,
    ::testing::Values(WaitingWrite{"ArchiveLoad",
                                   [](station::ArchiveActions& actions, const station::ArchiveDb& db) {
                                     auto grid = journalGrid(8);
                                     const bool loaded = actions.ArcLoadButtonClick(*grid);
                                     return QString::number(loaded) + '|' + grid->cell(3, 4) + '|' +
                                            eventNames(db.currentTable()).join(',');
                                   },
                                   "1|other|E1,E2,E3,other"},
                      WaitingWrite{"ArchiveSave",
                                   [](station::ArchiveActions& actions, const station::ArchiveDb& db) {
                                     actions.enableSave(9, 256);
                                     actions.ArcSaveButtonClick(*journalGrid(5));
                                     return QString::number(actions.saveEnabled()) + '|' +
                                            eventNames(db.archive(SystemType::Q)).join(',');
                                   },
                                   "0|E1,E2,E3,other,E4,E5"},
                      WaitingWrite{"WorkingTableRefill",
                                   [](station::ArchiveActions& actions, const station::ArchiveDb& db) {
                                     const bool refreshed = actions.refreshCurrentTable(*journalGrid(4));
                                     return QString::number(refreshed) + '|' + eventNames(db.currentTable()).join(',');
                                   },
                                   "1|E1,E2,E3,E4"}),
    testing_support::byName);

// Readers wait for a lock that stops them as long as the busy time-out allows; a check of the
// file that could not read it then has found no damage.
TEST_F(HeldArchive, ACheckStoppedByALockFindsNoDamage) {
  SqliteLock lock(db.path(), "begin exclusive;");
  ASSERT_TRUE(lock.held()) << lock.errors().toStdString();
  platform::sqlite::Connection connection(db.path());
  try {
    const QString damage = connection.damage();
    ADD_FAILURE() << "taken for damage: " << damage.toStdString();
  } catch (const platform::sqlite::Error& e) {
    EXPECT_EQ(e.reason().toStdString(), "database is locked");
  }
}

struct HeldLock {
  const char* name;
  const char* statements;  // what the other program runs and does not commit
};

class ReportUnderAHeldLock : public HeldArchive, public ::testing::WithParamInterface<HeldLock> {};

// A report only reads: it takes no write lock, so it neither waits for the other program nor sees
// what that program has not committed.
TEST_P(ReportUnderAHeldLock, RunsAtOnceOnTheCommittedRows) {
  SqliteLock lock(db.path(), GetParam().statements);
  ASSERT_TRUE(lock.held()) << lock.errors().toStdString();
  platform::TextGrid report(7, 2);
  station::ReportOutcome outcome = station::ReportOutcome::NothingFound;
  try {
    outcome = station::RunReport(db, station::reportFilterTable(SystemType::Q), archive_test::everyDay(), {}, report);
  } catch (const platform::sqlite::Error& e) {
    FAIL() << e.message().toStdString();
  }
  EXPECT_EQ(outcome, station::ReportOutcome::Shown);
  QStringList shown;
  for (int r = 1; r < report.rows(); ++r) shown.append(report.cell(3, r));
  EXPECT_EQ(shown, names(1, 3));
}

INSTANTIATE_TEST_SUITE_P(Archive, ReportUnderAHeldLock,
                         ::testing::Values(HeldLock{"WriteLockTaken", "begin immediate;"},
                                           HeldLock{"RowsAddedUncommitted",
                                                    "begin immediate; insert into currentTable (Event) values ('x');"},
                                           HeldLock{"RowsDeletedUncommitted",
                                                    "begin immediate; delete from currentTable;"}),
                         testing_support::byName);

}  // namespace
