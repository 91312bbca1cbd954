#pragma once

#include <QString>

// The archive database's own failure texts, all made here. The file is named as the system writes
// it; the reason is the engine's own text.
namespace station::archive_messages {

// An archive operation that failed: the file and the engine's reason.
QString failed(const QString& path, const QString& reason);
// A file the program cannot use as its archive (no database, its tables cannot be made).
QString unusable(const QString& path, const QString& reason);
// A file the engine's check found damaged: nothing is written to it.
QString damaged(const QString& path, const QString& reason);
// A report that does not run because the working table could not take the journal on view; `why`
// is the failure's own text.
QString reportNotMade(const QString& why);

}  // namespace station::archive_messages
