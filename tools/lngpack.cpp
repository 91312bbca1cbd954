// Build step: joins UTF-8 library sources into one library file in code page 1251 with CR LF,
// the form the programs ship their language libraries in.
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <cstdio>

#include "platform/Cp1251.h"
#include "platform/TextFile.h"

namespace {

// The lines of one UTF-8 source, byte order mark or not; empty with `error` set when a line is
// not UTF-8 or holds a character the shipped code page cannot, so nothing becomes "?" unseen.
QStringList sourceLines(const char* name, QString& error) {
  QFile source(QString::fromLocal8Bit(name));
  if (!source.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("cannot read %1: %2").arg(QString::fromLocal8Bit(name), source.errorString());
    return {};
  }
  QByteArray bytes = source.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  if (bytes.endsWith('\n')) bytes.chop(1);
  QStringList lines;
  const QList<QByteArray> rawLines = bytes.split('\n');
  for (qsizetype n = 0; n < rawLines.size(); ++n) {
    QByteArray raw = rawLines[n];
    if (raw.endsWith('\r')) raw.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString line = utf8.decode(raw);
    const QString where = QStringLiteral("%1, line %2: ").arg(QString::fromLocal8Bit(name)).arg(n + 1);
    if (utf8.hasError()) {
      error = where + QStringLiteral(
                          "not UTF-8 (a source in code page 1251? save it as UTF-8; the build "
                          "writes the library in code page 1251)");
      return {};
    }
    for (QChar c : line) {
      if (c != u'?' && platform::encodeCp1251(QString(c)) == "?") {
        const QString code = QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
        error = where + QStringLiteral("U+%1 has no place in code page 1251").arg(code);
        return {};
      }
    }
    lines.append(line);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lngpack OUT IN...\n");
    return 2;
  }
  QStringList lines;
  for (int i = 2; i < argc; ++i) {
    QString error;
    const QStringList source = sourceLines(argv[i], error);
    if (!error.isEmpty()) {
      std::fprintf(stderr, "lngpack: %s\n", qPrintable(error));
      return 1;
    }
    lines += source;
  }
  const auto result = platform::writeTextLines(QString::fromLocal8Bit(argv[1]), lines);
  if (!result.ok) {
    std::fprintf(stderr, "lngpack: %s\n", qPrintable(result.error));
    return 1;
  }
  return 0;
}
