#include "station/archive/ArchiveMessages.h"

#include <QDir>

namespace station::archive_messages {

QString failed(const QString& path, const QString& reason) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString unusable(const QString& path, const QString& reason) {
  return QStringLiteral("The archive database %1 cannot be used: %2.").arg(QDir::toNativeSeparators(path), reason);
}

QString damaged(const QString& path, const QString& reason) {
  return QStringLiteral(
             "The archive database %1 is damaged: %2. Nothing is written to it; it must be restored "
             "from a copy.")
      .arg(QDir::toNativeSeparators(path), reason);
}

QString reportNotMade(const QString& why) {
  return QStringLiteral(
             "The report is not made: the journal on view could not be put into the archive "
             "database's working table.\n%1")
      .arg(why);
}

}  // namespace station::archive_messages
