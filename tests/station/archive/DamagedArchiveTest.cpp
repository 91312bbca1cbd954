#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <string>

#include "ArchiveTestSupport.h"
#include "station/archive/ArchiveActions.h"
#include "station/archive/ReportQuery.h"
#include "support/CaseNames.h"
#include "support/ScriptedDialogs.h"

namespace {

using archive_test::eventNames;
using archive_test::journalGrid;
using archive_test::names;
using station::SystemType;

// A bad sector: one leaf page in the middle of the table's rows zeroed on the disk. Returns the
// page's number.
QString zeroLeafPage(const QString& path, const char* table) {
  const archive_test::PlainSqlite tool(path);
  const QString page = tool.query((std::string("select pageno from dbstat where name = '") + table +
                                   "' and pagetype = 'leaf' order by pageno limit 1 offset 3")
                                      .c_str());
  const qint64 pageSize = tool.query("pragma page_size").toLongLong();
  QFile file(path);
  EXPECT_FALSE(page.isEmpty());
  EXPECT_TRUE(file.open(QIODevice::ReadWrite));
  EXPECT_TRUE(file.seek((page.toLongLong() - 1) * pageSize));
  EXPECT_EQ(file.write(QByteArray(pageSize, '\0')), pageSize);
  return page;
}

// The box of a write refused in a damaged file: the file, then the engine's reason.
QString damagedText(const QString& path, const QString& reason) {
  return QStringLiteral(
             "База данных архива %1 повреждена: %2. В неё ничего не записывается; её нужно восстановить из копии.")
      .arg(path, reason);
}

// What the engine's check of the file finds, in its own words.
QString engineReason(const QString& path) { return platform::sqlite::Connection(path, false).damage(); }

// A bad sector: one page in the middle of the Q archive's rows zeroed on the disk. The working
// table (three events) lies on other pages. The program starts anew on the damaged file, and the
// file is checked at the first write, or ahead of it when a window was shown (the parameter).
class DamagedArchive : public ::testing::TestWithParam<bool>, protected archive_test::ArchiveFixture {
 protected:
  void SetUp() override {
    db.saveToArchive(SystemType::Q, *journalGrid(600), 7, 0);
    db.refillCurrentTable(*journalGrid(3));
    ASSERT_TRUE(QFile::copy(db.path(), folder.file("copy.db")));
    page = zeroLeafPage(db.path(), "MessArc");
    if (GetParam()) nextRun.checkAhead();
  }

  QString page;
  const station::ArchiveDb nextRun{db.path()};
  testing_support::ScriptedDialogs dialogs;
  station::ArchiveActions actions{nextRun, SystemType::Q, dialogs};
};

TEST_P(DamagedArchive, RefusesEveryWriteAndStillServesWhatReads) {
  const QByteArray before = dbBytes();
  actions.enableSave(9, 0);
  actions.ArcSaveButtonClick(*journalGrid(5));
  EXPECT_TRUE(actions.saveEnabled());
  EXPECT_FALSE(actions.refreshCurrentTable(*journalGrid(4)));
  auto grid = journalGrid(2);
  EXPECT_FALSE(actions.ArcLoadButtonClick(*grid));
  EXPECT_EQ(grid->cell(3, 2), "E2");
  // A report would serve the rows the refill could not replace: it says why it does not run.
  EXPECT_FALSE(actions.readyForReport(*journalGrid(4)));

  EXPECT_TRUE(dbBytes() == before) << "the damaged file was written";
  const QStringList boxes = dialogs.texts();
  ASSERT_EQ(boxes.size(), 4);
  // The file, where the engine found the damage, and what to do.
  const QString reason = engineReason(db.path());
  EXPECT_TRUE(reason.startsWith(QStringLiteral("Page %1:").arg(page))) << reason.toStdString();
  const QString damaged = damagedText(db.path(), reason);
  EXPECT_EQ(boxes[0], damaged);
  EXPECT_EQ(boxes[1], damaged);
  EXPECT_EQ(boxes[2], damaged);
  EXPECT_EQ(boxes[3],
            "Отчет не создан: журнал на экране не удалось записать в рабочую таблицу базы данных архива. " + damaged);

  EXPECT_EQ(eventNames(nextRun.currentTable()), names(1, 3));
  EXPECT_EQ(nextRun.storedVector(SystemType::Q), 7);
  platform::TextGrid report(7, 2);
  EXPECT_EQ(
      station::RunReport(nextRun, station::reportFilterTable(SystemType::Q), archive_test::everyDay(), {}, report),
      station::ReportOutcome::Shown);
  EXPECT_EQ(report.rows(), 4);
}

// The file restored from a copy while the program runs is taken at the next write.
TEST_P(DamagedArchive, ACopyPutBackIsWrittenAgain) {
  actions.enableSave(9, 0);
  actions.ArcSaveButtonClick(*journalGrid(5));
  ASSERT_EQ(dialogs.texts().size(), 1);
  ASSERT_TRUE(QFile::remove(db.path()));
  ASSERT_TRUE(QFile::copy(folder.file("copy.db"), db.path()));
  actions.ArcSaveButtonClick(*journalGrid(5));
  EXPECT_FALSE(actions.saveEnabled());
  EXPECT_EQ(dialogs.texts().size(), 1);
  EXPECT_EQ(eventNames(nextRun.archive(SystemType::Q)).mid(598), (QStringList{"E599", "E600", "E4", "E5"}));
}

INSTANTIATE_TEST_SUITE_P(Archive, DamagedArchive, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "CheckedAhead" : "CheckedAtTheFirstWrite");
});

// Wherever the damaged page lies, the archive load of the Зорган-Q window writes nothing into the
// file: also when it lies in a table the load does not read, so that the load reads its archive
// whole.
struct DamagedTable {
  const char* name;
  const char* table;  // holds the damaged page among its 600 rows
  std::function<void(const station::ArchiveDb&)> fill;
};

class DamagedPage : public ::testing::TestWithParam<DamagedTable>, protected archive_test::ArchiveFixture {};

TEST_P(DamagedPage, TheArchiveLoadIsRefusedAndWritesNothing) {
  GetParam().fill(db);
  // Events to load when the damaged table is another.
  if (db.archive(SystemType::Q).empty()) db.saveToArchive(SystemType::Q, *journalGrid(3), 7, 0);
  zeroLeafPage(db.path(), GetParam().table);
  const QByteArray before = dbBytes();
  const station::ArchiveDb nextRun(db.path());
  testing_support::ScriptedDialogs dialogs;
  station::ArchiveActions actions(nextRun, SystemType::Q, dialogs);

  auto grid = journalGrid(2);
  EXPECT_FALSE(actions.ArcLoadButtonClick(*grid));
  EXPECT_EQ(grid->rows(), 3);
  EXPECT_EQ(grid->cell(3, 2), "E2");
  EXPECT_TRUE(dbBytes() == before) << "the damaged file was written";
  EXPECT_EQ(dialogs.texts(), QStringList{damagedText(db.path(), engineReason(db.path()))});
}

// 600 events in a type's archive.
std::function<void(const station::ArchiveDb&)> archiveOf(SystemType type) {
  return [type](const station::ArchiveDb& db) { db.saveToArchive(type, *journalGrid(600), 7, 0); };
}

INSTANTIATE_TEST_SUITE_P(Archive, DamagedPage,
                         ::testing::Values(DamagedTable{"TheQArchive", "MessArc", archiveOf(SystemType::Q)},
                                           DamagedTable{"TheNxArchive", "MessArcNX", archiveOf(SystemType::NX)},
                                           DamagedTable{"TheNxmArchive", "MessArcNXM", archiveOf(SystemType::NXM)},
                                           DamagedTable{"TheWorkingTable", "currentTable",
                                                        [](const station::ArchiveDb& db) {
                                                          db.refillCurrentTable(*journalGrid(600));
                                                        }}),
                         testing_support::byName);

}  // namespace
