#pragma once

#include <QString>
#include <QStringList>

#include "platform/TextFile.h"

namespace desk {

// "Settings.set" in the folder the program was started in: line 1 the days kept by the
// synchronisation, line 2 the report type (0 ".doc", anything else ".txt"). Lines beyond the
// second belong to nobody here and are written back as they were read.
class SettingsFile {
 public:
  static constexpr int kMinDays = 1;
  static constexpr int kMaxDays = 366;
  static inline const QString kFileName = QStringLiteral("Settings.set");

  // Missing is the first start; Unreadable and Corrupt are a file the user had that could not be
  // taken in, which problem() describes.
  enum class State { Missing, Valid, Unreadable, Corrupt };

  // `folder` ends with a separator, as StartDir does.
  explicit SettingsFile(QString folder) : m_folder(std::move(folder)) {}

  // A missing, unreadable or corrupt file (fewer than two lines, or a line that is not a whole
  // number) gives the defaults, 366 days and ".doc", so the program always starts; the file
  // itself is left as it is. Days outside 1 to 366 are brought to the nearest bound.
  void read();
  // What the user must be told after read(): the file's name and what is wrong with it, and
  // that the defaults hold until OK writes the file. Empty for a valid or missing file.
  QString problem() const;
  // Puts the values into lines 1 and 2 (adding them when the file had fewer) and saves all
  // lines; a failed save leaves the file as it was.
  platform::WriteResult write(int days, int reportIndex);

  QString path() const { return m_folder + kFileName; }
  State state() const { return m_state; }
  int days() const { return m_days; }
  int reportIndex() const { return m_reportIndex; }  // 0 or 1, the ExtValue item
  bool reportIsDoc() const { return m_reportIndex == 0; }
  const QStringList& lines() const { return m_lines; }

 private:
  QString m_folder;
  QStringList m_lines;
  State m_state = State::Missing;
  QString m_readError;  // the system's reason an unreadable file could not be read
  int m_days = kMaxDays;
  int m_reportIndex = 0;
};

}  // namespace desk
