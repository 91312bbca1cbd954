// Pictures of the station's windows for a person to look at: the boot window, each system-type
// window's three pages and its report page in the source, event, period and report states.
//   window_pictures <folder>
// Runs the whole program in a temporary program folder with the test doubles (no device, no
// boxes); tools/window-pictures.sh builds and runs it offscreen.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>

#include "station/app/StationApplication.h"
#include "station/archive/ArchiveDb.h"
#include "support/RecordingShell.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/usbdevice/UsbDeviceEmulator.h"

using namespace station;

namespace {

// Thirty events whose days run over 1 to 28 through i % 28 + 1, with every third row carrying the
// second event text. This gives period and event filters rows to keep and to drop.
std::vector<EventFields> sampleEvents() {
  std::vector<EventFields> events;
  for (int i = 1; i <= 30; ++i) {
    events.push_back({QStringLiteral("%1.01.08").arg(i % 28 + 1, 2, 10, QChar(u'0')), "12:00:00",
                      i % 3 ? QStringLiteral("Тревога") : QStringLiteral("Взятие под охрану"), "склад",
                      QStringLiteral("Шлейф %1").arg(i), QStringLiteral("РПД #%1").arg(i)});
  }
  return events;
}

// processEvents runs pending layout and paint first, so the grab shows the current state. A failed
// save is reported but does not stop the run.
void picture(QWidget& window, const QString& file) {
  QApplication::processEvents();
  if (!window.grab().save(file)) QTextStream(stderr) << "cannot write " << file << "\n";
}

// Files are named after the variant's form name: pages 0 to 2 get the stem plus the page number,
// then four state pictures are taken on page 1.
void reportPagePictures(SystemTypeWindow& w, const QString& out) {
  const QString stem = out + "/" + w.variant().formName;
  w.show();
  for (int page = 0; page < 3; ++page) {
    w.MainPageC->setCurrentIndex(page);
    picture(w, stem + QString::number(page) + ".png");
  }
  w.MainPageC->setCurrentIndex(1);
  w.BySystem->click();
  w.Rpd->click();
  w.RpdCmB->setCurrentIndex(0);
  picture(w, stem + "-source.png");
  w.ByEvent->click();
  w.eventBoxes().front()->click();
  w.findChild<QCheckBox*>("Alarm")->click();
  picture(w, stem + "-events.png");
  w.ByDate->click();
  // Every combo whose name contains From or To is set to its last item, so both ends of the period
  // take the last choice.
  for (QComboBox* date : w.findChildren<QComboBox*>()) {
    if (date->objectName().contains("From") || date->objectName().contains("To"))
      date->setCurrentIndex(date->count() - 1);
  }
  picture(w, stem + "-period.png");
  w.ByEvent->click();
  // The report is made with the event filter chosen earlier, from the working table that main
  // filled.
  w.CreateReportButton->click();
  picture(w, stem + "-report.png");
  w.hide();
}

}  // namespace

int main(int argc, char** argv) {
  // offscreen is used only when no platform was chosen, so the pictures can be made without a
  // display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc != 2) {
    QTextStream(stderr) << "usage: window_pictures <folder>\n";
    return 2;
  }
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  if (!QDir().mkpath(out)) {
    QTextStream(stderr) << "cannot make " << out << "\n";
    return 1;
  }

  testing_support::TempFolder dir;
  dir.write("JournalStation.INI", "[Lang]\r\nDefault=Russian\r\n");
  for (const char* name : {"ruslng.lng", "rusmess.lng", "BySort.lng"}) {
    QFile::copy(QStringLiteral(JOURNAL_BIN_DIR "/") + name, dir.file(name));
  }
  testing_support::ScriptedDialogs dialogs;
  testing_support::RecordingShell shell;
  testing_support::EmulatedDeviceBus bus;
  testing_support::RecordingSleeper sleeper;
  LanguageTables tables;
  StationApplication app(StationServices{dialogs, shell, bus, sleeper,
                                         platform::ProgramPaths{dir.path(), dir.file("JournalStation")}, tables});

  app.bootForm().show();
  picture(app.bootForm(), out + "/boot.png");
  // The working table is filled after the boot picture and before the windows, so each report page
  // draws on the sample events.
  ArchiveDb(ArchiveDb::pathIn(dir.path())).refillCurrentTable(sampleEvents());
  for (SystemTypeWindow* w : {&app.MainFormQ(), &app.MainFormNX(), &app.MainForm()}) reportPagePictures(*w, out);
  // Yes answers the exit question that the close asks.
  dialogs.answers = {platform::DialogAnswer::Yes};
  app.bootForm().close();
  return 0;
}
