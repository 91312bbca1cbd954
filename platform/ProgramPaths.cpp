/*
 * Finds where the running program lives and derives names from its path. current() fills the
 * struct; the other two methods work only on the filePath string.
 */
#include "platform/ProgramPaths.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

ProgramPaths ProgramPaths::current() {
  QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (exe.isEmpty()) exe = QCoreApplication::applicationFilePath();
  return {QFileInfo(exe).absolutePath(), exe};
}

QString ProgramPaths::withExtension(const QString& extension) const {
  const qsizetype slash = filePath.lastIndexOf(u'/');
  const qsizetype dot = filePath.lastIndexOf(u'.');
  // For "/opt/a.b/prog" the last dot lies before the last slash, so the whole path is the stem and
  // the extension is appended.
  const QString stem = dot > slash ? filePath.left(dot) : filePath;
  return stem + extension;
}

QString ProgramPaths::baseNameWithoutExe() const {
  QString name = QFileInfo(filePath).fileName();
  const qsizetype at = name.indexOf(QStringLiteral(".exe"), 0, Qt::CaseSensitive);
  if (at >= 0) name.remove(at, 4);
  return name;
}

}  // namespace platform
