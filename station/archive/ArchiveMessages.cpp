/*
 * Builds the archive database's failure texts; a named file is shown with the system's native
 * separators, and every text but failed()'s comes from the shared failure-text table.
 */
#include "station/archive/ArchiveMessages.h"

#include <QDir>

#include "platform/FailureTexts.h"

namespace station::archive_messages {

using platform::Failure;
using platform::failureText;

QString failed(const QString& path, const QString& reason) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString unusable(const QString& path, const QString& reason) {
  return failureText(Failure::ArchiveUnusable, {QDir::toNativeSeparators(path), reason});
}

QString damaged(const QString& path, const QString& reason) {
  return failureText(Failure::ArchiveDamaged, {QDir::toNativeSeparators(path), reason});
}

// The reason is its only argument: this text names no file.
QString reportNotMade(const QString& why) { return failureText(Failure::ReportNotMade, {why}); }

}  // namespace station::archive_messages
