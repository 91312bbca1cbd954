#pragma once

#include <QHash>
#include <QString>

namespace platform {

// A language library: a store of strings keyed by numeric id, read from a text file.
//   #define SYMBOL 12          gives SYMBOL the id 12
//   SYMBOL "text"  or  12 "text"
// The text runs from the first to the last double quote of the line, without escapes.
// Blank lines, lines starting with // and any other line are skipped. A library that fails to
// load holds no strings, so every lookup in it fails.
class StringLibrary {
 public:
  StringLibrary() = default;

  static StringLibrary load(const QString& path);
  static StringLibrary fromLines(const QStringList& lines);

  bool isLoaded() const { return m_loaded; }

  // The platform's string lookup: the string of the id cut to bufferSize - 1 characters.
  // Returns the number of characters copied; 0 when the id is absent or its string empty,
  // in which case `out` is left alone.
  int lookup(int id, int bufferSize, QString& out) const;

  int size() const { return static_cast<int>(m_strings.size()); }

 private:
  bool m_loaded = false;
  QHash<int, QString> m_strings;
};

}  // namespace platform
