// Build step: joins UTF-8 library sources into one library file in code page 1251 with CR LF,
// the form the programs ship their language libraries in.
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "platform/TextFile.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lngpack OUT IN...\n");
    return 2;
  }
  QStringList lines;
  for (int i = 2; i < argc; ++i) {
    // The sources are UTF-8, with or without a byte order mark.
    QFile source(QString::fromLocal8Bit(argv[i]));
    if (!source.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "lngpack: cannot read %s\n", argv[i]);
      return 1;
    }
    QByteArray bytes = source.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n')) text.chop(1);
    lines += text.split(u'\n');
  }
  const auto result = platform::writeTextLines(QString::fromLocal8Bit(argv[1]), lines);
  if (!result.ok) {
    std::fprintf(stderr, "lngpack: %s\n", qPrintable(result.error));
    return 1;
  }
  return 0;
}
