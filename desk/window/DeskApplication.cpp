#include "desk/window/DeskApplication.h"

#include <QApplication>
#include <QDir>
#include <exception>

#include "desk/window/AboutForm.h"
#include "desk/window/ArchiveSetForm.h"
#include "desk/window/MainForm.h"
#include "platform/ToolkitTranslation.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/QtShell.h"

namespace desk {

int runJournalDesk(QApplication& app) {
  platform::QtDialogs dialogs;
  platform::QtShell shell;
  // The program speaks Russian only; the toolkit's buttons and file dialogs follow it (its own
  // failure texts are Russian from the start).
  platform::useToolkitTranslation(QStringLiteral("ru"));
  try {
    const DeskContext context{dialogs, shell, QDir::currentPath()};
    // The order matters: the about window shows the main window's version, and the settings
    // window reads "Settings.set" into the main window's settings.
    TMainForm main(context, ReceptionDevices::systemDevices());
    TAboutForm about(main, dialogs, &main);
    TArchiveSetForm settings(main, context, &main);
    main.attachWindows(&about, &settings);
    // A help viewer left open does not keep the program running.
    QObject::connect(&main, &TMainForm::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    main.show();
    return app.exec();
  } catch (const std::exception& e) {
    dialogs.showError(QString::fromLocal8Bit(e.what()));
    return 1;
  }
}

}  // namespace desk
