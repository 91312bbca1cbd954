#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Reads an INI file by the Windows rules: section and key names compare without regard to
// case, the first matching section and key win, values are trimmed, and a missing file,
// section or key gives the caller's default. The file is in code page 1251 and never written.
class IniFile {
 public:
  explicit IniFile(QString path);

  QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

 private:
  QString m_path;
};

}  // namespace platform
