// The program's side of bench/compare-sqlite.sh: builds the data and runs one archive figure through
// the real code paths (the Зорган-Q window where the user would click), printing the seconds the
// operation took. The script measures peak memory around the whole process and runs the sqlite3
// command line on the same files.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <functional>

#include "platform/StringLibrary.h"
#include "platform/TextFile.h"
#include "platform/sqlite/Sqlite.h"
#include "station/app/StationApplication.h"
#include "station/archive/ArchiveDb.h"
#include "station/archive/ReportFile.h"
#include "station/archive/ReportFilters.h"
#include "station/archive/ReportQuery.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/usbdevice/UsbDeviceEmulator.h"
#include "tools/sample/SampleJournals.h"

namespace {

using namespace station;

// The archive of the Зорган-Q window and the working table both hold the rows.
int makeArchive(const QString& folder, int rows) {
  const ArchiveDb db(ArchiveDb::pathIn(folder));
  const std::vector<EventFields> events = sample_data::stationEvents(rows);
  auto connection = db.connect();
  platform::sqlite::Transaction transaction(*connection);
  for (const char* table : {"MessArc", "currentTable"}) {
    auto insert =
        connection->prepare((std::string("insert into ") + table +
                             "(EvDate, EvTime, Event, EvRange, EvDetail, EvSource) values (:a, :b, :c, :d, :e, :f)")
                                .c_str());
    for (const EventFields& e : events) {
      insert.bind(":a", e[0]).bind(":b", e[1]).bind(":c", e[2]).bind(":d", e[3]).bind(":e", e[4]).bind(":f", e[5]);
      insert.run();
    }
  }
  transaction.commit();
  return 0;
}

QString csvField(QString text) { return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// The rows of a report file and the same rows as CSV with their Code, for the command line's import.
int makeFiles(const QString& reportPath, const QString& csvPath, int rows) {
  const std::vector<EventFields> events = sample_data::stationEvents(rows);
  platform::TextGrid grid(7, rows + 1);
  QByteArray csv;
  for (int i = 0; i < rows; ++i) {
    grid.setRowTexts(i + 1, QStringList{QString::number(i + 1)} + events[static_cast<std::size_t>(i)]);
    QStringList fields{QString::number(i + 1)};
    for (const QString& f : events[static_cast<std::size_t>(i)]) fields.append(csvField(f));
    csv += fields.join(u',').toUtf8() + '\n';
  }
  if (!platform::writeTextLines(reportPath, report_file::lines(grid)).ok) return 1;
  QFile out(csvPath);
  if (!out.open(QIODevice::WriteOnly) || out.write(csv) != csv.size()) return 1;
  return 0;
}

void prepareProgramFolder(const QString& folder) {
  QDir().mkpath(folder);
  for (const char* name : {"BySort.lng", "rusmess.lng", "ruslng.lng"}) {
    const QString target = QDir(folder).filePath(QString::fromLatin1(name));
    if (!QFile::exists(target))
      QFile::copy(QDir(QStringLiteral(JOURNAL_BIN_DIR)).filePath(QString::fromLatin1(name)), target);
  }
  QFile ini(QDir(folder).filePath(QStringLiteral("JournalStation.INI")));
  if (ini.open(QIODevice::WriteOnly)) ini.write("[Lang]\r\nDefault=Russian\r\n");
}

double timed(const std::function<void()>& operation) {
  QElapsedTimer clock;
  clock.start();
  operation();
  QCoreApplication::processEvents();  // the views catch up as the user would see them
  return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// The event boxes a report figure checks.
QStringList eventBoxes(const QString& figure) {
  if (figure == QLatin1String("event1")) return {QStringLiteral("OnLine")};
  QStringList all;
  for (const ReportFilter& f : reportFilterTable(SystemType::Q).events) all.append(f.box);
  return all;
}

int runWindowFigure(const QString& figure, const QString& folder, const QString& file) {
  prepareProgramFolder(folder);
  testing_support::ScriptedDialogs dialogs;
  testing_support::RecordingShell shell;
  testing_support::EmulatedDeviceBus bus;
  testing_support::RecordingSleeper sleeper;
  LanguageTables tables;
  StationApplication app(StationServices{
      dialogs, shell, bus, sleeper, platform::ProgramPaths{folder, QDir(folder).filePath("JournalStation")}, tables});
  app.bootForm().show();  // applies the language: the filter words
  SystemTypeWindow& w = app.MainFormQ();
  w.show();
  QCoreApplication::processEvents();

  double seconds = 0;
  if (figure == QLatin1String("load")) {
    seconds = timed([&] { w.ArcLoadButton->click(); });
  } else if (figure == QLatin1String("open")) {
    dialogs.fileNames.push_back(file);
    seconds = timed([&] { w.OpenButton->click(); });
  } else if (figure == QLatin1String("export")) {
    w.ArcLoadButton->click();
    QCoreApplication::processEvents();
    w.MainPageC->setCurrentIndex(0);
    seconds = timed([&] { w.Button2->click(); });
    for (const QString& d : shell.documents) QFile::remove(d);
  } else {
    QCheckBox* mode = figure == QLatin1String("period")   ? w.ByDate
                      : figure == QLatin1String("source") ? w.BySystem
                                                          : w.ByEvent;
    mode->click();
    if (figure == QLatin1String("source")) {
      w.Rpd->click();
      w.RpdCmB->setCurrentIndex(0);
    } else if (figure == QLatin1String("period")) {
      for (QComboBox* c : {w.DateFrom, w.MonthFrom, w.DateTo, w.MonthTo, w.YearFrom, w.YearTo}) c->setCurrentIndex(0);
      w.DateTo->setCurrentIndex(w.DateTo->count() - 1);
      w.MonthTo->setCurrentIndex(w.MonthTo->count() - 1);
      w.YearTo->setCurrentIndex(w.YearTo->count() - 1);
    } else {
      for (const QString& name : eventBoxes(figure)) {
        auto* box = w.findChild<QCheckBox*>(name);
        if (!box) {
          std::fprintf(stderr, "no box %s\n", qPrintable(name));
          return 1;
        }
        box->setChecked(true);
      }
    }
    seconds = timed([&] { w.CreateReportButton->click(); });
    std::fprintf(stderr, "%s: %d report rows\n", qPrintable(figure), w.reportGrid().rows());
  }
  for (const auto& box : dialogs.boxes) std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
  std::fprintf(stderr, "%s: journal grid %d rows\n", qPrintable(figure), w.journalGrid().rows());
  std::printf("%.3f\n", seconds);
  w.hide();
  app.bootForm().hide();
  return 0;
}

// A journal grid of fresh downloads into an archive never saved to: every row is appended.
int runSave(const QString& folder, int rows) {
  const std::vector<EventFields> events = sample_data::stationEvents(rows);
  platform::TextGrid grid(7, rows + 1);
  for (int i = 0; i < rows; ++i)
    grid.setRowTexts(i + 1, QStringList{QString::number(i + 1)} + events[static_cast<std::size_t>(i)]);
  const ArchiveDb db(ArchiveDb::pathIn(folder));
  db.storedVector(SystemType::Q);  // the file and its tables exist before the clock runs
  const double seconds = timed([&] { db.saveToArchive(SystemType::Q, grid, 1, 0); });
  std::printf("%.3f\n", seconds);
  return 0;
}

// The statements of a report figure for the command line: one line per statement, its parameters
// as ".parameter set" lines before it.
int printSql(const QString& figure) {
  // The filter words as the program reads them: the shipped Russian entries.
  FilterWords words;
  const auto library = platform::StringLibrary::load(QStringLiteral(JOURNAL_BIN_DIR "/BySort.lng"));
  for (int i = 0; i < 30; ++i) library.lookup(1 + i, 4096, words[static_cast<std::size_t>(i)]);
  ReportCriteria criteria;
  criteria.rpdIndex = 0;
  const ReportFilterTable& table = reportFilterTable(SystemType::Q);
  std::vector<const ReportFilter*> filters;
  if (figure == QLatin1String("source")) {
    filters.push_back(&table.sources[2]);
  } else if (figure == QLatin1String("period")) {
    std::printf("%s;\n", kPeriodReportSql);
    return 0;
  } else {
    const QStringList boxes = eventBoxes(figure);
    for (const ReportFilter& f : table.events) {
      if (boxes.contains(f.box)) filters.push_back(&f);
    }
  }
  for (const ReportFilter* f : filters) {
    std::printf(".parameter clear\n");
    for (const FilterParameter& p : f->parameters) {
      std::printf(".parameter set %s \"'%s'\"\n", p.name, qPrintable(parameterValue(p, criteria, words)));
    }
    std::printf("%s;\n", f->sql);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  const QString command = args.value(0);
  if (command == QLatin1String("make-archive") && args.size() == 3) return makeArchive(args[1], args[2].toInt());
  if (command == QLatin1String("make-files") && args.size() == 4) return makeFiles(args[1], args[2], args[3].toInt());
  if (command == QLatin1String("save") && args.size() == 3) return runSave(args[1], args[2].toInt());
  if (command == QLatin1String("sql") && args.size() == 2) return printSql(args[1]);
  if (args.size() >= 2) return runWindowFigure(command, args[1], args.value(2));
  std::fprintf(stderr,
               "usage: archive_compare make-archive FOLDER ROWS | make-files REPORT CSV ROWS | save FOLDER ROWS |\n"
               "       sql FIGURE | load|open|export|events19|event1|source|period FOLDER [REPORT]\n");
  return 2;
}
