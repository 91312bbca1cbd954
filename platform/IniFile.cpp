/*
 * Looks up one key of one INI section by rereading and scanning the file on every call through
 * readTextLines; the constructor only stores the path. The scan tracks whether it is inside the
 * first section whose name matches, and returns on the matching key or on the next header.
 */
#include "platform/IniFile.h"

#include "platform/TextFile.h"

namespace platform {

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
  const auto lines = readTextLines(m_path);
  if (!lines) return defaultValue;
  bool inSection = false;
  bool sectionSeen = false;
  for (const QString& raw : *lines) {
    const QString line = raw.trimmed();
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      // A header without a closing bracket takes the rest of the line as its name.
      const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
      if (inSection) return defaultValue;  // the first matching section ends here
      // sectionSeen keeps a second section of the same name from being entered, so with "[A]" then
      // "[a] key=2" the key is never found and the default comes back.
      inSection = !sectionSeen && name.compare(section, Qt::CaseInsensitive) == 0;
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection || line.isEmpty() || line.startsWith(u';')) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) continue;
    QString value = line.mid(eq + 1).trimmed();
    // A value wholly in quotes loses them, as the Windows reader does.
    if (value.size() >= 2 &&
        ((value.startsWith(u'"') && value.endsWith(u'"')) || (value.startsWith(u'\'') && value.endsWith(u'\'')))) {
      value = value.mid(1, value.size() - 2);
    }
    return value;
  }
  return defaultValue;
}

}  // namespace platform
