#include "platform/ui/QtShell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <cerrno>

#include "platform/Cp1251.h"

namespace platform {
namespace {

QString xdgDefaultHandler(const QString& mimeType) {
  QProcess p;
  p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
  if (!p.waitForFinished(3000) || p.exitCode() != 0) return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Between a fork and the exec only async-signal-safe calls are made: another thread of ours may
// have held a lock at the fork.

// Hands the errno of the step that failed to the waiting parent and ends the child.
[[noreturn]] void failChild(int report) {
  const int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

// The started program gets our standard input, output and error and no other descriptor of ours.
void closeOnExecAboveStandard(long openMax) {
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // A kernel before 5.11.
  for (long fd = 3; fd < openMax; ++fd) fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

// Starts the program as a grandchild in a session of its own, so that nobody waits for it and it
// outlives us, and gives the errno of a failed start, which QProcess::startDetached does not
// tell. The exec's failure comes back through a pipe that a successful exec closes.
int startDetached(const QString& path) {
  const QByteArray file = QFile::encodeName(path);
  char* const argv[] = {const_cast<char*>(file.constData()), nullptr};
  const long openMax = sysconf(_SC_OPEN_MAX);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t middle = fork();
  if (middle < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return error;
  }
  if (middle == 0) {
    close(report[0]);
    setsid();
    const pid_t program = fork();
    if (program < 0) failChild(report[1]);
    if (program == 0) {
      closeOnExecAboveStandard(openMax);
      execv(argv[0], argv);
      failChild(report[1]);
    }
    _exit(0);
  }
  close(report[1]);
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got = 0;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

QtShell::QtShell(std::function<QString(const QString&)> queryHandler)
    : m_queryHandler(queryHandler ? std::move(queryHandler) : xdgDefaultHandler) {}

bool QtShell::openDocument(const QString& name) {
  const QFileInfo info(name);
  if (!info.exists()) return false;
  const QString mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).name();
  if (!m_queryHandler(mime).isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))) {
    return true;
  }
  // Only a text document (our help file is HTML) can be shown by the built-in viewer; anything
  // else, a workbook say, has nothing to show it here.
  if (!QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent).inherits(QStringLiteral("text/plain"))) {
    return false;
  }
  showDocumentViewer(info.absoluteFilePath());
  return true;
}

StartResult QtShell::startProgram(const QString& path) { return {startDetached(path)}; }

void showDocumentViewer(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  // Our help file is HTML; it may be in UTF-8 or in the code page of the program's files.
  const QString text = bytes.startsWith("\xEF\xBB\xBF") || QString::fromUtf8(bytes).toUtf8() == bytes
                           ? QString::fromUtf8(bytes)
                           : decodeCp1251(bytes);
  // Owned by the window the user is in: a modal window would otherwise block the viewer's input,
  // and the viewer goes when the program's windows go.
  QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
  auto* dialog = new QDialog(owner);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("DocumentViewer"));
  dialog->setWindowTitle(QFileInfo(path).fileName());
  dialog->resize(720, 560);
  auto* browser = new QTextBrowser(dialog);
  browser->setOpenExternalLinks(true);
  browser->setSearchPaths({QFileInfo(path).absolutePath()});
  if (text.contains(QStringLiteral("<html"), Qt::CaseInsensitive)) {
    browser->setHtml(text);
  } else {
    browser->setPlainText(text);
  }
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser);
  dialog->show();
}

}  // namespace platform
