#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>

#include "ArchiveTestSupport.h"
#include "station/archive/ArchiveActions.h"
#include "station/archive/ReportQuery.h"
#include "support/CaseNames.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/WithoutRoot.h"

namespace {

using archive_test::eventNames;
using archive_test::journalGrid;
using station::SystemType;
using testing_support::runWithoutRoot;

constexpr const char* kReadOnlyReason = "attempt to write a readonly database";

// An archive with three events in currentTable and in the Q archive (vector 7), that the user may
// only read.
class ReadOnlyArchive : public ::testing::Test, protected archive_test::ArchiveFixture {
 protected:
  void SetUp() override {
    auto grid = journalGrid(3);
    grid->setCell(6, 2, "GSM 1");
    db.saveToArchive(SystemType::Q, *grid, 7, 256);
    db.refillCurrentTable(*grid);
    testing_support::makeReadOnlyForUsers(folder.path(), db.path());
  }
};

TEST_F(ReadOnlyArchive, OperationsThatOnlyReadWork) {
  const std::string seen = runWithoutRoot([&] {
    station::ReportCriteria criteria;
    criteria.mode = station::ReportMode::BySystem;
    criteria.checkedBoxes = {"Gsm"};
    platform::TextGrid report(7, 10);
    const auto outcome =
        station::RunReport(db, station::reportFilterTable(SystemType::Q), criteria, station::FilterWords{}, report);
    const QString text = eventNames(db.currentTable()).join(',') + '|' +
                         eventNames(db.archive(SystemType::Q)).join(',') + '|' +
                         QString::number(db.storedVector(SystemType::Q).value_or(0)) + '|' +
                         (outcome == station::ReportOutcome::Shown ? report.rowTexts(1).join(',') : "nothing");
    return text.toStdString();
  });
  EXPECT_EQ(seen, "E1,E2,E3|E1,E2,E3|7|1,01.02.24,10:00:00,E2,Area,,GSM 1");
}

TEST_F(ReadOnlyArchive, AnOperationThatMustWriteSaysTheEnginesReason) {
  const std::string seen = runWithoutRoot([&] {
    testing_support::ScriptedDialogs dialogs;
    station::ArchiveActions actions(db, SystemType::Q, dialogs);
    actions.enableSave(9, 256);
    actions.ArcSaveButtonClick(*journalGrid(5));
    const bool refreshed = actions.refreshCurrentTable(*journalGrid(1));
    return (dialogs.texts().join('\n') + (actions.saveEnabled() ? "\nsave still enabled" : "\nsave disabled") +
            (refreshed ? "\nrefreshed" : "\nnot refreshed"))
        .toStdString();
  });
  EXPECT_EQ(seen.find("not an error"), std::string::npos) << seen;
  const std::size_t first = seen.find(kReadOnlyReason);
  ASSERT_NE(first, std::string::npos) << seen;
  EXPECT_NE(seen.find(kReadOnlyReason, first + 1), std::string::npos) << seen;
  EXPECT_NE(seen.find("\nsave still enabled\nnot refreshed"), std::string::npos) << seen;
  // Each box names the file and gives the engine's reason, not the statement that failed.
  const std::string box = QStringLiteral("%1: %2").arg(db.path(), QString::fromUtf8(kReadOnlyReason)).toStdString();
  EXPECT_EQ(seen, box + '\n' + box + "\nsave still enabled\nnot refreshed");
  EXPECT_EQ(eventNames(db.archive(SystemType::Q)), archive_test::names(1, 3));
  EXPECT_EQ(db.storedVector(SystemType::Q), 7);
}

TEST_F(ReadOnlyArchive, AFileThatLacksItsTablesIsRefusedWithTheEnginesReason) {
  const station::ArchiveDb bare(folder.file("Bare/MessArc.db"));
  QDir().mkpath(folder.file("Bare"));
  folder.writeBytes("Bare/MessArc.db", {});
  testing_support::makeReadOnlyForUsers(folder.path(), bare.path());
  const std::string seen = runWithoutRoot([&] {
    try {
      bare.currentTable();
      return std::string("read");
    } catch (const platform::sqlite::Error& e) {
      return e.message().toStdString();
    }
  });
  EXPECT_EQ(seen, QStringLiteral("Базу архива %1 невозможно использовать: %2.")
                      .arg(bare.path(), QString::fromUtf8(kReadOnlyReason))
                      .toStdString());
}

// The source of the first row of the report on the source "Pult", whose filter word is given in
// another letter case than the earlier file's rows hold it.
QString pultSource(const station::ArchiveDb& db) {
  station::ReportCriteria criteria;
  criteria.mode = station::ReportMode::BySystem;
  criteria.checkedBoxes = {"Pult"};
  station::FilterWords words;
  words[0] = QStringLiteral("пульт");
  platform::TextGrid report(7, 10);
  station::RunReport(db, station::reportFilterTable(SystemType::Q), criteria, words, report);
  return report.cell(6, 1);
}

// An earlier version's file that the user may only read keeps its collation, and the program
// still reads it and compares in it ignoring letter case.
TEST(ReadOnlyEarlierArchive, ServesReadsWithoutBeingConverted) {
  testing_support::TempFolder folder;
  const station::ArchiveDb db(station::ArchiveDb::pathIn(folder.path()));
  archive_test::writeEarlierFile(db.path());
  testing_support::makeReadOnlyForUsers(folder.path(), db.path());
  const std::string seen = runWithoutRoot(
      [&] { return (eventNames(db.archive(SystemType::Q)).join(',') + '|' + pultSource(db)).toStdString(); });
  EXPECT_EQ(seen, "Тревога,Пожар|ПУЛЬТ");
  const archive_test::PlainSqlite tool(db.path());
  EXPECT_EQ(tool.query("select count(*) from sqlite_master where sql like '%COLLATE FOLDCASE%'"), "4");
}

// An earlier version's file that cannot be converted now, though the user may write it: a fault
// in place while `body` runs in a child process; what the body saw comes back.
struct UnconvertibleCase {
  const char* name;
  std::function<QStringList(const station::ArchiveDb&, const std::function<QStringList()>& body)> withFault;
  QStringList writeReasons;  // what the engine may say of a write
};

class UnconvertibleEarlierArchive : public ::testing::TestWithParam<UnconvertibleCase> {};

TEST_P(UnconvertibleEarlierArchive, ServesEveryReadRefusesWritesWithTheReasonAndIsConvertedLater) {
  testing_support::TempFolder folder;
  const station::ArchiveDb db(station::ArchiveDb::pathIn(folder.path()));
  archive_test::writeEarlierFile(db.path());
  const QStringList seen = GetParam().withFault(db, [&] {
    const QString source = pultSource(db);
    testing_support::ScriptedDialogs dialogs;
    station::ArchiveActions actions(db, SystemType::Q, dialogs);
    actions.enableSave(9, 256);
    actions.ArcSaveButtonClick(*journalGrid(200));
    actions.refreshCurrentTable(*journalGrid(200));
    return QStringList{eventNames(db.archive(SystemType::Q)).join(','), eventNames(db.currentTable()).join(','),
                       QString::number(db.storedVector(SystemType::NX).value_or(0)), source} +
           dialogs.texts();
  });
  ASSERT_EQ(seen.size(), 6) << seen.join('\n').toStdString();
  EXPECT_EQ(seen.mid(0, 4), (QStringList{"Тревога,Пожар", "Пожар", "12", "ПУЛЬТ"}));
  // Both writes say the file and the engine's reason.
  for (const QString& box : seen.mid(4)) {
    const QString prefix = db.path() + ": ";
    EXPECT_TRUE(box.startsWith(prefix) && GetParam().writeReasons.contains(box.mid(prefix.size())))
        << box.toStdString();
  }

  // The fault gone, the next opening converts the file and keeps its rows.
  EXPECT_EQ(eventNames(db.archive(SystemType::Q)), (QStringList{"Тревога", "Пожар"}));
  const archive_test::PlainSqlite tool(db.path());
  EXPECT_EQ(tool.query("select count(*) from sqlite_master where sql like '%COLLATE FOLDCASE%'"), "0");
}

// The body runs as a user who may write the file but not the folder that holds it, where the
// engine makes its journal.
QStringList inAFolderTheUserMayNotWrite(const station::ArchiveDb& db, const std::function<QStringList()>& body) {
  const QString reports = QFileInfo(db.path()).absolutePath();
  const auto all =
      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
  QFile::setPermissions(QFileInfo(reports).absolutePath(), all | QFile::WriteOwner);
  QFile::setPermissions(reports, all);
  QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                       QFile::ReadOther | QFile::WriteOther);
  const QStringList seen = testing_support::runLinesWithoutRoot(body);
  QFile::setPermissions(reports, all | QFile::WriteOwner);
  return seen;
}

// A full disk: a file that may not grow further.
QStringList onAFullDisk(const station::ArchiveDb& db, const std::function<QStringList()>& body) {
  return testing_support::runWithFileSizeLimit(QFileInfo(db.path()).size(), body);
}

INSTANTIATE_TEST_SUITE_P(
    Archive, UnconvertibleEarlierArchive,
    ::testing::Values(UnconvertibleCase{"FolderTheUserMayNotWrite", inAFolderTheUserMayNotWrite, {kReadOnlyReason}},
                      UnconvertibleCase{"FullDisk", onAFullDisk, {"database or disk is full", "disk I/O error"}}),
    testing_support::byName);

}  // namespace
