#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Cp1251.h"

namespace testing_support {

// A fresh folder per test; files written into it in code page 1251 unless given as bytes.
class TempFolder {
 public:
  QString path() const { return m_dir.path(); }
  QString file(const QString& name) const { return m_dir.filePath(name); }
  QString write(const QString& name, const QString& text) const {
    return writeBytes(name, platform::encodeCp1251(text));
  }
  QString writeBytes(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  }
  // What the folder (or its subfolder `sub`) holds, by name: hidden names, links and nodes too.
  QStringList entries(const QString& sub = {}) const {
    return QDir(sub.isEmpty() ? path() : file(sub))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  QByteArray read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 private:
  QTemporaryDir m_dir;
};

}  // namespace testing_support
