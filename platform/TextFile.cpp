#include "platform/TextFile.h"

#include <QFile>
#include <QSaveFile>

#include "platform/Cp1251.h"

namespace platform {

namespace {

QStringList decodeTextLines(QByteArrayView bytes) {
  const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
  const QString text = utf8 ? QString::fromUtf8(bytes.sliced(3)) : decodeCp1251(bytes);
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r') continue;
    lines.append(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

}  // namespace

ReadResult readTextFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, file.errorString()};
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return {std::nullopt, file.errorString()};
  return {decodeTextLines(bytes), {}};
}

std::optional<QStringList> readTextLines(const QString& path) { return readTextFile(path).lines; }

QByteArray encodeTextLines(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) {
    out.append(encodeCp1251(line));
    out.append("\r\n");
  }
  return out;
}

WriteResult writeTextLines(const QString& path, const QStringList& lines) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {false, file.errorString()};
  const QByteArray bytes = encodeTextLines(lines);
  if (file.write(bytes) != bytes.size()) return {false, file.errorString()};
  if (!file.commit()) return {false, file.errorString()};
  return {};
}

}  // namespace platform
