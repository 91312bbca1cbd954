/*
 * Creates the Qt application and returns runJournalDesk's exit code.
 */
#include <QApplication>

#include "desk/window/DeskApplication.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return desk::runJournalDesk(app);
}
