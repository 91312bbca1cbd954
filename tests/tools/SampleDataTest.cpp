/*
 * Runs the sample data maker against a temporary program folder prepared in different ways. With
 * no events in the archive, the results are read back through the archive, report-file and
 * event-file readers, and they must agree. With an event in the working table or in any type's
 * archive, the maker must exit 1 and name the archive. The archive's bytes must be unchanged, and
 * neither sample file may exist.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <functional>

#include "desk/decode/JournalImageDecoder.h"
#include "desk/files/EventFile.h"
#include "platform/TextFile.h"
#include "station/archive/ArchiveDb.h"
#include "station/archive/ReportFile.h"
#include "support/CaseNames.h"
#include "support/TempFolder.h"

namespace {

using station::ArchiveDb;
using station::EventFields;
using station::SystemType;

struct MakerRun {
  int exitCode;
  QString errors;
};

// Only the program folder is passed, with a 60 s limit; standard error is kept for failure
// messages.
MakerRun makeSampleData(const QString& programFolder) {
  QProcess p;
  p.start(QStringLiteral(MAKE_SAMPLE_DATA), {programFolder});
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

// One event's fields without the row number; saving it makes an archive count as the user's.
const EventFields kUsersEvent{"05.03.24", "10:00:00", "Тревога", "Раздел 1", "Шлейф 1", "РПД1"};

// What the program folder holds before the sample data is made.
struct Before {
  const char* name;
  std::function<void(const ArchiveDb&)> prepare;
};

// Row 1 gets the number 1 followed by the event's fields.
void oneRowGrid(platform::TextGrid& grid) { grid.setRowTexts(1, QStringList{"1"} + kUsersEvent); }

// The sample data, read back as the programs read it: the Зорган-Q window's archive and working
// table, the report file its "Открыть" reads, and the event file JournalDesk's "Открыть файл" reads.
class SampleDataIsWritten : public ::testing::TestWithParam<Before> {};

TEST_P(SampleDataIsWritten, AndReadsBackThroughTheProgramsReaders) {
  testing_support::TempFolder program;
  // The database object exists before the maker runs; prepare either does nothing or calls
  // connect.
  const ArchiveDb db(ArchiveDb::pathIn(program.path()));
  GetParam().prepare(db);

  const MakerRun run = makeSampleData(program.path());
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

  const std::vector<EventFields> archived = db.archive(SystemType::Q);
  ASSERT_FALSE(archived.empty());
  // The working table must hold the same events in the same order as the Q archive.
  EXPECT_EQ(db.currentTable(), archived);
  EXPECT_TRUE(db.storedVector(SystemType::Q).has_value());

  const platform::BytesResult report = platform::readFileBytes(program.file("Reports/sample-Q.rpt"));
  ASSERT_TRUE(report.bytes) << report.message().toStdString();
  station::report_file::Opened opened = station::report_file::read(*report.bytes, station::report_file::kFields);
  ASSERT_EQ(opened.error, QString());
  // A one-row grid takes the report's rows as its body, so rows() - 1 is the event count and row r
  // holds event r - 1.
  platform::TextGrid grid(station::report_file::kFields, 1);
  grid.setBody(std::move(opened.rows));
  ASSERT_EQ(grid.rows() - 1, static_cast<int>(archived.size()));
  for (int r = 1; r < grid.rows(); ++r) {
    // Column 0 numbers the rows from 1, and the remaining columns must equal that archived event.
    EXPECT_EQ(grid.cell(0, r), QString::number(r));
    EXPECT_EQ(grid.rowTexts(r).mid(1), archived[static_cast<std::size_t>(r - 1)]) << "row " << r;
  }

  const desk::EventFile::ReadResult events = desk::EventFile::load(program.file("sample-NXM.mes"));
  EXPECT_EQ(events.error, desk::EventFile::Error::None) << events.detail.toStdString();
  // The decoded journal must fill the event file to exactly kEventRecordCapacity lines.
  EXPECT_EQ(events.eventLines.size(), static_cast<qsizetype>(desk::kEventRecordCapacity));
}

// Both cases count as empty: no database file at all, or one that connect was called on with
// nothing saved.
INSTANTIATE_TEST_SUITE_P(Archives, SampleDataIsWritten,
                         ::testing::Values(Before{"NoArchiveYet", [](const ArchiveDb&) {}},
                                           Before{"AnArchiveWithoutEvents", [](const ArchiveDb& db) { db.connect(); }}),
                         testing_support::byName);

// An archive that holds events is the user's, whichever of its tables holds them: the maker writes
// nothing and says which file.
class SampleDataRefuses : public ::testing::TestWithParam<Before> {};

TEST_P(SampleDataRefuses, AnArchiveHoldingEventsAndWritesNothing) {
  testing_support::TempFolder program;
  const ArchiveDb db(ArchiveDb::pathIn(program.path()));
  GetParam().prepare(db);
  // The bytes are captured before the run, so any write, even one that keeps the same events,
  // shows as a change.
  const QByteArray archive = program.read("Reports/MessArc.db");

  const MakerRun run = makeSampleData(program.path());
  EXPECT_EQ(run.exitCode, 1);
  // The message must name the archive's path so the user knows which file to move.
  EXPECT_TRUE(run.errors.contains(db.path())) << run.errors.toStdString();
  EXPECT_TRUE(program.read("Reports/MessArc.db") == archive) << "the archive was written";
  EXPECT_FALSE(QFile::exists(program.file("Reports/sample-Q.rpt")));
  EXPECT_FALSE(QFile::exists(program.file("sample-NXM.mes")));
}

// The user's event saved into the type's archive, and nothing else.
std::function<void(const ArchiveDb&)> archiveHoldsAnEvent(SystemType type) {
  // The type is captured by value because the lambda is stored and run later. The two-row grid
  // puts the event in row 1.
  return [type](const ArchiveDb& db) {
    platform::TextGrid grid(station::report_file::kFields, 2);
    oneRowGrid(grid);
    db.saveToArchive(type, grid, 7, 0);
  };
}

INSTANTIATE_TEST_SUITE_P(Archives, SampleDataRefuses,
                         ::testing::Values(Before{"WorkingTableHoldsAnEvent",
                                                  [](const ArchiveDb& db) {
                                                    // Only the working table holds the event, so the
                                                    // maker must look there as well as in the three
                                                    // archives.
                                                    db.refillCurrentTable(std::vector{kUsersEvent});
                                                  }},
                                           Before{"TheQArchiveHoldsAnEvent", archiveHoldsAnEvent(SystemType::Q)},
                                           Before{"TheNxArchiveHoldsAnEvent", archiveHoldsAnEvent(SystemType::NX)},
                                           Before{"TheNxmArchiveHoldsAnEvent", archiveHoldsAnEvent(SystemType::NXM)}),
                         testing_support::byName);

}  // namespace
