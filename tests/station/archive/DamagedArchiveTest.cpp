#include <gtest/gtest.h>

#include <QFile>

#include "ArchiveTestSupport.h"
#include "station/archive/ArchiveActions.h"
#include "station/archive/ReportQuery.h"
#include "support/ScriptedDialogs.h"

namespace {

using archive_test::eventNames;
using archive_test::journalGrid;
using archive_test::names;
using station::SystemType;

// A bad sector: one page in the middle of the Q archive's rows zeroed on the disk. The working
// table (three events) lies on other pages. The program starts anew on the damaged file, and the
// file is checked at the first write, or ahead of it when a window was shown (the parameter).
class DamagedArchive : public ::testing::TestWithParam<bool>, protected archive_test::ArchiveFixture {
 protected:
  void SetUp() override {
    db.saveToArchive(SystemType::Q, *journalGrid(600), 7, 0);
    db.refillCurrentTable(*journalGrid(3));
    ASSERT_TRUE(QFile::copy(db.path(), folder.file("copy.db")));
    const archive_test::PlainSqlite tool(db.path());
    page = tool.query(
        "select pageno from dbstat where name = 'MessArc' and pagetype = 'leaf' order by pageno"
        " limit 1 offset 3");
    const qint64 pageSize = tool.query("pragma page_size").toLongLong();
    QFile file(db.path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page.toLongLong() - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(pageSize, '\0')), pageSize);
    file.close();
    if (GetParam()) nextRun.checkAhead();
  }

  QByteArray bytes() const {
    QFile file(db.path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QString page;
  const station::ArchiveDb nextRun{db.path()};
  testing_support::ScriptedDialogs dialogs;
  station::ArchiveActions actions{nextRun, SystemType::Q, dialogs};
};

TEST_P(DamagedArchive, RefusesEveryWriteAndStillServesWhatReads) {
  const QByteArray before = bytes();
  actions.enableSave(9, 0);
  actions.ArcSaveButtonClick(*journalGrid(5));
  EXPECT_TRUE(actions.saveEnabled());
  EXPECT_FALSE(actions.refreshCurrentTable(*journalGrid(4)));
  auto grid = journalGrid(2);
  EXPECT_FALSE(actions.ArcLoadButtonClick(*grid));
  EXPECT_EQ(grid->cell(3, 2), "E2");
  // A report would serve the rows the refill could not replace: it says why it does not run.
  EXPECT_FALSE(actions.readyForReport(*journalGrid(4)));

  EXPECT_TRUE(bytes() == before) << "the damaged file was written";
  const QStringList boxes = dialogs.texts();
  ASSERT_EQ(boxes.size(), 4);
  for (const QString& box : boxes) {
    // The file, where the engine found the damage, and what to do.
    EXPECT_TRUE(box.contains(db.path())) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("Page %1:").arg(page))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("восстановить из копии"))) << box.toStdString();
  }
  EXPECT_EQ(boxes[1], boxes[0]);
  EXPECT_EQ(boxes[2], boxes[0]);
  EXPECT_TRUE(boxes[3].endsWith(boxes[0])) << boxes[3].toStdString();
  EXPECT_TRUE(boxes[3].startsWith(QStringLiteral("Отчет не создан"))) << boxes[3].toStdString();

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

}  // namespace
