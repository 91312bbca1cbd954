#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

namespace testing_support {

// The lines of a message library piece as the sources hold it (`language` "rus" or "eng",
// `piece` such as "90-failures.lng"): UTF-8, a byte order mark dropped. Nothing when it cannot
// be read.
inline std::optional<QStringList> shippedMessageLines(const QString& language, const QString& piece) {
  QFile file(QStringLiteral(JOURNAL_SOURCE_DIR "/data/messages/%1/%2").arg(language, piece));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  return QString::fromUtf8(bytes).split(u'\n');
}

}  // namespace testing_support
