#include "platform/ui/QtShell.h"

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

#include "platform/Cp1251.h"

namespace platform {
namespace {

QString xdgDefaultHandler(const QString& mimeType) {
  QProcess p;
  p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
  if (!p.waitForFinished(3000) || p.exitCode() != 0) return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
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

bool QtShell::startProgram(const QString& path) { return QProcess::startDetached(path, {}); }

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
