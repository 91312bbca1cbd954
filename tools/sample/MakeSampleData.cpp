// Sample data for looking at both programs without their devices, written into a program folder
// by the programs' own writers, so that it is always what the programs read:
//   Reports/MessArc.db  the archive database: the Зорган-Q archive and the working table
//   Reports/sample-Q.rpt  a report text file of the same events (JournalStation, "Файл:" "Открыть")
//   sample-NXM.mes  an event file of a decoded panel journal (JournalDesk, "Открыть файл")
// An archive that already holds events is the user's own: it is left alone and nothing is written.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>

#include "desk/decode/JournalImageDecoder.h"
#include "desk/files/EventFile.h"
#include "platform/TextFile.h"
#include "platform/TextGrid.h"
#include "station/archive/ArchiveDb.h"
#include "station/archive/ReportFile.h"
#include "tools/sample/SampleJournals.h"

namespace {

using station::ArchiveDb;
using station::SystemType;

constexpr int kStationEvents = 2000;

bool holdsEvents(const ArchiveDb& db) {
  if (!QFile::exists(db.path())) return false;
  if (!db.currentTable().empty()) return true;
  for (SystemType type : {SystemType::Q, SystemType::NX, SystemType::NXM}) {
    if (!db.archive(type).empty()) return true;
  }
  return false;
}

// dd.mm.yy and hh:mm:ss as one key that sorts by time.
QString timeKey(const QStringList& e) { return e[0].mid(6, 2) + e[0].mid(3, 2) + e[0].left(2) + e[1]; }

// The events oldest first in the rows of a journal grid: column 0 the row number from 1.
void fillStationJournal(platform::TextGrid& grid) {
  std::vector<QStringList> events = sample_data::stationEvents(grid.rows() - 1);
  std::stable_sort(events.begin(), events.end(),
                   [](const QStringList& a, const QStringList& b) { return timeKey(a) < timeKey(b); });
  for (std::size_t i = 0; i < events.size(); ++i)
    grid.setRowTexts(static_cast<int>(i) + 1, QStringList{QString::number(i + 1)} + events[i]);
}

bool written(const platform::WriteResult& result) {
  if (!result.ok) std::fprintf(stderr, "%s\n", qPrintable(result.message()));
  return result.ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: make_sample_data PROGRAM-FOLDER\n");
    return 2;
  }
  const QDir folder(args[0]);
  const ArchiveDb db(ArchiveDb::pathIn(folder.path()));
  platform::TextGrid journal(station::report_file::kFields, kStationEvents + 1);
  fillStationJournal(journal);
  try {
    if (holdsEvents(db)) {
      std::fprintf(stderr, "%s already holds events: move it away first to make the sample archive.\n",
                   qPrintable(db.path()));
      return 1;
    }
    // Saved as "Архив:" "Сохранить" saves a download; the working table as a download leaves it.
    db.saveToArchive(SystemType::Q, journal, static_cast<std::uint16_t>(kStationEvents), 0);
    db.refillCurrentTable(journal);
  } catch (const platform::sqlite::Error& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    return 1;
  }
  const QString report = folder.filePath(QStringLiteral("Reports/sample-Q.rpt"));
  if (!written(platform::writeTextLines(report, station::report_file::lines(journal)))) return 1;

  const std::vector<std::uint8_t> image = sample_data::deskJournalImage();
  const desk::DecodedJournal decoded = desk::DecodeJournalImage(image, image.size());
  QStringList eventLines;
  for (const desk::EventRow& row : decoded.rows) eventLines.append(desk::RowLine(row.texts().mid(1)));
  const QString events = folder.filePath(QStringLiteral("sample-NXM.mes"));
  if (!written(desk::EventFile::save(events, eventLines))) return 1;

  std::printf("%s: %d events in the Зорган-Q archive and in the working table\n", qPrintable(db.path()),
              kStationEvents);
  std::printf("%s: the same events as a report text file\n", qPrintable(report));
  std::printf("%s: %d events of a Зорган-540-НХМ journal\n", qPrintable(events), static_cast<int>(eventLines.size()));
  return 0;
}
