/*
 * Builds a string store from text lines in one pass. #define lines fill a local symbol table, and
 * each string line keys its quoted text either by a number or by a symbol defined earlier in the
 * file. lookup later copies a stored string, cut to the caller's buffer.
 */
#include "platform/StringLibrary.h"

#include "platform/TextFile.h"

namespace platform {

StringLibrary StringLibrary::load(const QString& path) {
  const auto lines = readTextLines(path);
  if (!lines) return {};
  return fromLines(*lines);
}

StringLibrary StringLibrary::fromLines(const QStringList& lines) {
  StringLibrary lib;
  lib.m_loaded = true;
  QHash<QString, int> symbols;
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QStringLiteral("//"))) continue;
    if (line.startsWith(QStringLiteral("#define"))) {
      const QStringList parts = line.mid(7).split(u' ', Qt::SkipEmptyParts);
      bool ok = false;
      const int id = parts.size() == 2 ? parts[1].toInt(&ok) : 0;
      // QHash::insert replaces, so a later #define of the same symbol wins, and likewise a later
      // string for the same id.
      if (ok) symbols.insert(parts[0], id);
      continue;
    }
    const qsizetype first = line.indexOf(u'"');
    const qsizetype last = line.lastIndexOf(u'"');
    // first <= 0 also skips lines that start with a quote and so have no key; a line with a single
    // quote has last equal to first.
    if (first <= 0 || last == first) continue;
    const QString key = line.left(first).trimmed();
    bool ok = false;
    int id = key.toInt(&ok);
    if (!ok) {
      const auto it = symbols.constFind(key);
      // A symbol that is only defined further down the file is unknown here, so its line is
      // skipped.
      if (it == symbols.constEnd()) continue;
      id = *it;
    }
    lib.m_strings.insert(id, line.mid(first + 1, last - first - 1));
  }
  return lib;
}

int StringLibrary::lookup(int id, int bufferSize, QString& out) const {
  if (bufferSize <= 1) return 0;
  const auto it = m_strings.constFind(id);
  if (it == m_strings.constEnd() || it->isEmpty()) return 0;
  out = it->left(bufferSize - 1);
  return static_cast<int>(out.size());
}

}  // namespace platform
